/*
 * Looks the target up once at start, then turns towards its current position each frame.
 */
#include "vehicle/LookAt.h"

#include "engine/core/World.h"

void LookAt::onStart() { target = world().findWithTag("LevelEnd"); }

void LookAt::onUpdate() {
  if (target) transform().lookAt(target->transform().position(), hf::kUp);
}
