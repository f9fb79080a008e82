/*
 * Starts one effect in onStart, picked by actionType, so the type must be set before then; a later
 * change has no effect. Most effects are a single tween that the tween engine repeats. The two
 * blinks are chains instead: an interval ends, calls a method by its registered name, and that
 * method flips the scale and starts the next interval.
 */
#include "vehicle/ActionManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

// These names must match the strings passed to onComplete, or the blink chains would not reach
// their methods.
ActionManager::ActionManager() {
  registerMethod("Blink", [this] { Blink(); });
  registerMethod("BlinkEye", [this] { BlinkEye(); });
}

void ActionManager::PauseAllInScene(hf::GameObject& gameObject) {
  hf::Tweens::of(gameObject.world()).pauseAll(gameObject);
}

void ActionManager::ResumeAllInScene(hf::GameObject& gameObject) {
  hf::Tweens::of(gameObject.world()).resumeAll(gameObject);
}

void ActionManager::StopAllInScene(hf::GameObject& gameObject) {
  hf::Tweens::of(gameObject.world()).stopAll(gameObject);
}

void ActionManager::onStart() {
  using hf::Ease;
  using hf::LoopType;
  hf::Transform& t = transform();
  switch (actionType) {
    case TweenActionType::SCALE:
      // z goes to 0 as authored: the effect is meant for flat interface icons.
      hf::tween::scaleTo(t, {1.1f, 1.1f, 0}, 0.5f).ease(Ease::InBounce).loops(-1, LoopType::PingPong);
      break;
    case TweenActionType::ROTATE:
      // PingPong swings to -90 degrees and back, 1.2 s for the round trip.
      hf::tween::rotateBy(t, {0, 0, -90}, 0.6f).ease(Ease::InOutQuad).loops(-1, LoopType::PingPong);
      break;
    case TweenActionType::BLINKEYE:
      hf::tween::interval(gameObject(), 0.1f).onComplete(*this, "BlinkEye");
      break;
    case TweenActionType::ROTATE3602D:
      // Restart suits a full turn: 360 degrees ends at the starting orientation, so the jump back
      // does not show. PingPong would reverse the spin.
      hf::tween::rotateBy(t, {0, 0, 360}, 1.0f).ease(Ease::Linear).loops(-1, LoopType::Restart);
      break;
    case TweenActionType::ROTATE360:
      hf::tween::rotateBy(t, {0, 360, 0}, 15.0f).ease(Ease::Linear).loops(-1, LoopType::Restart);
      break;
    case TweenActionType::ROTATE360FLIPY:
      // No loops call here, unlike the other turns.
      hf::tween::rotateBy(t, {0, -360, 0}, 0.8f).ease(Ease::Linear);
      break;
    case TweenActionType::SHAKE: {
      hf::tween::Shake shake;
      shake.duration = 1.0f;
      shake.strength = {2, 2, 2};
      hf::tween::shakePosition(t, shake).ease(Ease::InCubic).loops(-1, LoopType::PingPong);
      break;
    }
    case TweenActionType::PUNCH:
      hf::tween::punchPosition(t, {20, 0, 0}, 0.8f).ease(Ease::InOutQuad).loops(-1, LoopType::PingPong);
      break;
    case TweenActionType::BLINK:
      hf::tween::interval(gameObject(), 0.2f).onComplete(*this, "Blink");
      break;
  }
}

// Interface widgets scale through their transform as well, so one reading serves both.
float ActionManager::scaleX() const { return transform().localScale.x; }

// Writes all three axes, so a blinking object comes back at scale 1 whatever size it was given.
void ActionManager::setScale(float s) { transform().localScale = {s, s, s}; }

void ActionManager::Blink() {
  // The scale itself is the blink's state. Comparing with exactly 0 works because setScale writes
  // exactly 0.
  setScale(scaleX() == 0 ? 1.0f : 0.0f);
  hf::tween::interval(gameObject(), 0.2f).onComplete(*this, "Blink");
}

void ActionManager::BlinkEye() {
  // Open for 0.1 s, then shut for 2 or 3 s, so a cycle lasts about 2.1 or 3.1 s.
  if (scaleX() == 0) {
    setScale(1);
    hf::tween::interval(gameObject(), 0.1f).onComplete(*this, "BlinkEye");
  } else {
    setScale(0);
    // Shut for 2 or 3 whole seconds.
    hf::tween::interval(gameObject(), static_cast<float>(hf::Random::range(2, 4))).onComplete(*this, "BlinkEye");
  }
}
