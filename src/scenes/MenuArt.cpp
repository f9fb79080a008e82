/*
 * Draws the menu's pictures pixel by pixel from formulas, with row 0 at the top. A public function
 * builds a key from its arguments and hands `cached` a lambda, which runs only when no picture
 * with that key has been kept. The lambda gives a painting loop a function of the pixel's centre.
 * Most shapes are signed distances that `cover` turns into smoothed alpha: the smaller of two
 * distances joins shapes, and a product of coverages cuts one by another. Callers asking for the
 * same key share one picture.
 */
#include "scenes/MenuArt.h"

#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace scenes::art {
namespace {

using Key = std::tuple<std::string, int, int, int, int>;

// One picture per kind and size for the run.
template <class Make>
hf::PictureRef cached(Key key, Make make) {
  // Each lambda has its own type and so its own copy of this template, which gives every picture
  // function a separate lock and map.
  static std::mutex lock;
  static std::map<Key, hf::PictureRef> pictures;
  // The lock is held while the picture is drawn, so two threads asking for the same one draw it
  // once. A `make` that called its own picture function again would lock the same mutex twice.
  std::lock_guard guard(lock);
  auto it = pictures.find(key);
  if (it != pictures.end()) return it->second;
  hf::PictureRef p = make();
  pictures.emplace(std::move(key), p);
  return p;
}

// Signed distance (pixels) from the centre of pixel (x, y) to a rounded box; negative inside.
float boxDistance(float x, float y, float w, float h, float r) {
  // qx and qy tell how far the point lies beyond the core, the box shrunk by r on each side. For a
  // 100 by 100 box with r 20, the point (100, 50) gives qx 20 and qy -30.
  const float qx = std::abs(x - w * 0.5f) - (w * 0.5f - r);
  const float qy = std::abs(y - h * 0.5f) - (h * 0.5f - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  // The root measures from the core's edge or corner, and the middle term counts only inside the
  // core, where the root is zero. The example above gives 20 + 0 - 20 = 0, on the edge; the centre
  // gives 0 - 30 - 20 = -50.
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// True when (x, y) lies at least `margin` pixels inside the box, away from its rounded corners: the
// distance field need not be computed there.
bool deepInside(float x, float y, float w, float h, float r, float margin) {
  // Two crossing bands that leave out the four corner squares. Within them the nearest edge is
  // straight, so plain comparisons are enough.
  const bool across = x >= margin && x <= w - margin && y >= r && y <= h - r;
  const bool along = y >= margin && y <= h - margin && x >= r && x <= w - r;
  return across || along;
}

// Coverage 0..1 of a pixel by the inside of a distance field, one pixel of smoothing.
float cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Clamping comes first because converting a float outside the byte's range is undefined. The added
// half rounds to nearest: 0.5 becomes 128.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f + 0.5f); }

void put(hf::Picture& p, int x, int y, hf::Vec4 c) {
  std::uint8_t* px = p.pixel(x, y);
  px[0] = byte(c.r);
  px[1] = byte(c.g);
  px[2] = byte(c.b);
  px[3] = byte(c.a);
}

// White with coverage `a` (the shapes that images tint).
template <class Alpha>
std::shared_ptr<hf::Picture> paintWhite(int w, int h, Alpha alpha) {
  // A size of zero or less still gives a picture of one pixel.
  auto p = hf::Picture::make(std::max(w, 1), std::max(h, 1));
  // One pointer walks the whole picture, which relies on rows following each other without
  // padding, four bytes to a pixel.
  std::uint8_t* px = p->rgba.data();
  for (int y = 0; y < p->height; ++y)
    for (int x = 0; x < p->width; ++x, px += 4) {
      px[0] = px[1] = px[2] = 255;
      px[3] = byte(alpha(x + 0.5f, y + 0.5f));
    }
  return p;
}

// `c` laid over what the pixel holds, by its alpha.
void blend(hf::Picture& p, int x, int y, hf::Vec4 c) {
  std::uint8_t* px = p.pixel(x, y);
  hf::Vec4 under(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f);
  // The usual "over" rule: what lies beneath counts only as far as `c` lets it through.
  const float a = c.a + under.a * (1 - c.a);
  hf::Vec4 out(0);
  // Stored colours are not multiplied by alpha, so the weighted sum is divided by the resulting
  // alpha. When both layers are fully clear that alpha is 0, and the pixel stays at zero without a
  // division.
  if (a > 0) out = hf::Vec4((hf::Vec3(c) * c.a + hf::Vec3(under) * under.a * (1 - c.a)) / a, a);
  put(p, x, y, out);
}

template <class Shade>
std::shared_ptr<hf::Picture> paint(int w, int h, Shade shade) {
  auto p = hf::Picture::make(std::max(w, 1), std::max(h, 1));
  for (int y = 0; y < p->height; ++y)
    for (int x = 0; x < p->width; ++x) put(*p, x, y, shade(x + 0.5f, y + 0.5f));
  return p;
}

// A radius beyond half the shorter side would give boxDistance a core of negative size. An 80 by
// 40 box asked for 50 gets 20.
float clampRadius(int w, int h, int r) { return std::min<float>(static_cast<float>(r), std::min(w, h) * 0.5f); }

}  // namespace

hf::PictureRef roundedBox(int w, int h, int radius) {
  // Everything that changes the pixels has to be in the key, or two different pictures would share
  // an entry. The leading word keeps kinds with equal numbers apart.
  return cached({"box", w, h, radius, 0}, [&] {
    const float r = clampRadius(w, h, radius);
    return paintWhite(w, h, [&](float x, float y) {
      return deepInside(x, y, w, h, r, 1) ? 1.0f : cover(boxDistance(x, y, w, h, r));
    });
  });
}

hf::PictureRef roundedFrame(int w, int h, int radius, int thickness) {
  return cached({"frame", w, h, radius, thickness}, [&] {
    const float r = clampRadius(w, h, radius);
    const float t = static_cast<float>(thickness);
    return paintWhite(w, h, [&](float x, float y) {
      // The hollow middle is skipped early. The radius is raised to at least t + 1 because the
      // bands start that far from the edge: with radius 8 and thickness 10, a row 9 pixels down
      // would otherwise count as hollow while still in the rim.
      if (deepInside(x, y, w, h, std::max(r, t + 1), t + 1)) return 0.0f;
      const float d = boxDistance(x, y, w, h, r);
      // The first factor keeps what is inside the outer edge, the second what is less than t deep.
      // With t 3, a depth of 1 gives 1, a depth of 3 gives 0.5 and a depth of 5 gives 0.
      return cover(d) * cover(-d - t);
    });
  });
}

hf::PictureRef focusRing(int radius, int width, int outline) {
  return cached({"focus", radius, width, outline, 0}, [&] {
    // The two extra pixels leave two identical middle columns and rows between the corners, which
    // focusFrame stretches.
    const int side = 2 * radius + 2;
    const float r = static_cast<float>(radius), line = static_cast<float>(outline);
    // These are depths from the outer edge. With outline 2 and width 6, dark runs from 0 to 2,
    // white from 2 to 8 and dark again from 8 to 10.
    const float ringEnd = line + static_cast<float>(width), end = ringEnd + line;
    return paint(side, side, [&](float x, float y) {
      const float d = boxDistance(x, y, static_cast<float>(side), static_cast<float>(side), r);
      const float ring = cover(d + line) * cover(-d - ringEnd);
      // The dark band also runs beneath the white ring, so the smoothed seams between them show
      // dark and not a clear gap.
      const float dark = cover(d) * cover(-d - end) * 0.65f;
      // The white ring over its dark lines, blended by coverage.
      const float a = ring + dark * (1 - ring);
      // Black adds nothing to the sum, so the colour is the ring's share of the total alpha: white
      // in the ring, grey at the seams, black in the lines.
      return a > 0 ? hf::Vec4(hf::Vec3(ring / a), a) : hf::Vec4(0);
    });
  });
}

hf::PictureRef glowFrame(int w, int h, int radius, int spread) {
  return cached({"glow", w, h, radius, spread}, [&] {
    // The outer edge is rounder by the spread, so the inner box, that much further in, has corners
    // of `radius`.
    const float r = clampRadius(w, h, radius + spread);
    const float s = static_cast<float>(spread);
    return paint(w, h, [&](float x, float y) {
      // Distance to the inner box that the halo surrounds.
      const float d = boxDistance(x, y, w, h, r) + s;
      // The light falls off within 6 pixels inwards and over the whole spread outwards, leaving
      // the middle clear. Squaring softens the tail: with spread 30, a pixel 15 outside the rim
      // gets 0.5 squared, or 0.25.
      const float rim = d < 0 ? std::clamp(1 + d / 6.0f, 0.0f, 1.0f) : std::clamp(1 - d / s, 0.0f, 1.0f);
      return hf::Vec4(1, 1, 1, rim * rim);
    });
  });
}

hf::PictureRef disc(int diameter) {
  return cached({"disc", diameter, 0, 0, 0}, [&] {
    const float r = diameter * 0.5f;
    return paint(diameter, diameter, [&](float x, float y) {
      // The extra half pixel moves the smoothing inwards, so alpha reaches 0 exactly at the radius
      // and the picture's border does not cut it off.
      return hf::Vec4(1, 1, 1, cover(std::hypot(x - r, y - r) - r + 0.5f));
    });
  });
}

hf::PictureRef padlock(int size) {
  return cached({"padlock", size, 0, 0, 0}, [&] {
    const float s = static_cast<float>(size);
    const float bodyTop = s * 0.45f, bodyW = s * 0.72f, bodyH = s * 0.5f;
    const float ringR = s * 0.22f, ringT = s * 0.09f, cx = s * 0.5f, ringY = bodyTop;
    return paint(size, size, [&](float x, float y) {
      // boxDistance expects a box with its corner at the origin, so the point is shifted by the
      // body's corner. At size 100 the body fills rows 45 to 95.
      const float body = boxDistance(x - (cx - bodyW * 0.5f), y - bodyTop, bodyW, bodyH, s * 0.08f);
      // The shackle: a ring of the upper half standing on the body, legs down into it.
      const float dy = std::min(y - ringY, 0.0f);
      // Below the ring's centre dy is 0, so the distance is purely sideways and the ring continues
      // as two straight legs. At size 100 the band lies 17.5 to 26.5 from the middle line.
      const float ring = std::abs(std::hypot(x - cx, dy) - ringR) - ringT * 0.5f;
      // The legs reach one pixel into the body so that no smoothed seam shows where they meet.
      const float inShackle = y < bodyTop + 1 ? cover(ring) : 0.0f;
      // The keyhole.
      const float hole = std::hypot(x - cx, y - (bodyTop + bodyH * 0.42f)) - s * 0.065f;
      const float slot = boxDistance(x - (cx - s * 0.03f), y - (bodyTop + bodyH * 0.42f), s * 0.06f, s * 0.18f, 1);
      // The circle and the slot are joined by the smaller distance and cut from the body; the
      // shackle is added afterwards, untouched by the cut.
      const float a = std::max(cover(body) * (1 - cover(std::min(hole, slot))), inShackle);
      return hf::Vec4(1, 1, 1, a);
    });
  });
}

hf::PictureRef coin(int size) {
  return cached({"coin", size, 0, 0, 0}, [&] {
    const float r = size * 0.5f;
    const hf::Vec4 rim(0.80f, 0.52f, 0.08f, 1), face(1.0f, 0.80f, 0.22f, 1), shine(1.0f, 0.93f, 0.55f, 1);
    return paint(size, size, [&](float x, float y) {
      const float d = std::hypot(x - r, y - r);
      hf::Vec4 c = d < r * 0.74f ? face : rim;
      // A mark in the middle: a ring a third of the way in.
      if (std::abs(d - r * 0.42f) < r * 0.08f) c = rim;
      // The lighter area is the face's upper left, where x + y is small: at size 72 the limit is
      // 43.2, while the centre has 72. It is mixed in after the mark, so it brightens that too.
      if (d < r * 0.74f && x + y < r * 1.2f) c = glm::mix(c, shine, 0.35f);
      c.a = cover(d - r + 0.5f);
      return c;
    });
  });
}

hf::PictureRef fadeToRight(int w, int h, float from) {
  // The key holds whole thousandths of `from`, so values closer than that can share one picture.
  return cached({"fade", w, h, static_cast<int>(from * 1000), 0}, [&] {
    return paintWhite(w, h, [&](float x, float) {
      // Squaring makes the shade drop quickly: halfway across, a quarter of `from` is left.
      const float t = 1 - x / static_cast<float>(w);
      return from * t * t;
    });
  });
}

hf::PictureRef fadeDown(int w, int h, float from) {
  return cached({"fadeDown", w, h, static_cast<int>(from * 1000), 0}, [&] {
    return paintWhite(w, h, [&](float, float y) {
      const float t = 1 - y / static_cast<float>(h);
      return from * t * t;
    });
  });
}

hf::PictureRef chevron(int size, bool right) {
  return cached({"chevron", size, right ? 1 : 0, 0, 0}, [&] {
    // t is half the stroke's thickness, since it is taken off the distance to the stroke's middle
    // line. At size 110 a stroke is about 28.6 wide.
    const float s = static_cast<float>(size), t = s * 0.13f;
    return paint(size, size, [&](float x, float y) {
      // The left chevron is the right one read in a mirror, so both share the geometry below.
      if (!right) x = s - x;
      // Two strokes meeting at the point (0.64 s, 0.5 s).
      const hf::Vec2 tip(s * 0.64f, s * 0.5f), a(s * 0.36f, s * 0.2f), b(s * 0.36f, s * 0.8f);
      auto seg = [&](hf::Vec2 p0, hf::Vec2 p1) {
        const hf::Vec2 p(x, y), d = p1 - p0;
        // The nearest point on the segment, as a fraction of its length. The clamp keeps it
        // between the ends, which makes the ends round.
        const float k = std::clamp(glm::dot(p - p0, d) / glm::dot(d, d), 0.0f, 1.0f);
        return glm::length(p - (p0 + d * k)) - t;
      };
      return hf::Vec4(1, 1, 1, cover(std::min(seg(a, tip), seg(tip, b))));
    });
  });
}

hf::PictureRef modeScene(int mode, int w, int h) {
  return cached({"mode", mode, w, h, 0}, [&] {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    struct Look {
      hf::Vec4 skyTop, skyLow, far, near;
    };
    const Look looks[] = {
        {{0.33f, 0.62f, 0.92f, 1}, {0.75f, 0.88f, 0.98f, 1}, {0.36f, 0.62f, 0.30f, 1}, {0.22f, 0.48f, 0.18f, 1}},
        {{0.55f, 0.62f, 0.70f, 1}, {0.90f, 0.82f, 0.66f, 1}, {0.55f, 0.42f, 0.28f, 1}, {0.40f, 0.28f, 0.16f, 1}},
        {{0.20f, 0.35f, 0.62f, 1}, {0.95f, 0.70f, 0.45f, 1}, {0.25f, 0.27f, 0.35f, 1}, {0.30f, 0.30f, 0.32f, 1}},
        {{0.40f, 0.70f, 0.95f, 1}, {0.85f, 0.93f, 0.98f, 1}, {0.48f, 0.70f, 0.30f, 1}, {0.36f, 0.36f, 0.38f, 1}},
    };
    // The clamp keeps the index inside the table, but the switch below uses `mode` as given, so
    // callers should pass 1 to 4.
    const Look& L = looks[std::clamp(mode, 1, 4) - 1];
    // The sky is painted over the whole picture first, and the ground then overwrites it.
    auto p = paint(w, h, [&](float, float y) { return glm::mix(L.skyTop, L.skyLow, y / H); });
    // The skyline of each column: where the far ground and the near ground begin (fractions of H).
    std::vector<float> farLine(static_cast<std::size_t>(w)), nearLine(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
      // Working in fractions of the width keeps the scene's outline the same at any size.
      const float fx = (x + 0.5f) / W;
      float f = 0.55f, n = 0.78f;
      switch (mode) {
        case 1:  // rolling hills, one tall one
          // Heights count from the top, so subtracting raises the ground. The bell curve peaks at
          // 0.62 of the width, where it lifts the line by 0.22.
          f = 0.62f - 0.22f * std::exp(-std::pow((fx - 0.62f) * 3.2f, 2.0f)) - 0.04f * std::sin(fx * 9);
          n = 0.80f - 0.08f * std::sin(fx * 5 + 1);
          break;
        case 2:  // rough ground
          f = 0.58f - 0.06f * std::sin(fx * 13) - 0.04f * std::sin(fx * 31);
          n = 0.76f - 0.03f * std::sin(fx * 23);
          break;
        case 3: {  // a skyline of blocks
          const float heights[] = {0.42f, 0.30f, 0.50f, 0.22f, 0.36f, 0.46f, 0.28f, 0.40f, 0.34f};
          // Nine blocks of equal width: in a picture 360 wide, column 100 gives 0.279 * 9 = 2.5,
          // hence block 2 with its roof at 0.50.
          f = heights[std::clamp(static_cast<int>(fx * 9), 0, 8)];
          n = 0.80f;
          break;
        }
        default:  // bumps along the road
          f = 0.58f - 0.05f * std::sin(fx * 7);
          // The absolute value folds the wave's lower half up, giving a row of humps with sharp
          // dips between them.
          n = 0.74f - 0.035f * std::abs(std::sin(fx * 18));
          break;
      }
      farLine[static_cast<std::size_t>(x)] = f;
      nearLine[static_cast<std::size_t>(x)] = n;
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float fx = (x + 0.5f) / W, fy = (y + 0.5f) / H;
        const float far = farLine[static_cast<std::size_t>(x)], near = nearLine[static_cast<std::size_t>(x)];
        // The near ground is tested first because it lies in front; a pixel above both lines keeps
        // its sky.
        if (fy > near) {
          hf::Vec4 c = L.near;
          // Mud puddles off the road, markings on the city and bumpy roads.
          if (mode == 2 && std::sin(fx * 40) * std::sin(fy * 30) > 0.6f) c = glm::mix(c, hf::Vec4(0.25f, 0.17f, 0.1f, 1), 0.7f);
          // The dashes run midway between the road's upper line and the bottom, at 0.90 for the
          // city, where the road starts at 0.80. Eight repeats across, the first half of each
          // painted.
          if ((mode == 3 || mode == 4) && std::abs(fy - (near + 1) * 0.5f) < 0.012f && std::fmod(fx * 8, 1.0f) < 0.5f)
            c = hf::Vec4(0.95f, 0.9f, 0.6f, 1);
          put(*p, x, y, c);
        } else if (fy > far) {
          // Lit windows in the city's blocks.
          if (mode == 3 && std::fmod(fx * 36, 1.0f) < 0.4f && std::fmod((fy - far) * H / 9, 1.0f) < 0.45f)
            blend(*p, x, y, {1.0f, 0.86f, 0.45f, 0.9f});
          else
            put(*p, x, y, L.far);
        }
      }
    // The sun.
    const float sx = W * 0.22f, sy = H * 0.25f, sr = H * 0.09f;
    // Only the square around the sun is visited, two pixels wider for the smoothing and cut to the
    // picture's bounds.
    const int x0 = std::max(0, static_cast<int>(sx - sr - 2)), x1 = std::min(w, static_cast<int>(sx + sr + 2));
    const int y0 = std::max(0, static_cast<int>(sy - sr - 2)), y1 = std::min(h, static_cast<int>(sy + sr + 2));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const float a = cover(std::hypot(x + 0.5f - sx, y + 0.5f - sy) - sr) * (mode == 3 ? 0.8f : 1.0f);
        if (a > 0 && (y + 0.5f) / H < 0.5f) blend(*p, x, y, {1.0f, 0.95f, 0.7f, a});
      }
    return std::shared_ptr<const hf::Picture>(p);
  });
}

}  // namespace scenes::art
