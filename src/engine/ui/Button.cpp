/*
 * Picks a button's tint from its interactable and held state, and passes clicks on to the
 * listeners only while it is interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace hf {

Graphic* Button::tinted() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return gameObject().getComponent<Graphic>();
}

Vec4 Button::tint() const {
  if (!interactable) return disabledTint;
  if (held()) return pressedTint;
  return {1, 1, 1, 1};
}

void Button::pointerClick(const PointerEvent&) {
  if (interactable) onClick.invoke();
}

}  // namespace hf
