#pragma once
// An axis-aligned box in world (or mesh) space, metres: what a mesh covers, what a collider covers.
#include "engine/core/Math.h"

namespace hf {

struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  void include(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  // Closed box: a point on a face is inside.
  bool contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  bool intersects(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
};

}  // namespace hf
