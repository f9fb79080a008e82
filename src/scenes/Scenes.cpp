/*
 * Pairs each scene name with the function that fills a world for it.
 */
#include "scenes/Scenes.h"

#include "engine/core/World.h"
#include "scenes/Models.h"

namespace scenes {

void registerScenes() {
  hf::SceneRegistry::add("Loading", buildLoading);
  hf::SceneRegistry::add("MainMenu", buildMainMenu);
  // The one recipe here declared in Models.h, which is why that header is included.
  hf::SceneRegistry::add("ModelShowroom", buildModelShowroom);
  hf::SceneRegistry::add("TestTrack", buildTestTrack);
  hf::SceneRegistry::add("TractorIcon", buildTractorIcon);
  hf::SceneRegistry::add("GamePlay", buildGamePlay);
}

}  // namespace scenes
