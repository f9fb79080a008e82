#pragma once
// A button: a press and a release over it call the click listeners, while it is interactable.
// A button that is not interactable still covers what lies below it.
#include "engine/ui/PointerTarget.h"
#include "engine/ui/UiEvent.h"

namespace hf {

class Graphic;

class Button : public PointerTarget {
 public:
  bool interactable = true;
  UiEvent<> onClick;

  // The graphic tinted by the button's state, on the button's object or a direct child of it; null:
  // the first graphic on the button's object.
  Ref<Graphic> targetGraphic;
  Vec4 pressedTint{0.78f, 0.78f, 0.78f, 1};
  Vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  // The factor the renderer multiplies the target graphic's colour by.
  Vec4 tint() const;
  Graphic* tinted() const;

  void pointerClick(const PointerEvent&) override;
};

}  // namespace hf
