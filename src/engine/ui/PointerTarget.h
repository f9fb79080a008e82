#pragma once
// A widget that takes pointer events. The interface sends them to the nearest object, from the widget
// under the pointer up through its parents, that has an enabled pointer target; every enabled target
// on that object gets them.
//   down   a pointer went down on it
//   drag   that pointer moved (wherever it is now)
//   up     that pointer went up (wherever it is now)
//   click  it went up over the same object it went down on
#include "engine/ui/Input.h"
#include "engine/ui/UiElement.h"

namespace hf {

class PointerTarget : public UiElement {
 public:
  Role uiRole() const override { return Role::PointerTarget; }

  virtual void pointerDown(const PointerEvent&) {}
  virtual void pointerDrag(const PointerEvent&) {}
  virtual void pointerUp(const PointerEvent&) {}
  virtual void pointerClick(const PointerEvent&) {}

  // A pointer that went down on it is still down.
  bool held() const { return holders_ > 0; }
  int holderCount() const { return holders_; }

 private:
  friend class Ui;
  int holders_ = 0;
};

}  // namespace hf
