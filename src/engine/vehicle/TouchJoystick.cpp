#include "engine/vehicle/TouchJoystick.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace hf {

void TouchJoystick::pointerDown(const PointerEvent& e) {
  // The first finger on the stick steers it; others are ignored until it lets go.
  if (pointer_ >= 0) return;
  pointer_ = e.id;
  follow(e.position);
}

void TouchJoystick::pointerDrag(const PointerEvent& e) {
  if (e.id == pointer_) follow(e.position);
}

void TouchJoystick::pointerUp(const PointerEvent& e) {
  if (e.id != pointer_) return;
  pointer_ = -1;
  setValue({0, 0});
}

void TouchJoystick::onDisable() {
  pointer_ = -1;
  setValue({0, 0});
}

void TouchJoystick::follow(Vec2 screenPoint) {
  auto* rt = gameObject().getComponent<RectTransform>();
  auto rect = rt ? rt->screenRect() : std::nullopt;
  if (!rect || rect->empty()) return;
  float radius = std::min(rect->w, rect->h) * 0.5f;
  // Screen +y is down; the stick's +y is forwards.
  Vec2 off = (screenPoint - rect->center()) / radius;
  off.y = -off.y;
  float len = glm::length(off);
  if (len > 1) off /= len;
  if (len < deadZone) off = {0, 0};
  setValue(off);
}

void TouchJoystick::setValue(Vec2 v) {
  value_ = v;
  if (RectTransform* k = knob.get()) {
    auto* rt = gameObject().getComponent<RectTransform>();
    float r = rt ? std::min(rt->sizeDelta.x, rt->sizeDelta.y) * 0.5f : 0;
    k->setAnchoredPosition(v * r);
  }
}

}  // namespace hf
