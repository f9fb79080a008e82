#include "promo/GameAdsScaling.h"

#include "engine/core/GameObject.h"

namespace {
// Share of the remaining distance covered each frame.
constexpr float kLerpFactor = 0.05f;
}  // namespace

void GameAdsScaling::onUpdate() {
  hf::Vec3& scale = transform().localScale;
  scale.x += (LerpValue - scale.x) * kLerpFactor;
  scale.y += (LerpValue - scale.y) * kLerpFactor;
  // Boards are flat: their depth scale is written as 0.
  scale.z = 0;
}
