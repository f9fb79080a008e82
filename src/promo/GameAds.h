#pragma once
// A 2D trigger zone for promotion boards: a board that enters grows toward 1.1, and eases back to 1
// when it leaves (its GameAdsScaling does the easing).
#include "engine/core/Component.h"

class GameAds : public hf::Component {
 public:
  void onTriggerEnter2D(hf::Collider2D& other) override;
  void onTriggerExit2D(hf::Collider2D& other) override;
};
