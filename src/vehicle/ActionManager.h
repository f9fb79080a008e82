#pragma once
// A looping tween effect for level decoration and interface icons, chosen by actionType: a bouncing
// scale, a rocking or spinning turn, a shake, a punch, or a blink (shown and hidden in turn) or a
// blink of an eye (shown 0.1 s every 2 to 3 s). The static operations pause, resume or stop every
// tween on an object and its children.
#include "engine/core/Component.h"

namespace hf {
class GameObject;
}  // namespace hf

enum class TweenActionType {
  SCALE = 0,
  ROTATE = 1,
  BLINKEYE = 2,
  ROTATE3602D = 3,
  ROTATE360 = 4,
  ROTATE360FLIPY = 5,
  SHAKE = 6,
  PUNCH = 7,
  BLINK = 8,
};

class ActionManager : public hf::Component {
 public:
  TweenActionType actionType = TweenActionType::SCALE;

  ActionManager();

  static void PauseAllInScene(hf::GameObject& gameObject);
  static void ResumeAllInScene(hf::GameObject& gameObject);
  static void StopAllInScene(hf::GameObject& gameObject);

  void onStart() override;

 private:
  void Blink();
  void BlinkEye();
  // The scale the blink reads and writes: the interface transform's when the object has one.
  float scaleX() const;
  void setScale(float s);
};
