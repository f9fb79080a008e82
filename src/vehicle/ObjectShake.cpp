/*
 * Sets up one position tween when the object is created and leaves the tween library to run it,
 * with no per-frame code here.
 */
#include "vehicle/ObjectShake.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

void ObjectShake::onCreate() {
  hf::tween::Shake shake;
  shake.duration = 1.5f;
  shake.strength = {20, 0, 0};
  shake.vibrato = 10;
  shake.randomness = 0;
  shake.snapping = false;
  shake.fadeOut = true;
  hf::tween::shakePosition(transform(), shake).ease(hf::Ease::InCubic).loops(-1, hf::LoopType::Restart);
}
