#pragma once
// Pointer down and up on a widget, for controls that act while held (the horn, pedals).
#include "engine/ui/PointerTarget.h"
#include "engine/ui/UiEvent.h"

namespace hf {

class PointerEvents : public PointerTarget {
 public:
  UiEvent<> onDown;
  UiEvent<> onUp;

  // Two fingers on one control: down with the first, up with the last.
  void pointerDown(const PointerEvent&) override {
    if (holderCount() == 1) onDown.invoke();
  }
  void pointerUp(const PointerEvent&) override {
    if (!held()) onUp.invoke();
  }
};

}  // namespace hf
