#pragma once
// The on-screen controls shared by the scenes that can be driven: plain panels with a label, the
// driving widgets (steer buttons or steering wheel, gas, brake, the gear selector and its three
// indicators) and the on-foot widgets (joystick and look area), in the 1920x1080 canvas layout.
#include "engine/core/Math.h"

namespace hf {
class DragArea;
class DrivingControls;
class GameObject;
class TouchJoystick;
class World;
}  // namespace hf

namespace scenes {

// A rectangle of `colour` at `at` from `anchor` of its parent, with a centred label when given.
hf::GameObject* uiPanel(hf::World& w, const char* name, hf::GameObject* parent, hf::Vec2 anchor, hf::Vec2 at,
                        hf::Vec2 size, hf::Vec4 colour, const char* label = nullptr, float fontSize = 40);
// A root canvas.
hf::GameObject* uiCanvas(hf::World& w, const char* name, int sortOrder = 0);

inline constexpr hf::Vec4 kKeyColour{0.1f, 0.1f, 0.12f, 0.55f};
inline constexpr hf::Vec4 kPressedColour{0.9f, 0.75f, 0.2f, 0.9f};

// Adds the driving widgets and a DrivingControls to `canvas`.
hf::DrivingControls* addDrivingWidgets(hf::World& w, hf::GameObject& canvas);

struct OnFootWidgets {
  hf::DragArea* lookArea = nullptr;
  hf::TouchJoystick* joystick = nullptr;
};
// Adds the look area (the whole canvas, under everything else) and the walking joystick.
OnFootWidgets addOnFootWidgets(hf::World& w, hf::GameObject& canvas);

}  // namespace scenes
