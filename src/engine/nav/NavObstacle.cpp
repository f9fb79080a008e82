/*
 * Projects an obstacle onto the ground plane and returns a convex outline grown by a margin. A
 * cylinder becomes an octagon directly; a box has its eight transformed corners flattened, wrapped
 * by hull() and pushed outwards by grow(), which relies on hull()'s counter-clockwise order to
 * know which side is outside.
 */
#include "engine/nav/NavObstacle.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {

float cross(const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Counter-clockwise convex hull (monotone chain).
std::vector<Vec2> hull(std::vector<Vec2> pts) {
  std::sort(pts.begin(), pts.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (pts.size() < 3) return pts;
  std::vector<Vec2> h(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // The bound t keeps this upper chain from popping points of the finished lower one.
  for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  // The upper chain ends on the starting point, which would otherwise appear twice.
  h.resize(k - 1);
  return h;
}

// Moves every edge of a convex outline outwards by `margin`, keeping sharp corners.
std::vector<Vec2> grow(const std::vector<Vec2>& o, float margin) {
  if (o.size() < 3 || margin == 0) return o;
  std::vector<Vec2> out(o.size());
  for (std::size_t i = 0; i < o.size(); ++i) {
    Vec2 prev = o[(i + o.size() - 1) % o.size()], v = o[i], next = o[(i + 1) % o.size()];
    Vec2 e1 = glm::normalize(v - prev), e2 = glm::normalize(next - v);
    Vec2 n1{e1.y, -e1.x}, n2{e2.y, -e2.x};
    // At a square corner the dot product is 0, so a margin of 0.5 moves the vertex 0.5 along both
    // normals; the floor limits spikes at very sharp corners.
    out[i] = v + (n1 + n2) * (margin / std::max(0.05f, 1 + glm::dot(n1, n2)));
  }
  return out;
}

}  // namespace

std::vector<Vec2> NavObstacle::footprint(float margin) const {
  const Transform& t = transform();
  if (shape == Shape::Cylinder) {
    Vec3 s = t.lossyScale();
    Vec3 c = t.transformPoint(center);
    // An octagon that holds the whole grown circle.
    float r = (radius * std::max(std::abs(s.x), std::abs(s.z)) + margin) / std::cos(3.14159265f / 8);
    std::vector<Vec2> o;
    for (int i = 0; i < 8; ++i) {
      float a = 3.14159265f / 4 * static_cast<float>(i);
      o.push_back({c.x + r * std::cos(a), c.z + r * std::sin(a)});
    }
    return o;
  }
  std::vector<Vec2> pts;
  Vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    Vec3 corner = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    Vec3 w = t.transformPoint(corner);
    pts.push_back({w.x, w.z});
  }
  // The margin is applied after the transform, so the object's scale does not affect it.
  return grow(hull(std::move(pts)), margin);
}

}  // namespace hf
