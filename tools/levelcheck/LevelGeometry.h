#pragma once
// Flat, top-down geometry of a level file for the checker and its maps: positions are (x, z) in world
// metres, headings in degrees (0 faces +z, 90 faces +x), as the level files give them.
#include "scenes/LevelFile.h"

#include <cmath>
#include <vector>

namespace levelcheck {

struct V2 {
  float x = 0, z = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.z + b.z}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.z - b.z}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.z * s}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.z * b.z; }
inline float cross(V2 a, V2 b) { return a.x * b.z - a.z * b.x; }
inline float length(V2 a) { return std::sqrt(dot(a, a)); }
inline V2 toV2(const levels::Point& p) { return {p[0], p[1]}; }

// The unit vector a heading faces, and the one to its right.
inline V2 forwardOf(float headingDegrees) {
  const float r = headingDegrees * 3.14159265f / 180;
  return {std::sin(r), std::cos(r)};
}
inline V2 rightOf(float headingDegrees) {
  const float r = headingDegrees * 3.14159265f / 180;
  return {std::cos(r), -std::sin(r)};
}

// A rectangle `width` across and `length` along its heading.
struct Rect {
  V2 centre;
  float heading = 0, width = 0, length = 0;
  V2 corner(int i) const;  // 0..3, going round
};
Rect rectOf(const levels::Zone& z);
Rect rectOf(const levels::Block& b);

// Distance from a point to a rectangle's outline (0 inside).
float distance(V2 p, const Rect& r);
bool inside(V2 p, const Rect& r, float margin = 0);
// Whether segments a0-a1 and b0-b1 cross.
bool crosses(V2 a0, V2 a1, V2 b0, V2 b1);
float polylineLength(const levels::PointList& points);

// Points every `step` metres along a polyline, both ends included.
std::vector<V2> samples(const levels::PointList& points, float step);

// Where the tractor's pivot stands when its tow ball is on the load's drawbar eye, for the tractor
// style 0..2: the hitch zone's centre and the tractor's parking marker.
V2 hitchPoint(const levels::LevelLayout& level, int tractorStyle);
// The load's drawbar eye (for a car or the bus, its tow eye at the front).
V2 towEye(const levels::LevelLayout& level);

}  // namespace levelcheck
