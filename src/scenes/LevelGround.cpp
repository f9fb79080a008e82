/*
 * Builds a level's ground as a square grid of heights and answers height queries from it.
 * buildLevelGround() derives flat pads from the layout, and the constructor samples shape(), the
 * raw land of hills, slopes and noise, then blends the road and after it the pads over each
 * sample. height() reads only the finished grid, so levelling is included there but not in
 * shape().
 */
#include "scenes/LevelGround.h"

#include "scenes/GamePlayLayout.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

constexpr float kPi = 3.14159265f;
// Metres between height samples, and the most samples a side (a 1000 m world gets ~3.9 m cells).
constexpr float kCell = 2.5f;
constexpr int kMaxResolution = 257;
// Metres over which a levelled road or pad blends back into the land around it.
constexpr float kShoulder = 7;
// Metres a slope blends in across its sides.
constexpr float kSlopeSide = 8;

// Eases from 0 to 1 with no slope at either end, so blends join without a crease. Input outside
// 0..1 is clamped, which callers use by passing negative distances for "inside".
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Repeatable value noise in -1..1 on a lattice of `cell` metres.
float lattice(int x, int z, unsigned seed) {
  // Unsigned arithmetic wraps by definition, so negative lattice positions hash repeatably. The
  // low 16 bits, 0..65535, are scaled to 0..2 and shifted to -1..1.
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(z) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffff) / 32767.5f - 1;
}

float noise(float x, float z, float cell, unsigned seed) {
  const float fx = x / cell, fz = z / cell;
  // floor() and not a plain cast, which would round -0.5 to 0 and break the pattern at the axes;
  // here it gives cell -1 with a fraction of 0.5.
  const int x0 = static_cast<int>(std::floor(fx)), z0 = static_cast<int>(std::floor(fz));
  const float tx = smooth(fx - x0), tz = smooth(fz - z0);
  const float a = lattice(x0, z0, seed), b = lattice(x0 + 1, z0, seed);
  const float c = lattice(x0, z0 + 1, seed), d = lattice(x0 + 1, z0 + 1, seed);
  return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
}

// Distance from p to the segment a-b, and where along it (0..1) the nearest point lies.
float segmentDistance(float px, float pz, const levels::Point& a, const levels::Point& b, float& t) {
  const float dx = b[0] - a[0], dz = b[1] - a[1];
  const float len2 = dx * dx + dz * dz;
  // Two equal points have no direction to project on, so t becomes 0 and the distance is to that
  // point, without a division by zero.
  t = len2 > 0 ? std::clamp(((px - a[0]) * dx + (pz - a[1]) * dz) / len2, 0.0f, 1.0f) : 0;
  const float cx = a[0] + dx * t - px, cz = a[1] + dz * t - pz;
  return std::sqrt(cx * cx + cz * cz);
}

}  // namespace

LevelGround::LevelGround(const levels::LevelLayout& layout, const std::vector<FlatPad>& pads, unsigned seed)
    : layout_(layout), seed_(seed) {
  size_ = layout.worldSize;
  // A 400 m world gets 160 cells and 161 samples. At the cap the cells grow instead, so cell_ is
  // worked out again from the final count and the grid still ends exactly at the world's edge.
  res_ = std::clamp(static_cast<int>(std::ceil(size_ / kCell)) + 1, 2, kMaxResolution);
  cell_ = size_ / static_cast<float>(res_ - 1);
  heights_.resize(static_cast<std::size_t>(res_) * static_cast<std::size_t>(res_));
  const float half = size_ * 0.5f;
  for (int j = 0; j < res_; ++j)
    for (int i = 0; i < res_; ++i) {
      const float x = -half + static_cast<float>(i) * cell_, z = -half + static_cast<float>(j) * cell_;
      float h = shape(x, z);
      // The road: level across its width at the height of its centreline.
      if (layout.road && layout.road->points.size() >= 2) {
        const auto& pts = layout.road->points;
        float best = 1e9f, centreH = h;
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
          float t = 0;
          const float d = segmentDistance(x, z, pts[k], pts[k + 1], t);
          if (d < best) {
            best = d;
            // Uses the raw land under the nearest centreline point, interpolated by t, so the road
            // follows hills along its length.
            centreH = shape(pts[k][0] + (pts[k + 1][0] - pts[k][0]) * t, pts[k][1] + (pts[k + 1][1] - pts[k][1]) * t);
          }
        }
        const float edge = layout.road->width * 0.5f + 1;
        // An 8 m road has its edge at 5 m: up to there the weight is 1, at 8.5 m it is 0.5 and
        // from 12 m on it is 0.
        const float w = 1 - smooth((best - edge) / kShoulder);
        h += (centreH - h) * w;
      }
      // Pads: flat at the height of their centre.
      for (const FlatPad& p : pads) {
        const float a = p.heading * kPi / 180;
        const float dx = x - p.x, dz = z - p.z;
        const float across = std::fabs(dx * std::cos(a) - dz * std::sin(a)) - p.width * 0.5f;
        const float along = std::fabs(dx * std::sin(a) + dz * std::cos(a)) - p.length * 0.5f;
        // Negative inside the rectangle, which gives full weight there; outside, the larger
        // overshoot sets the fade.
        const float out = std::max(across, along);
        const float w = 1 - smooth(out / kShoulder);
        if (w > 0) h += (shape(p.x, p.z) - h) * w;
      }
      heights_[static_cast<std::size_t>(j) * static_cast<std::size_t>(res_) + static_cast<std::size_t>(i)] = h;
    }
  const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
  minH_ = *lo;
  maxH_ = *hi;
}

