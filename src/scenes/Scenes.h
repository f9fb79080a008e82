#pragma once
// The game's scene recipes. Each builds one scene's hierarchy and sets every value that a level
// designer would author; registerScenes() makes them loadable by name.
#include <string>

namespace hf {
class World;
}

namespace scenes {

// Registers every recipe with hf::SceneRegistry (safe to call more than once).
void registerScenes();

// The boot scene "Loading": the long-lived managers and the loading screen.
void buildLoading(hf::World& world);
// The boot scene's long-lived managers of game state, sound and adverts, as "Loading" authors them
// (without the promotion feeds, which only the menu shows).
void addBootManagers(hf::World& world);

// "MainMenu": the garage, the modes and levels, the settings, over the farm with the tractor stand.
void buildMainMenu(hf::World& world);

// "TestTrack": flat ground, a slope, a hitch zone, a trailer, a tractor, a gate and a parking bay.
void buildTestTrack(hf::World& world);

// "TractorIcon": the first tractor alone before a plain backdrop, the picture of the game's icon.
void buildTractorIcon(hf::World& world);

// "GamePlay": the level that the menu selected (mode, level, tractor), built from its level file.
void buildGamePlay(hf::World& world);

// Where the recipes find content/ (a world service; without it $HF_CONTENT_DIR, then "content").
struct ContentFolder {
  std::string path;
};

}  // namespace scenes
