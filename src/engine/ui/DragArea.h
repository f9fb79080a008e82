#pragma once
// An area that reports how a pointer pressed on it moves (touch look, orbit drags).
#include "engine/ui/PointerTarget.h"
#include "engine/ui/UiEvent.h"

#include <cstdint>

namespace hf {

class DragArea : public PointerTarget {
 public:
  // Movement in screen pixels, +x right, +y down, per pointer event.
  UiEvent<Vec2> onDrag;
  UiEvent<> onBegin;
  UiEvent<> onEnd;

  // A pointer pressed on the area is down.
  bool dragging() const { return held(); }
  // The movement reported during this frame, pixels.
  Vec2 frameDelta() const;

  void pointerDown(const PointerEvent& e) override;
  void pointerDrag(const PointerEvent& e) override;
  void pointerUp(const PointerEvent& e) override;

 private:
  Vec2 delta_{0, 0};
  std::int64_t deltaFrame_ = -1;
};

}  // namespace hf