float LevelGround::shape(float x, float z) const {
  float h = 0;
  for (const auto& hill : layout_.terrain.hills) {
    const float d = std::hypot(x - hill.x, z - hill.z);
    // A cosine bell: full height at the centre, half at half the radius, and level at the rim.
    // Overlapping hills add up.
    if (d < hill.radius) h += hill.height * 0.5f * (1 + std::cos(kPi * d / hill.radius));
  }
  for (const auto& s : layout_.terrain.slopes) {
    const float a = s.heading * kPi / 180;
    const float dx = x - s.x, dz = z - s.z;
    const float along = dx * std::sin(a) + dz * std::cos(a);
    const float across = std::fabs(dx * std::cos(a) - dz * std::sin(a)) - s.width * 0.5f;
    // The slope starts at its x, z and keeps its full rise beyond its length. With a rise of 6
    // over 30 m, the land is 3 up at 15 m, 6 at 30 m and still 6 at 60 m.
    const float rise = s.rise * std::clamp(along / s.length, 0.0f, 1.0f);
    h += rise * (1 - smooth(across / kSlopeSide));
  }
  if (layout_.terrain.roughness > 0)
    h += layout_.terrain.roughness * (0.45f * noise(x, z, 9, seed_) + 0.15f * noise(x, z, 3.5f, seed_ + 1));
  return h;
}

float LevelGround::height(float x, float z) const {
  const float half = size_ * 0.5f;
  // Positions outside the world take the height of the nearest edge.
  const float fx = std::clamp((x + half) / cell_, 0.0f, static_cast<float>(res_ - 1));
  const float fz = std::clamp((z + half) / cell_, 0.0f, static_cast<float>(res_ - 1));
  // Stops one cell short so that x0 + 1 and z0 + 1 stay in the grid; on the far edge the fraction
  // becomes 1 and picks the last sample.
  const int x0 = std::min(static_cast<int>(fx), res_ - 2), z0 = std::min(static_cast<int>(fz), res_ - 2);
  const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
  auto at = [&](int i, int j) { return heights_[static_cast<std::size_t>(j) * static_cast<std::size_t>(res_) + static_cast<std::size_t>(i)]; };
  const float a = at(x0, z0), b = at(x0 + 1, z0), c = at(x0, z0 + 1), d = at(x0 + 1, z0 + 1);
  return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
}

std::unique_ptr<LevelGround> buildLevelGround(const levels::LevelLayout& L, levels::Mode mode, int levelId) {
  // Flat pads under the load with its hitch zone (from behind the load to the zone's far end), and
  // under the bay.
  const float a = L.load.heading * 3.14159265f / 180;
  // The pad reaches `back` behind the load and `front` ahead of it. As a pad is placed by its
  // centre, that is moved by half the difference: 5 behind and 15 ahead give a shift of 5 and a
  // length of 20.
  const float back = L.load.kind == levels::LoadKind::Bus ? 8.0f : 5.0f;
  const float front = gameplay::layout::hitchReach(L.load.kind, 2) + L.hitchZone.length + 2;
  const float mid = (front - back) * 0.5f;
  std::vector<FlatPad> pads{
      {L.load.x + std::sin(a) * mid, L.load.z + std::cos(a) * mid, L.load.heading, 7, front + back},
      {L.parkingBay.x, L.parkingBay.z, L.parkingBay.heading, L.parkingBay.width + 2, L.parkingBay.length + 2}};
  // The same level and mode give the same seed, and so the same bumps every time: level 2 in City
  // gives 2 * 31 + 2 = 64.
  return std::make_unique<LevelGround>(L, pads, static_cast<unsigned>(levelId * 31 + static_cast<int>(mode)));
}

}  // namespace scenes
