/*
 * Keeps a square grid of heights and weights and turns it into a mesh or into the ground height at
 * a point. Heights are stored as 0..1 and multiplied by size.y on the way out, so a new size
 * rescales the relief without touching the grid. Reads clamp to the border points while writes
 * outside are dropped; interpolation and normals rely on that clamping at the edges.
 */
#include "engine/render/Terrain.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace hf {

// At least 2 points per side, since the spacing divides by resolution - 1. The ground starts flat,
// with full weight on the first component.
TerrainData::TerrainData(int resolution, Vec3 s)
    : size(s), resolution_(std::max(resolution, 2)),
      heights_(static_cast<std::size_t>(resolution_) * resolution_, 0.0f),
      weights_(heights_.size(), Vec4(1, 0, 0, 0)) {}

float TerrainData::height(int x, int z) const {
  x = std::clamp(x, 0, resolution_ - 1);
  z = std::clamp(z, 0, resolution_ - 1);
  return heights_[static_cast<std::size_t>(z) * resolution_ + x];
}

void TerrainData::setHeight(int x, int z, float h) {
  if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return;
  heights_[static_cast<std::size_t>(z) * resolution_ + x] = std::clamp(h, 0.0f, 1.0f);
  ++revision;
}

Vec4 TerrainData::weights(int x, int z) const {
  x = std::clamp(x, 0, resolution_ - 1);
  z = std::clamp(z, 0, resolution_ - 1);
  return weights_[static_cast<std::size_t>(z) * resolution_ + x];
}

void TerrainData::setWeights(int x, int z, const Vec4& w) {
  if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return;
  // Negative weights become 0; the sum is not brought to 1.
  weights_[static_cast<std::size_t>(z) * resolution_ + x] = glm::max(w, Vec4(0));
  ++revision;
}

float TerrainData::interpolatedHeight(float x, float z) const {
  const float step = static_cast<float>(resolution_ - 1);
  const float fx = std::clamp(x / std::max(size.x, 1e-6f), 0.0f, 1.0f) * step;
  const float fz = std::clamp(z / std::max(size.z, 1e-6f), 0.0f, 1.0f) * step;
  const int x0 = static_cast<int>(std::floor(fx)), z0 = static_cast<int>(std::floor(fz));
  // With 5 points and size.x = 100, x = 30 gives fx = 1.2: point 1 and a fifth of the way to point
  // 2. On the far edge x0 is the last point, and height() clamps x0 + 1 back to it.
  const float tx = fx - x0, tz = fz - z0;
  const float a = height(x0, z0), b = height(x0 + 1, z0), c = height(x0, z0 + 1), d = height(x0 + 1, z0 + 1);
  return ((a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz) * size.y;
}

Mesh TerrainData::buildMesh() const {
  Mesh m;
  m.name = "Terrain";
  const int r = resolution_;
  const float dx = size.x / (r - 1), dz = size.z / (r - 1);
  m.vertices.reserve(static_cast<std::size_t>(r) * r);
  for (int z = 0; z < r; ++z)
    for (int x = 0; x < r; ++x) {
      // Normal from the central differences of the neighbouring heights.
      const float hl = height(x - 1, z) * size.y, hr = height(x + 1, z) * size.y;
      const float hd = height(x, z - 1) * size.y, hu = height(x, z + 1) * size.y;
      const Vec3 n = glm::normalize(Vec3((hl - hr) / (2 * dx), 1, (hd - hu) / (2 * dz)));
      m.vertices.push_back({Vec3(x * dx, height(x, z) * size.y, z * dz), n, Vec2(x * dx, z * dz)});
    }
  const auto row = static_cast<std::uint32_t>(r);
  for (std::uint32_t z = 0; z + 1 < row; ++z)
    for (std::uint32_t x = 0; x + 1 < row; ++x) {
      const std::uint32_t i = z * row + x;
      // (b - a) x (c - a) points up for a = i, b = i + row, c = i + row + 1.
      m.triangle(i, i + row, i + row + 1);
      m.triangle(i, i + row + 1, i + 1);
    }
  return m;
}

// Uses only the object's position, so its rotation and scale have no effect here; points beyond
// the terrain get the height of the nearest edge.
float Terrain::sampleHeight(const Vec3& p) const {
  if (!terrainData) return transform().position().y;
  const Vec3 origin = transform().position();
  return origin.y + terrainData->interpolatedHeight(p.x - origin.x, p.z - origin.z);
}

}  // namespace hf
