/*
 * Passes a target scale to whatever enters or leaves the zone; the scaling component does the
 * movement.
 */
#include "promo/GameAds.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "promo/GameAdsScaling.h"

namespace {
// Target scale of a board inside a zone, and at rest.
constexpr float kInsideScale = 1.1f;
constexpr float kRestScale = 1.0f;

// Any collider can trigger this: its object's name is logged, but without a GameAdsScaling its
// scale is left alone.
void setTarget(hf::Collider2D& board, float scale) {
  hf::log(board.gameObject().name());
  if (auto* scaling = board.gameObject().getComponent<GameAdsScaling>()) scaling->LerpValue = scale;
}
}  // namespace

void GameAds::onTriggerEnter2D(hf::Collider2D& other) { setTarget(other, kInsideScale); }
void GameAds::onTriggerExit2D(hf::Collider2D& other) { setTarget(other, kRestScale); }
