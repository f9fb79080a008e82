#pragma once
// Pointer down and up on a widget, for controls that act while held (the horn, pedals).
#include "engine/ui/PointerTarget.h"
#include "engine/ui/UiEvent.h"

#include <optional>

namespace hf {

class PointerEvents : public PointerTarget {
 public:
  UiEvent<> onDown;
  UiEvent<> onUp;

  // While the mouse's button holds the control: how far the mouse moved since it went down on it,
  // screen pixels (a pedal held by the one mouse steers by this). None otherwise, and for touches.
  std::optional<Vec2> mouseTravel() const {
    if (!mouseHolds_) return std::nullopt;
    return mouseAt_ - mouseDown_;
  }

  // Two fingers on one control: down with the first, up with the last.
  void pointerDown(const PointerEvent& e) override {
    if (e.id == Input::kMouse) {
      mouseHolds_ = true;
      mouseDown_ = mouseAt_ = e.position;
    }
    if (holderCount() == 1) onDown.invoke();
  }
  void pointerDrag(const PointerEvent& e) override {
    if (e.id == Input::kMouse) mouseAt_ = e.position;
  }
  void pointerUp(const PointerEvent& e) override {
    if (e.id == Input::kMouse) mouseHolds_ = false;
    if (!held()) onUp.invoke();
  }

 private:
  bool mouseHolds_ = false;
  Vec2 mouseDown_{0, 0}, mouseAt_{0, 0};
};

}  // namespace hf
