#include "engine/vehicle/SteeringWheel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace hf {

bool SteeringWheel::bearing(Vec2 p, float& degrees) const {
  auto* rt = gameObject().getComponent<RectTransform>();
  auto rect = rt ? rt->screenRect() : std::nullopt;
  if (!rect || rect->empty()) return false;
  Vec2 d = p - rect->center();
  // A finger on the hub has no bearing to speak of: wait until it moves out.
  if (glm::length(d) < std::min(rect->w, rect->h) * 0.08f) return false;
  // Screen +y is down, so this grows clockwise on the screen.
  degrees = glm::degrees(std::atan2(d.y, d.x));
  return true;
}

void SteeringWheel::pointerDown(const PointerEvent& e) {
  if (pointer_ >= 0) return;
  pointer_ = e.id;
  if (!bearing(e.position, grab_)) grab_ = NAN;
}

void SteeringWheel::pointerDrag(const PointerEvent& e) {
  if (e.id != pointer_) return;
  float b = 0;
  if (!bearing(e.position, b)) return;
  if (!std::isnan(grab_)) {
    float turn = std::remainder(b - grab_, 360.0f);
    setAngle(angle_ + turn);
  }
  grab_ = b;
}

void SteeringWheel::pointerUp(const PointerEvent& e) {
  if (e.id == pointer_) pointer_ = -1;
}

void SteeringWheel::onDisable() {
  pointer_ = -1;
  setAngle(0);
}

void SteeringWheel::onUpdate() {
  if (pointer_ >= 0 || angle_ == 0) return;
  float back = returnSpeed * world().time().unscaledDeltaTime;
  setAngle(angle_ > 0 ? std::max(0.0f, angle_ - back) : std::min(0.0f, angle_ + back));
}

void SteeringWheel::setAngle(float a) {
  angle_ = std::clamp(a, -maxAngle, maxAngle);
  // Interface rotations turn anticlockwise for positive angles about the view axis.
  gameObject().transform().localRotation = angleAxis(-angle_, kForward);
  if (RectTransform* mark = rimMark.get()) {
    auto* rt = gameObject().getComponent<RectTransform>();
    // Canvas units, +y up: clockwise from the top.
    float r = rt ? std::min(rt->sizeDelta.x, rt->sizeDelta.y) * 0.42f : 0;
    float a = glm::radians(angle_);
    mark->setAnchoredPosition({r * std::sin(a), r * std::cos(a)});
  }
}

}  // namespace hf
