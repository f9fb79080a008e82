#pragma once
// An on-screen stick: a pointer pressed on its round base and dragged gives a direction of length up
// to 1 (x right, y up, the edge of the base being full deflection); letting go returns it to the centre.
// An optional knob widget follows the finger.
#include "engine/core/Ref.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectTransform.h"

namespace hf {

class TouchJoystick : public PointerTarget {
 public:
  Ref<RectTransform> knob;
  float deadZone = 0.08f;  // share of the radius that reads as centred

  Vec2 value() const { return value_; }

  void pointerDown(const PointerEvent& e) override;
  void pointerDrag(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;
  void onDisable() override;

 private:
  void follow(Vec2 screenPoint);
  void setValue(Vec2 v);

  int pointer_ = -1;
  Vec2 value_{0, 0};
};

}  // namespace hf
