#pragma once
// An on-screen steering wheel: a pointer pressed on it and moved round its centre turns it; let go,
// it turns back to straight ahead. Its object's rotation shows the angle.
#include "engine/core/Ref.h"
#include "engine/ui/PointerTarget.h"

namespace hf {

class RectTransform;

class SteeringWheel : public PointerTarget {
 public:
  float maxAngle = 180;      // degrees either way at full lock
  // Optional: a mark that goes round the rim with the angle (top centre when straight), for
  // interfaces drawn without rotation.
  Ref<RectTransform> rimMark;
  float returnSpeed = 360;   // degrees per second back to the centre once released

  // Degrees, positive clockwise (to the right).
  float angle() const { return angle_; }
  // -1 (full left) .. 1 (full right).
  float steer() const { return maxAngle > 0 ? angle_ / maxAngle : 0; }

  void pointerDown(const PointerEvent& e) override;
  void pointerDrag(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;
  void onDisable() override;
  void onUpdate() override;

 private:
  bool bearing(Vec2 screenPoint, float& degrees) const;
  void setAngle(float a);

  int pointer_ = -1;
  float grab_ = 0;  // bearing of the finger at the last event, degrees, clockwise from screen right
  float angle_ = 0;
};

}  // namespace hf
