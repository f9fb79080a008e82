#pragma once
// Keys (and gamepad buttons, which the input service reports under key names: A as "return", B and
// Start as "escape") that press the button on this object, as a click would: only while the button
// is shown, interactable and the first thing a pointer would reach at its centre. So a key never
// does what the player could not do with a click: a covered, hidden or greyed-out button ignores it.
// A key press works one button a frame: a button that a shortcut has just shown does not take the
// same press.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace hf {

class KeyShortcut : public Component {
 public:
  KeyShortcut() = default;
  explicit KeyShortcut(std::vector<std::string> keyNames) : keys(std::move(keyNames)) {}

  // Key names as the input service has them ("return", "escape", "p", ...).
  std::vector<std::string> keys;

  // The button could be pressed by a pointer now.
  bool pressable() const;

  void onUpdate() override;
};

}  // namespace hf
