#pragma once
// A widget that draws something: a colour and whether it takes pointers.
#include "engine/core/Math.h"
#include "engine/ui/UiElement.h"

namespace hf {

class Graphic : public UiElement {
 public:
  Role uiRole() const override { return Role::Graphic; }

  Vec4 color{1, 1, 1, 1};  // RGBA, 0..1; alpha 0 still takes pointers
  // False: pointers pass through to what lies below.
  bool raycastTarget = true;

  void setAlpha(float a) { color.a = a; }
  float alpha() const { return color.a; }
};

}  // namespace hf
