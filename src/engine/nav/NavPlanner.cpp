#include "engine/nav/NavPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hf::nav {
namespace {

float cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }

// How far inside an outline a segment must pass to count as crossing it, world units.
constexpr float kSkin = 1e-3f;
// How far outside its outline a corner node sits, world units.
constexpr float kClearance = 0.02f;

Vec2 centroid(const Outline& o) {
  Vec2 c{0, 0};
  for (auto& p : o) c += p;
  return o.empty() ? c : c / static_cast<float>(o.size());
}

Vec2 pushedOut(const Vec2& p, const Outline& o) {
  Vec2 away = p - centroid(o);
  float len = glm::length(away);
  return len > 1e-6f ? p + away / len * kClearance : p;
}

}  // namespace

bool crosses(const Vec2& a, const Vec2& b, const Outline& o) {
  if (o.size() < 3) return false;
  // Clip the segment against each edge's inner half-plane; what is left lies inside.
  float lo = 0, hi = 1;
  Vec2 d = b - a;
  for (std::size_t i = 0; i < o.size(); ++i) {
    Vec2 p = o[i];
    Vec2 e = o[(i + 1) % o.size()] - p;
    float len = glm::length(e);
    if (len < 1e-9f) continue;
    e /= len;
    float f0 = cross(e, a - p) - kSkin;
    float fd = cross(e, d);
    if (std::abs(fd) < 1e-9f) {
      if (f0 <= 0) return false;
      continue;
    }
    float t = -f0 / fd;
    if (fd > 0) lo = std::max(lo, t);
    else hi = std::min(hi, t);
    if (hi - lo <= 1e-6f) return false;
  }
  return hi - lo > 1e-6f;
}

bool inside(const Vec2& p, const Outline& o) {
  if (o.size() < 3) return false;
  for (std::size_t i = 0; i < o.size(); ++i) {
    Vec2 e = o[(i + 1) % o.size()] - o[i];
    float len = glm::length(e);
    if (len < 1e-9f) continue;
    if (cross(e / len, p - o[i]) <= kSkin) return false;
  }
  return true;
}

Vec2 nearestOnEdge(const Vec2& p, const Outline& o) {
  Vec2 best = o.empty() ? p : o[0];
  float bestD = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < o.size(); ++i) {
    Vec2 a = o[i], b = o[(i + 1) % o.size()];
    Vec2 ab = b - a;
    float l2 = glm::dot(ab, ab);
    float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    Vec2 q = a + ab * t;
    float dd = glm::dot(p - q, p - q);
    if (dd < bestD) {
      bestD = dd;
      best = q;
    }
  }
  return best;
}

Plan findPath(Vec2 start, Vec2 goal, const std::vector<Outline>& blocking) {
  // An agent already inside an outline (it moved onto the agent) walks out of it freely.
  std::vector<const Outline*> walls;
  for (auto& o : blocking)
    if (!inside(start, o)) walls.push_back(&o);

  // A goal inside an obstacle moves to the nearest free point of its edge.
  for (auto* o : walls)
    if (inside(goal, *o)) goal = pushedOut(nearestOnEdge(goal, *o), *o);

  auto visible = [&](const Vec2& a, const Vec2& b) {
    for (auto* o : walls)
      if (crosses(a, b, *o)) return false;
    return true;
  };

  Plan plan;
  if (visible(start, goal)) {
    plan.corners = {goal};
    return plan;
  }

  std::vector<Vec2> nodes{start, goal};
  for (auto* o : walls)
    for (auto& c : *o) {
      Vec2 n = pushedOut(c, *o);
      bool free = true;
      for (auto* other : walls)
        if (inside(n, *other)) free = false;
      if (free) nodes.push_back(n);
    }

  const std::size_t n = nodes.size();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::vector<float> g(n, kInf);
  std::vector<int> from(n, -1);
  std::vector<char> done(n, 0);
  g[0] = 0;
  auto h = [&](std::size_t i) { return glm::distance(nodes[i], goal); };
  for (;;) {
    std::size_t cur = n;
    float bestF = kInf;
    for (std::size_t i = 0; i < n; ++i)
      if (!done[i] && g[i] < kInf && g[i] + h(i) < bestF) {
        bestF = g[i] + h(i);
        cur = i;
      }
    if (cur == n || cur == 1) break;
    done[cur] = 1;
    for (std::size_t j = 0; j < n; ++j) {
      if (done[j] || j == cur) continue;
      float cand = g[cur] + glm::distance(nodes[cur], nodes[j]);
      if (cand < g[j] && visible(nodes[cur], nodes[j])) {
        g[j] = cand;
        from[j] = static_cast<int>(cur);
      }
    }
  }

  std::size_t end = 1;
  if (g[1] == kInf) {
    // Unreachable: go to the reached node nearest the goal.
    plan.complete = false;
    end = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (g[i] < kInf && h(i) < h(end)) end = i;
  }
  for (int i = static_cast<int>(end); i > 0; i = from[static_cast<std::size_t>(i)])
    plan.corners.push_back(nodes[static_cast<std::size_t>(i)]);
  std::reverse(plan.corners.begin(), plan.corners.end());
  return plan;
}

}  // namespace hf::nav
