#pragma once
// The parts of the "MainMenu" recipe, shared by its two files: the shell (MainMenuScene.cpp) and the
// garage, mode and level screens (MainMenuScreens.cpp).
#include "engine/core/Math.h"

namespace hf {
class GameObject;
class World;
}  // namespace hf
class MainMenu;
class MenuFocus;

namespace scenes::menu {

// A full-screen panel that slides; `x` its authored place (0 in view, 4000 waiting on the right).
hf::GameObject* slidingPanel(hf::World& w, const char* name, hf::GameObject* canvas, float x);
// A back button at the top left of a panel, pressing OnBackClick(value).
hf::GameObject* backButton(hf::World& w, hf::GameObject* panel, MainMenu& menu, int value);
// A panel's title at the top centre.
void title(hf::World& w, hf::GameObject* panel, const char* text);

void buildGarage(hf::World& w, hf::GameObject* canvas, MainMenu& menu, MenuFocus& focus);
void buildModes(hf::World& w, hf::GameObject* canvas, MainMenu& menu, MenuFocus& focus);
void buildLevels(hf::World& w, hf::GameObject* canvas, MainMenu& menu, MenuFocus& focus);

}  // namespace scenes::menu
