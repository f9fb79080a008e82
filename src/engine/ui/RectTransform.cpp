/*
 * Position is kept in the transform's local x and y, so moving a widget leaves its z alone, while
 * anchors, pivot and size are plain fields.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

namespace hf {

Vec2 RectTransform::anchoredPosition() const {
  const Vec3& p = transform().localPosition;
  return {p.x, p.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  transform().localPosition.x = p.x;
  transform().localPosition.y = p.y;
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = pivot = anchor;
  setAnchoredPosition(position);
  sizeDelta = size;
}

void RectTransform::stretch(Vec2 insetMin, Vec2 insetMax) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  // Insets {10, 20} and {30, 40} give a sizeDelta of {-40, -60} and a position of {-10, -10}.
  sizeDelta = -(insetMin + insetMax);
  setAnchoredPosition((insetMin - insetMax) * 0.5f);
}

std::optional<Rect> RectTransform::screenRect() const { return Ui::of(world()).screenRect(gameObject()); }

}  // namespace hf
