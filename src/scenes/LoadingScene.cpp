#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "engine/core/World.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"

namespace scenes {

void buildLoading(hf::World& world) {
  world.createObject("GameManager")->addComponent<GameManager>();
  addSoundManager(world);
  addAdsManager(world);
}

}  // namespace scenes
