#pragma once
// Eases a promotion board's scale toward LerpValue on both screen axes, 5 % of the remaining
// distance per frame (tied to the frame rate on purpose: the board never quite arrives).
#include "engine/core/Component.h"

class GameAdsScaling : public hf::Component {
 public:
  // Target scale on x and y; a GameAds zone sets it to 1.1 while the board is inside.
  float LerpValue = 1;

  void onUpdate() override;
};
