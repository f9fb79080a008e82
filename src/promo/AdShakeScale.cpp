#include "promo/AdShakeScale.h"

#include "engine/tween/Tween.h"

void AdShakeScale::onEnable() {
  hf::tween::Shake shake;
  shake.duration = 2;          // seconds per pass
  shake.strength = {1, 1, 1};  // on each axis
  shake.vibrato = 10;
  shake.randomness = 45;  // degrees
  shake.fadeOut = true;
  // Endless: each pass restarts the shake; nothing stops it but the object's end.
  hf::tween::shakeScale(transform(), shake).loops(-1);
}
