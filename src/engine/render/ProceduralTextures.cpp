#include "engine/render/ProceduralTextures.h"

#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <string>
#include <vector>

namespace hf {
namespace {

// Tileable value noise on a period of `cells` cells.
class Noise {
 public:
  Noise(std::uint32_t seed, int cells) : cells_(cells), values_(static_cast<std::size_t>(cells) * cells) {
    std::uint32_t s = seed * 2654435761u + 1;
    for (auto& v : values_) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      v = static_cast<float>(s & 0xffff) / 65535.0f;
    }
  }
  // u, v in 0..1 (wrapping).
  float at(float u, float v) const {
    const float x = u * cells_, y = v * cells_;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - x0), fy = smooth(y - y0);
    const float a = cell(x0, y0), b = cell(x0 + 1, y0), c = cell(x0, y0 + 1), d = cell(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
  }

 private:
  static float smooth(float t) { return t * t * (3 - 2 * t); }
  float cell(int x, int y) const {
    x = ((x % cells_) + cells_) % cells_;
    y = ((y % cells_) + cells_) % cells_;
    return values_[static_cast<std::size_t>(y) * cells_ + x];
  }
  int cells_;
  std::vector<float> values_;
};

// Fractal noise 0..1 of a few octaves.
float fbm(const std::vector<Noise>& octaves, float u, float v) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (const auto& n : octaves) {
    sum += n.at(u, v) * amp;
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

std::vector<Noise> octaves(std::uint32_t seed, int firstCells, int count) {
  std::vector<Noise> out;
  for (int i = 0; i < count; ++i) out.emplace_back(seed + static_cast<std::uint32_t>(i) * 101u, firstCells << i);
  return out;
}

Vec3 mix3(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

const char* ProceduralTextures::name(GroundKind kind) {
  switch (kind) {
    case GroundKind::Grass: return "Grass";
    case GroundKind::Snow: return "Snow";
    case GroundKind::Rock: return "Rock";
    case GroundKind::Road: return "Road";
    case GroundKind::RoadSide: return "RoadSide";
    case GroundKind::Asphalt: return "Asphalt";
    case GroundKind::Dirt: return "Dirt";
  }
  return "Ground";
}

namespace {

void paint(Picture& pic, GroundKind kind, bool snowy) {
  const int size = pic.width;
  const auto seed = static_cast<std::uint32_t>(kind) * 7919u + 17u;
  const auto coarse = octaves(seed, 4, 4);
  const auto fine = octaves(seed + 53u, 32, 2);
  const Vec3 snowWhite(0.93f, 0.95f, 0.98f);

  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      const float n = fbm(coarse, u, v), f = fbm(fine, u, v);
      Vec3 c;
      switch (kind) {
        case GroundKind::Grass:
          c = mix3(Vec3(0.22f, 0.42f, 0.12f), Vec3(0.42f, 0.60f, 0.20f), n) * (0.85f + 0.3f * f);
          break;
        case GroundKind::Snow:
          c = mix3(Vec3(0.80f, 0.84f, 0.90f), snowWhite, n) * (0.95f + 0.08f * f);
          break;
        case GroundKind::Rock:
          c = mix3(Vec3(0.33f, 0.31f, 0.29f), Vec3(0.58f, 0.55f, 0.50f), n * n * 1.4f) * (0.8f + 0.35f * f);
          break;
        case GroundKind::Dirt:
          c = mix3(Vec3(0.36f, 0.26f, 0.16f), Vec3(0.52f, 0.40f, 0.26f), n) * (0.85f + 0.3f * f);
          break;
        case GroundKind::Asphalt:
        case GroundKind::Road: {
          c = Vec3(0.20f, 0.20f, 0.21f) * (0.8f + 0.4f * f) + Vec3(0.06f) * n;
          // A dashed centre line along v on the road, solid edge lines on asphalt.
          const float du = std::abs(u - 0.5f);
          if (kind == GroundKind::Road && du < 0.015f && std::fmod(v, 0.5f) < 0.3f) c = Vec3(0.92f, 0.88f, 0.70f);
          if (kind == GroundKind::Asphalt && (u < 0.03f || u > 0.97f)) c = Vec3(0.85f);
          break;
        }
        case GroundKind::RoadSide: {
          // Kerb stones: alternating bands across v.
          const bool light = std::fmod(v * 4, 1.0f) < 0.5f;
          c = (light ? Vec3(0.78f, 0.76f, 0.72f) : Vec3(0.55f, 0.20f, 0.18f)) * (0.85f + 0.25f * f);
          break;
        }
      }
      // Snow settles in the noise's low places first.
      if (snowy && kind != GroundKind::Snow) {
        const float cover = kind == GroundKind::Road || kind == GroundKind::Asphalt ? 0.55f : 0.7f;
        c = mix3(c, snowWhite * (0.92f + 0.08f * f), (n - (1 - cover)) * 4 + 0.35f);
      }
      auto* p = pic.pixel(x, y);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
      p[3] = 255;
    }
  }
}

TextureRef generate(GroundKind kind, bool snowy, int size) {
  // Painted when first needed (a level makes the snow and plain variants and shows one of them),
  // and, the same seed painting the same pixels, let go once the GPU holds them.
  auto pic = std::make_shared<Picture>();
  pic->width = pic->height = size;
  pic->repaint = [kind, snowy](Picture& p) { paint(p, kind, snowy); };
  std::string n = ProceduralTextures::name(kind);
  if (snowy) n += "Snow";
  return std::make_shared<Texture>(n, std::move(pic));
}

}  // namespace

// Made once per kind, variant and size in the process: every scene that asks again (each level
// load does) gets the same pixels without painting them anew.
TextureRef ProceduralTextures::make(GroundKind kind, bool snowy, int size) {
  size = std::max(size, 8);
  static std::mutex m;
  static std::map<std::tuple<int, bool, int>, TextureRef> made;
  std::lock_guard lock(m);
  TextureRef& slot = made[{static_cast<int>(kind), snowy, size}];
  if (!slot) slot = generate(kind, snowy, size);
  return slot;
}

}  // namespace hf
