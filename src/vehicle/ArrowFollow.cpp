#include "vehicle/ArrowFollow.h"

#include "vehicle/GamePlay.h"

ArrowFollow* ArrowFollow::Instance = nullptr;

void ArrowFollow::onCreate() { Instance = this; }

void ArrowFollow::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ArrowFollow::onStart() {
  if (GamePlay::Instance) PlayerTarget = &GamePlay::Instance->gameObject();
}

void ArrowFollow::onUpdate() {
  if (!ArrowLookAtTarget || !ArrowTarget || !PlayerTarget) return;
  // Turned from where it stood last frame, then moved over the tractor: it trails by one frame.
  transform().lookAt(ArrowTarget->transform().position(), hf::kUp);
  const hf::Vec3 p = PlayerTarget->transform().position();
  transform().setPosition({p.x, p.y + ArrowHeightFromPlayer, p.z});
}
