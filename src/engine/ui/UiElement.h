#pragma once
// The interface's components share this base so that the layout can sort them in one pass.
#include "engine/core/Component.h"

namespace hf {

class UiElement : public Component {
 public:
  enum class Role { Layout, Canvas, Graphic, PointerTarget };
  virtual Role uiRole() const = 0;
};

}  // namespace hf
