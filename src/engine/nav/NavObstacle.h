#pragma once
// Something that navigation agents walk around while it is enabled: a box or an upright cylinder on
// its object, seen from above. Moving and switching it on or off take effect on the agents' next plan.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace hf {

class NavObstacle : public Component {
 public:
  enum class Shape { Box, Cylinder };
  Shape shape = Shape::Box;
  Vec3 center{0, 0, 0};  // local, world units before the object's scale
  Vec3 size{1, 1, 1};    // box edges, local
  float radius = 0.5f;   // cylinder, local (scaled by the larger of the object's x and z scale)

  // The obstacle's outline on the ground as (x, z) points, counter-clockwise in that plane, grown by `margin`
  // world units on every side.
  std::vector<Vec2> footprint(float margin) const;
};

}  // namespace hf
