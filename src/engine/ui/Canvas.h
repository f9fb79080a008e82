#pragma once
// The root of an interface: covers the screen and scales a layout made for 1920x1080 to it.
// Canvases draw in ascending sort order (equal orders in the order they were enabled); within a
// canvas, parents before children and children in order, so the last drawn is on top.
#include "engine/core/Math.h"
#include "engine/ui/UiElement.h"

#include <cstdint>

namespace hf {

class Canvas : public UiElement {
 public:
  Role uiRole() const override { return Role::Canvas; }

  Vec2 referenceResolution{1920, 1080};
  // 0 scales with the screen's width, 1 with its height; in between, a logarithmic blend.
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The canvas's size in canvas units (the screen divided by the scale factor).
  Vec2 size() const;
  // A canvas below another canvas is laid out as a plain widget of that one.
  bool isRoot() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class Ui;
  std::uint64_t enableOrder_ = 0;
};

}  // namespace hf
