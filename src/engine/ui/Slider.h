#pragma once
// A slider: a value between a minimum and a maximum, set by code or by a pointer on its track.
// The value-changed listeners run on every change of the value, whoever made it.
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace hf {

class Slider : public PointerTarget {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  // A pointer puts the value on the nearest multiple of this from the minimum, like a lever that
  // clicks into its places (0: anywhere). Values set by code are kept as given.
  float pointerStep = 0;
  UiEvent<float> onValueChanged;
  // Optional parts that follow the value: the fill grows from the start of the track, the handle
  // sits at the value (their anchors are set).
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  float value() const { return value_; }
  // 0..1 along the track.
  float normalizedValue() const;

  // The value is kept inside the range (and whole, when asked); a change calls the listeners.
  void setRange(float min, float max);
  void setWholeNumbers(bool on);
  void setValue(float v);
  void setNormalizedValue(float t);
  void setValueWithoutNotify(float v);

  void pointerDown(const PointerEvent& e) override;
  void pointerDrag(const PointerEvent& e) override;

 private:
  float constrain(float v) const;
  void assign(float v, bool notify);
  void follow(const PointerEvent& e);
  void updateParts();

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace hf
