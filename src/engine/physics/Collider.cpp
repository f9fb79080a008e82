/*
 * Holds the collider shapes' dimensions and derives their world bounds and terrain heights.
 * Setters check their input, store it and then call changed(); values that are not finite do not
 * get stored. bounds() asks the shape for local points through localCorners(), moves them to world
 * space and encloses them, while spheres take a direct path. Terrain sampling relies on the grid
 * limits that setHeights() enforces.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace hf {

namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(float f) { return std::isfinite(f); }

// Each bit of i picks the sign on one axis: i = 5 (binary 101) gives +x, -y, +z.
void boxCorners(const Vec3& center, const Vec3& half, std::vector<Vec3>& out) {
  for (int i = 0; i < 8; ++i)
    out.push_back(center + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z));
}
}  // namespace

Bounds Collider::bounds() const {
  const Transform& t = gameObject().transform();
  const Mat4 m = t.localToWorld();
  if (shape_ == Shape::Sphere) {
    // A sphere's bounds do not grow when it turns.
    auto& s = static_cast<const SphereCollider&>(*this);
    const Vec3 scale = glm::abs(t.lossyScale());
    // The largest axis scale sets the radius, so the sphere stays round: radius 0.5 under scale
    // (1, 3, 2) gives 1.5.
    const float r = s.radius() * std::max({scale.x, scale.y, scale.z});
    const Vec3 c(m * Vec4(s.center(), 1));
    return {c - Vec3(r), c + Vec3(r)};
  }
  // The corners of the shape, in a list kept for the next call (bounds are asked for every frame).
  thread_local std::vector<Vec3> pts;
  // The list is shared by the colliders that run on this thread, so the previous call's points
  // must go first.
  pts.clear();
  localCorners(pts);
  // A hull without points or a dropped mesh gets a box of zero size at the object's position.
  if (pts.empty()) return {t.position(), t.position()};
  // Starting from the first point, not from zero, keeps the world origin out of the box.
  Vec3 lo(Vec3(m * Vec4(pts[0], 1))), hi = lo;
  for (const Vec3& p : pts) {
    const Vec3 w(m * Vec4(p, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return {lo, hi};
}

void BoxCollider::setSize(const Vec3& s) {
  if (!finite(s)) return;
  // A negative size is folded to positive, so the half extents are never negative.
  size_ = glm::abs(s);
  changed();
}
void BoxCollider::setCenter(const Vec3& c) {
  if (!finite(c)) return;
  center_ = c;
  changed();
}
void BoxCollider::localCorners(std::vector<Vec3>& out) const { boxCorners(center_, size_ * 0.5f, out); }

void SphereCollider::setRadius(float r) {
  if (!finite(r)) return;
  radius_ = std::fabs(r);
  changed();
}
void SphereCollider::setCenter(const Vec3& c) {
  if (!finite(c)) return;
  center_ = c;
  changed();
}
void SphereCollider::localCorners(std::vector<Vec3>& out) const { boxCorners(center_, Vec3(radius_), out); }

void CapsuleCollider::setRadius(float r) {
  if (!finite(r)) return;
  radius_ = std::fabs(r);
  changed();
}
void CapsuleCollider::setHeight(float h) {
  if (!finite(h)) return;
  height_ = std::fabs(h);
  changed();
}
void CapsuleCollider::setDirection(int axis) {
  // The axis later indexes a vector in localCorners(), so it must stay within 0 to 2; 5 becomes 2.
  direction_ = std::clamp(axis, 0, 2);
  changed();
}
void CapsuleCollider::setCenter(const Vec3& c) {
  if (!finite(c)) return;
  center_ = c;
  changed();
}
void CapsuleCollider::localCorners(std::vector<Vec3>& out) const {
  Vec3 half(radius_);
  // The height includes the round caps. Radius 0.5 and height 2 reach 1 along the axis; with
  // height 0.6 the radius wins and the capsule is as long as a sphere.
  half[direction_] = std::max(radius_, height_ * 0.5f);
  boxCorners(center_, half, out);
}

void ConvexHullCollider::setPoints(std::vector<Vec3> pts) {
  // Only the points that are not finite are dropped; the rest still form the hull.
  pts.erase(std::remove_if(pts.begin(), pts.end(), [](const Vec3& p) { return !finite(p); }), pts.end());
  points_ = std::move(pts);
  changed();
}
void ConvexHullCollider::localCorners(std::vector<Vec3>& out) const { out.insert(out.end(), points_.begin(), points_.end()); }

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
  // Both checks must run before the vectors are moved into the members. An index equal to the
  // vertex count is already out of range.
  const bool badIndex = std::any_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i >= vertices.size(); });
  const bool badVertex = std::any_of(vertices.begin(), vertices.end(), [](const Vec3& p) { return !finite(p); });
  if (badIndex || badVertex || indices.size() % 3 != 0) {
    log("Mesh collider on '{}': bad mesh ({} vertices, {} indices) dropped", gameObject().name(), vertices.size(),
        indices.size());
    // A bad mesh also replaces the old one: the collider ends up empty, and changed() still runs.
    vertices.clear();
    indices.clear();
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  changed();
}
void MeshCollider::localCorners(std::vector<Vec3>& out) const { out.insert(out.end(), vertices_.begin(), vertices_.end()); }

bool TerrainCollider::setHeights(int rx, int rz, std::vector<float> heights, float sizeX, float sizeZ) {
  // At least two samples per side are needed to form a cell. The casts come before the product so
  // that it cannot overflow an int, and the tests on rx and rz before them rule out negative
  // values.
  const bool ok = rx >= 2 && rz >= 2 && heights.size() == std::size_t(rx) * std::size_t(rz) && sizeX > 0 &&
                  sizeZ > 0 && finite(sizeX) && finite(sizeZ) &&
                  std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); });
  if (!ok) {
    log("Terrain collider on '{}': bad heightfield {}x{} ({} samples) refused", gameObject().name(), rx, rz,
        heights.size());
    // Unlike a bad mesh, a refused heightfield leaves the previous one in place.
    return false;
  }
  resX_ = rx;
  resZ_ = rz;
  heights_ = std::move(heights);
  sizeX_ = sizeX;
  sizeZ_ = sizeZ;
  const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
  minH_ = *lo;
  maxH_ = *hi;
  changed();
  return true;
}

float TerrainCollider::sampleHeight(const Vec3& worldPoint) const {
  const Transform& t = gameObject().transform();
  // Below 2 there is no accepted grid, and the divisions by the sizes further down must not be
  // reached.
  if (resX_ < 2) return t.position().y;
  const Vec3 local = t.inverseTransformPoint(worldPoint);
  // Points beyond the edge take the height of the nearest edge.
  const float fx = std::clamp(local.x / sizeX_, 0.0f, 1.0f) * float(resX_ - 1);
  const float fz = std::clamp(local.z / sizeZ_, 0.0f, 1.0f) * float(resZ_ - 1);
  // Capped so that x0 + 1 and z0 + 1 stay in the grid: with 5 samples the far edge gives fx = 4,
  // x0 = 3 and ax = 1, which reads sample 4.
  const int x0 = std::min(int(fx), resX_ - 2), z0 = std::min(int(fz), resZ_ - 2);
  const float ax = fx - float(x0), az = fz - float(z0);
  auto h = [&](int x, int z) { return heights_[std::size_t(z) * resX_ + x]; };
  // Blends along x on the two neighbouring rows, then between those rows along z.
  const float y = lerp(lerp(h(x0, z0), h(x0 + 1, z0), ax), lerp(h(x0, z0 + 1), h(x0 + 1, z0 + 1), ax), az);
  // The unclamped local x and z go back in, so the object's tilt is applied at the point asked
  // for.
  return t.transformPoint(Vec3(local.x, y, local.z)).y;
}

void TerrainCollider::localCorners(std::vector<Vec3>& out) const {
  out.push_back({0, minH_, 0});
  out.push_back({sizeX_, maxH_, sizeZ_});
}

}  // namespace hf
