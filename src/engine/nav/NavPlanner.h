#pragma once
// Shortest paths on the ground plane (x, z) around convex outlines: a visibility graph over the
// outlines' corners searched with A*. Used by NavAgent; small enough for the few agents of a level.
#include "engine/core/Math.h"

#include <vector>

namespace hf::nav {

using Outline = std::vector<Vec2>;  // convex, counter-clockwise

// True when the open segment a-b passes through the inside of the outline.
bool crosses(const Vec2& a, const Vec2& b, const Outline& o);
bool inside(const Vec2& p, const Outline& o);
// The point on the outline's edge nearest to p.
Vec2 nearestOnEdge(const Vec2& p, const Outline& o);

struct Plan {
  std::vector<Vec2> corners;  // from the start (excluded) to the end (included)
  bool complete = true;       // false: the goal cannot be reached; the path ends as near as it gets
};

// `blocking` are the outlines grown by the agent's radius; corners are kept just outside them.
Plan findPath(Vec2 start, Vec2 goal, const std::vector<Outline>& blocking);

}  // namespace hf::nav
