#pragma once
// Where a widget sits inside its parent's rectangle.
//
// Canvas units, +x right, +y up; anchors and pivot are fractions of the parent's rectangle with
// (0, 0) at its bottom-left corner and (1, 1) at its top-right. The widget's pivot lands at the point
// between its anchors (taken at the pivot's fractions) plus the anchored position. The anchored position
// is the object's local position (x, y), and the local scale scales the widget about its pivot, so that a
// tween of local x slides a panel (x -4000 is off screen) and a tween of scale to 0 hides it.
#include "engine/core/Math.h"
#include "engine/ui/UiElement.h"

#include <optional>

namespace hf {

// A rectangle on the screen: pixels, (x, y) its top-left corner, +y down.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool empty() const { return !(w > 0 && h > 0); }
  // Half-open on the right and bottom edges, so that touching widgets never both take a point.
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool operator==(const Rect&) const = default;
};

class RectTransform : public UiElement {
 public:
  Role uiRole() const override { return Role::Layout; }

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  // Canvas units: the size when the anchors coincide; added to the stretched size when they differ.
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);
  // Anchors and pivot at one point of the parent, then the position and size (canvas units).
  void place(Vec2 anchor, Vec2 position, Vec2 size);
  // Fills the parent, less the insets (canvas units) at the bottom-left and top-right.
  void stretch(Vec2 insetMin = {0, 0}, Vec2 insetMax = {0, 0});

  // Where the widget is drawn: screen pixels, top-left origin. None outside an enabled canvas.
  std::optional<Rect> screenRect() const;
};

}  // namespace hf
