#include "scenes/Scenes.h"

#include "engine/core/World.h"

namespace scenes {

void registerScenes() {
  hf::SceneRegistry::add("Loading", buildLoading);
}

}  // namespace scenes
