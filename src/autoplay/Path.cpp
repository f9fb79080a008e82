/*
 * Turns a list of ground points into a polyline measured in metres and answers queries by distance
 * along it. The constructor builds points_ and along_ in step, one distance per point, and
 * rounded() builds a second path from sampled arcs. at(), direction() and project() all rely on
 * segmentAt() to find the segment for a distance.
 */
#include "autoplay/Path.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace autoplay {

Path::Path(const std::vector<hf::Vec2>& points) {
  for (const hf::Vec2& p : points) {
    // Dropping near-duplicates keeps each segment's length above zero, which normalize() and the
    // division in project() need.
    if (!points_.empty() && glm::length(p - points_.back()) < 0.01f) continue;
    along_.push_back(points_.empty() ? 0 : along_.back() + glm::length(p - points_.back()));
    points_.push_back(p);
  }
}

Path Path::rounded(const std::vector<hf::Vec2>& points, float radius) {
  const Path sharp(points);
  const auto& q = sharp.points_;
  if (q.size() < 3 || radius <= 0) return sharp;
  std::vector<hf::Vec2> out{q.front()};
  for (std::size_t i = 1; i + 1 < q.size(); ++i) {
    const hf::Vec2 a = glm::normalize(q[i] - q[i - 1]), b = glm::normalize(q[i + 1] - q[i]);
    const float turn = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    // A bend this slight keeps its corner, which also keeps tan(turn / 2) away from zero in the
    // division for r.
    if (turn < glm::radians(5.0f)) {
      out.push_back(q[i]);
      continue;
    }
    // The arc meets each leg `cut` metres from the corner; at most half of either leg.
    const float most = 0.5f * std::min(glm::length(q[i] - q[i - 1]), glm::length(q[i + 1] - q[i]));
    // With radius 6 and a 90 degree turn the cut is 6 m; if the shorter leg is 8 m it drops to 4,
    // and r shrinks to 4 with it. Stopping at half a leg keeps neighbouring arcs from overlapping.
    const float cut = std::min(radius * std::tan(turn * 0.5f), most);
    const float r = cut / std::tan(turn * 0.5f);
    const hf::Vec2 from = q[i] - a * cut;
    // The arc's centre lies beside the incoming leg, on the side the route turns to.
    const float side = a.x * b.y - a.y * b.x > 0 ? 1.0f : -1.0f;
    const hf::Vec2 normal = hf::Vec2{-a.y, a.x} * side;
    const hf::Vec2 centre = from + normal * r;
    const int steps = std::max(2, static_cast<int>(r * turn));
    for (int k = 0; k <= steps; ++k) {
      const float angle = turn * static_cast<float>(k) / static_cast<float>(steps) * side;
      const hf::Vec2 v = from - centre;
      const float c = std::cos(angle), s = std::sin(angle);
      out.push_back(centre + hf::Vec2{v.x * c - v.y * s, v.x * s + v.y * c});
    }
  }
  out.push_back(q.back());
  return Path(out);
}

// Needs at least two points, or size() - 2 wraps round; callers check this first.
std::size_t Path::segmentAt(float s) const {
  // The segment [i, i + 1] that holds s; the first or last one outside the path.
  const auto it = std::upper_bound(along_.begin(), along_.end(), s);
  const std::size_t i = it == along_.begin() ? 0 : std::size_t(it - along_.begin()) - 1;
  return std::min(i, points_.size() - 2);
}

hf::Vec2 Path::at(float s) const {
  if (points_.empty()) return {0, 0};
  if (points_.size() == 1) return points_[0];
  const std::size_t i = segmentAt(s);
  // The offset is negative before the start and longer than the segment past the end, which gives
  // the straight extension.
  return points_[i] + direction(s) * (s - along_[i]);
}

hf::Vec2 Path::direction(float s) const {
  if (points_.size() < 2) return {0, 1};
  const std::size_t i = segmentAt(s);
  return glm::normalize(points_[i + 1] - points_[i]);
}

float Path::project(hf::Vec2 p, float from, float window) const {
  if (points_.size() < 2) return 0;
  float best = from, bestDistance = 1e30f;
  const float to = from + window;
  for (std::size_t i = segmentAt(from); i + 1 < points_.size() && along_[i] <= to; ++i) {
    const hf::Vec2 a = points_[i], d = points_[i + 1] - a;
    const float len = along_[i + 1] - along_[i];
    float t = glm::dot(p - a, d) / (len * len);
    // The first segment reaches back before the start and the last one on past the end.
    if (i > 0) t = std::max(t, 0.0f);
    if (i + 2 < points_.size()) t = std::min(t, 1.0f);
    // Clamping comes before the distance is measured, so candidates compete by the point that
    // would really be returned.
    const float s = std::clamp(along_[i] + t * len, from, to);
    const float dist = glm::length(at(s) - p);
    if (dist < bestDistance) bestDistance = dist, best = s;
  }
  return best;
}

float Path::turnWithin(float s, float ahead) const {
  const hf::Vec2 d0 = direction(s);
  float most = 0;
  // Samples whole metres only: an `ahead` of 2.5 looks at 1 and 2.
  for (float d = 1; d <= ahead; d += 1) {
    const hf::Vec2 d1 = direction(s + d);
    most = std::max(most, glm::degrees(std::acos(std::clamp(glm::dot(d0, d1), -1.0f, 1.0f))));
  }
  return most;
}

}  // namespace autoplay
