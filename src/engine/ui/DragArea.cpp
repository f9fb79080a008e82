/*
 * Turns pointer events into begin, drag and end calls, and sums the movement per frame.
 */
#include "engine/ui/DragArea.h"

#include "engine/core/World.h"

namespace hf {

Vec2 DragArea::frameDelta() const {
  return deltaFrame_ == world().time().frameCount ? delta_ : Vec2{0, 0};
}

void DragArea::pointerDown(const PointerEvent&) {
  if (holderCount() == 1) onBegin.invoke();
}

void DragArea::pointerDrag(const PointerEvent& e) {
  const auto frame = world().time().frameCount;
  // The first move of a frame restarts the sum, so an older frame's movement never leaks in.
  if (deltaFrame_ != frame) {
    delta_ = {0, 0};
    deltaFrame_ = frame;
  }
  delta_ += e.delta;
  onDrag.invoke(e.delta);
}

void DragArea::pointerUp(const PointerEvent&) {
  if (!held()) onEnd.invoke();
}

}  // namespace hf
