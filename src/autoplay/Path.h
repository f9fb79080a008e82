#pragma once
// A route on the ground for the automated driver to follow: a polyline in (x, z) metres, read by
// the distance along it. Before its start and past its end it goes on straight along its first and
// last segment, so that a point ahead of the end is always there to steer at.
#include "engine/core/Math.h"

#include <vector>

namespace autoplay {

class Path {
 public:
  Path() = default;
  // Points closer than 1 cm to the one before are dropped.
  explicit Path(const std::vector<hf::Vec2>& points);

  // The polyline with each corner cut by an arc of `radius` metres (less where the legs beside it
  // are short), sampled every metre: the line a rig drives round a bend.
  static Path rounded(const std::vector<hf::Vec2>& points, float radius);

  bool empty() const { return points_.size() < 2; }
  float length() const { return along_.empty() ? 0 : along_.back(); }
  // The point `s` metres along (extended straight beyond either end).
  hf::Vec2 at(float s) const;
  // The unit direction of travel at `s`.
  hf::Vec2 direction(float s) const;
  // The distance along the path of the point nearest to `p`, searched from `from` to `from + window`
  // (a follower moves on and never jumps to a later or earlier pass of a winding route).
  float project(hf::Vec2 p, float from, float window) const;
  // The largest change of direction, degrees, between `s` and any point up to `ahead` metres on.
  float turnWithin(float s, float ahead) const;

 private:
  std::size_t segmentAt(float s) const;
  std::vector<hf::Vec2> points_;
  std::vector<float> along_;  // distance along at each point
};

}  // namespace autoplay
