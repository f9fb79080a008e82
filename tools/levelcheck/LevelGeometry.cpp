/*
 * Does the plane geometry the level rules rest on: distances to turned rectangles, crossings of
 * segments, points along a route, and where a tractor meets its load. Rectangles are measured in
 * their own axes, by projecting onto the forward and right directions of their heading.
 */
#include "levelcheck/LevelGeometry.h"

#include "scenes/GamePlayLayout.h"

#include <algorithm>

namespace levelcheck {

V2 Rect::corner(int i) const {
  const V2 f = forwardOf(heading) * (length * 0.5f), r = rightOf(heading) * (width * 0.5f);
  switch (i & 3) {
    case 0: return centre + f + r;
    case 1: return centre + f - r;
    case 2: return centre - f - r;
    default: return centre - f + r;
  }
}

Rect rectOf(const levels::Zone& z) { return {{z.x, z.z}, z.heading, z.width, z.length}; }
Rect rectOf(const levels::Block& b) { return {{b.x, b.z}, b.heading, b.width, b.length}; }

// Each axis gives what exceeds half the size, clamped to 0, so a point inside is at distance 0; 3
// m past a side and 4 m past an end give 5.
float distance(V2 p, const Rect& r) {
  const V2 d = p - r.centre;
  const float across = std::max(std::abs(dot(d, rightOf(r.heading))) - r.width * 0.5f, 0.0f);
  const float along = std::max(std::abs(dot(d, forwardOf(r.heading))) - r.length * 0.5f, 0.0f);
  return std::sqrt(across * across + along * along);
}

// A positive margin shrinks the rectangle on each side.
bool inside(V2 p, const Rect& r, float margin) {
  const V2 d = p - r.centre;
  return std::abs(dot(d, rightOf(r.heading))) <= r.width * 0.5f - margin &&
         std::abs(dot(d, forwardOf(r.heading))) <= r.length * 0.5f - margin;
}

bool crosses(V2 a0, V2 a1, V2 b0, V2 b1) {
  const V2 a = a1 - a0, b = b1 - b0;
  const float den = cross(a, b);
  // Parallel segments have no single crossing point, and dividing by den would fail.
  if (std::abs(den) < 1e-9f) return false;
  const float t = cross(b0 - a0, b) / den, u = cross(b0 - a0, a) / den;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

float polylineLength(const levels::PointList& points) {
  float sum = 0;
  for (std::size_t i = 1; i < points.size(); ++i) sum += length(toV2(points[i]) - toV2(points[i - 1]));
  return sum;
}

std::vector<V2> samples(const levels::PointList& points, float step) {
  std::vector<V2> out;
  if (points.empty()) return out;
  out.push_back(toV2(points[0]));
  for (std::size_t i = 1; i < points.size(); ++i) {
    const V2 a = toV2(points[i - 1]), b = toV2(points[i]);
    const float len = length(b - a);
    // The step is an upper bound: 1.2 m at a step of 0.5 becomes three pieces of 0.4. At least one
    // piece keeps each leg's end point.
    const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
    for (int k = 1; k <= n; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / n));
  }
  return out;
}

V2 towEye(const levels::LevelLayout& level) {
  const levels::Load& load = level.load;
  return V2{load.x, load.z} + forwardOf(load.heading) * scenes::gameplay::layout::loadEyeOffsetOf(load.kind);
}

V2 hitchPoint(const levels::LevelLayout& level, int tractorStyle) {
  const levels::Load& load = level.load;
  return V2{load.x, load.z} + forwardOf(load.heading) * scenes::gameplay::layout::hitchReach(load.kind, tractorStyle);
}

}  // namespace levelcheck
