/*
 * Turns pointer positions into a fraction of the track and keeps the value, its fill and its
 * handle in step. Every setter, and the pointer path through them, ends in assign, which
 * constrains and stores the value, then moves the parts. Listeners run last, so they find both
 * already updated.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace hf {

float Slider::constrain(float v) const {
  // The range may be given backwards, but std::clamp needs its bounds in order.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // Halves go to the even neighbour (-12.5 is -12), as the game rounds elsewhere.
  if (whole_) v = std::nearbyint(v);
  return v;
}

float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }

void Slider::assign(float v, bool notify) {
  v = constrain(v);
  const bool changed = v != value_;
  value_ = v;
  // Runs even when the value is unchanged, since a new range moves the handle: 5 sits at 0.5 of
  // 0..10 but at 0.25 of 0..20.
  updateParts();
  if (changed && notify) onValueChanged.invoke(value_);
}

void Slider::setRange(float min, float max) {
  min_ = min;
  max_ = max;
  assign(value_, true);
}

void Slider::setWholeNumbers(bool on) {
  whole_ = on;
  assign(value_, true);
}

void Slider::setValue(float v) { assign(v, true); }
void Slider::setValueWithoutNotify(float v) { assign(v, false); }
void Slider::setNormalizedValue(float t) {
  if (std::isnan(t)) t = 0;
  setValue(lerp(min_, max_, std::clamp(t, 0.0f, 1.0f)));
}

void Slider::follow(const PointerEvent& e) {
  if (!interactable) return;
  auto r = Ui::of(world()).screenRect(gameObject());
  if (!r || r->empty()) return;
  float t = 0;
  switch (direction) {
    case Direction::LeftToRight: t = (e.position.x - r->x) / r->w; break;
    case Direction::RightToLeft: t = 1 - (e.position.x - r->x) / r->w; break;
    case Direction::BottomToTop: t = (r->y + r->h - e.position.y) / r->h; break;
    case Direction::TopToBottom: t = (e.position.y - r->y) / r->h; break;
  }
  if (pointerStep > 0 && max_ != min_) {
    // The step as a share of the range: 1 on 0..4 is 0.25, so t = 0.6 rounds 2.4 to 2 and lands on
    // 0.5.
    const float step = pointerStep / std::abs(max_ - min_);
    t = std::nearbyint(std::clamp(t, 0.0f, 1.0f) / step) * step;
  }
  setNormalizedValue(t);
}

void Slider::pointerDown(const PointerEvent& e) { follow(e); }
void Slider::pointerDrag(const PointerEvent& e) { follow(e); }

void Slider::updateParts() {
  const float t = normalizedValue();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  // Reversed, the fill hangs from the far end: t = 0.3 spans 0.7 to 1.
  const float lo = reversed ? 1 - t : 0, hi = reversed ? 1 : t;
  if (RectTransform* fill = fillRect.get()) {
    fill->anchorMin = horizontal ? Vec2{lo, 0} : Vec2{0, lo};
    fill->anchorMax = horizontal ? Vec2{hi, 1} : Vec2{1, hi};
  }
  if (RectTransform* handle = handleRect.get()) {
    const float at = reversed ? 1 - t : t;
    handle->anchorMin = horizontal ? Vec2{at, 0} : Vec2{0, at};
    handle->anchorMax = horizontal ? Vec2{at, 1} : Vec2{1, at};
  }
}

}  // namespace hf
