/*
 * Compares the button's flag with the wanted state every late update and enables or disables all
 * images on this object.
 */
#include "frontend/InteractableBadge.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

void InteractableBadge::onLateUpdate() {
  auto* button = gameObject().getComponentInParent<hf::Button>();
  if (!button) return;
  const bool on = button->interactable == showWhenInteractable;
  for (auto* image : gameObject().getComponents<hf::Image>()) image->setEnabled(on);
}
