#pragma once
// A rectangle in the plane of the screen (world X and Y), for boards and zones of the interface.
// When two rectangles, one of them a trigger, begin to overlap, both objects' enabled components
// get onTriggerEnter2D with the other; when they part (or one is disabled), onTriggerExit2D.
// Checked once per physics step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace hf {

class Collider2D : public Component {
 public:
  // Full size and offset in the object's local units, scaled by its world scale.
  Vec2 size() const { return size_; }
  void setSize(const Vec2& s);
  Vec2 offset() const { return offset_; }
  void setOffset(const Vec2& o) { offset_ = o; }
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool on) { trigger_ = on; }

  // World rectangle now: lower-left corner and upper-right corner.
  Vec2 min() const;
  Vec2 max() const;
  bool overlaps(const Collider2D& other) const;

  void onEnable() override;
  void onDisable() override;

 private:
  Vec2 size_{1, 1};
  Vec2 offset_{0, 0};
  bool trigger_ = false;
};

}  // namespace hf
