#pragma once
// A mark that follows the state of the button it sits on: the lock on a level that cannot be
// pressed yet, the tick on the quality that is chosen. Its image is drawn only while the button's
// interactable flag is `showWhenInteractable`.
#include "engine/core/Component.h"

class InteractableBadge : public hf::Component {
 public:
  bool showWhenInteractable = false;

  void onLateUpdate() override;
  void onStart() override { onLateUpdate(); }
};
