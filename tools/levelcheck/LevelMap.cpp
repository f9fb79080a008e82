/*
 * Paints a level into an in-memory RGB picture and writes it out as a PNG. `writeMap` turns world
 * positions into pixels through one `Projection`, lays the shaded ground down first, then paints
 * each layer over the earlier ones, so the order of its calls decides what stays visible. The side
 * panel comes after the map layers, and `save` packs the finished pixels at the end. Each call has
 * its own canvas and font data and shares no changing state, which matters because the checker's
 * worker threads draw maps at the same time.
 */
#include "levelcheck/LevelMap.h"

#include "levelcheck/LevelGeometry.h"
#include "scenes/GamePlayLayout.h"
#include "scenes/LevelGround.h"

#include <fmt/format.h>
#include <stb_truetype.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>

namespace levelcheck {
namespace {

using Colour = std::array<unsigned char, 3>;

// The projection, the ground shading, the grid and the panel's left edge all derive from this, so
// it can change in one place. With the panel the picture is 1230 by 900.
constexpr int kMapPixels = 900;   // the map's side
constexpr int kLegendWidth = 330;
// If this file is absent the map is still written, just without words: `text` returns early when
// the font buffer is empty.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The layers and the legend share these constants, so a swatch can't drift from what is drawn. A
// new colour still needs its own row in `legend`.
constexpr Colour kRoad{96, 96, 100}, kWalk{255, 255, 255}, kApproach{255, 220, 40}, kTow{255, 120, 20};
constexpr Colour kTractor{40, 90, 230}, kOnFoot{0, 230, 230}, kLoad{150, 90, 40}, kZone{40, 230, 70};
constexpr Colour kGate{230, 30, 200}, kGate2{150, 60, 255}, kBay{255, 255, 255}, kHurdle{220, 30, 30};
constexpr Colour kWater{40, 110, 230}, kMud{110, 75, 40}, kBuilding{70, 70, 80}, kBump{220, 170, 60};
constexpr Colour kTraffic{200, 0, 120}, kTree{20, 90, 30}, kFence{150, 120, 80}, kSlide{120, 100, 90};

// An RGB picture, three bytes a pixel, rows from the top. The drawing calls take pixel
// coordinates, with a `V2`'s z as the row, and end in `pixel`, which clips, so shapes may hang
// over the edges.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), rgb_(static_cast<std::size_t>(w) * h * 3, 30) {}
  int width() const { return w_; }

  // Blends `c` over what is there: alpha 1 replaces it, and 0.12 of white over black gives 30, the
  // fraction being cut off.
  void pixel(int x, int y, Colour c, float alpha = 1) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    unsigned char* p = &rgb_[(static_cast<std::size_t>(y) * w_ + x) * 3];
    for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(p[i] + (c[i] - p[i]) * alpha);
  }
  void box(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) pixel(x, y, c);
  }
  // A filled convex polygon in pixels.
  void polygon(const std::vector<V2>& pts, Colour c, float alpha) {
    float minY = 1e9f, maxY = -1e9f;
    for (V2 p : pts) minY = std::min(minY, p.z), maxY = std::max(maxY, p.z);
    for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(h_ - 1, static_cast<int>(maxY)); ++y) {
      // Rows are sampled at pixel centres. For a convex shape the edges crossed at this height
      // give one span, `lo` to `hi`; a concave one would have its hollows filled.
      const float yc = y + 0.5f;
      float lo = 1e9f, hi = -1e9f;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const V2 a = pts[i], b = pts[(i + 1) % pts.size()];
        // One end counts as on or above the row and the other strictly below, so a corner shared
        // by two edges isn't missed. A level edge never passes the test, which also keeps the
        // division below from being by zero.
        if ((a.z <= yc && b.z > yc) || (b.z <= yc && a.z > yc)) {
          const float x = a.x + (yc - a.z) / (b.z - a.z) * (b.x - a.x);
          lo = std::min(lo, x), hi = std::max(hi, x);
        }
      }
      // Takes the pixels whose centres lie in the span: 2.3 to 5.6 gives 2 to 5. A row that
      // crossed no edge still has `lo` at 1e9 and `hi` at -1e9, so nothing is drawn.
      for (int x = static_cast<int>(std::ceil(lo - 0.5f)); x <= static_cast<int>(hi - 0.5f); ++x) pixel(x, y, c, alpha);
    }
  }
  void disc(V2 c, float r, Colour col, float alpha = 1) {
    for (int y = static_cast<int>(c.z - r); y <= static_cast<int>(c.z + r); ++y)
      for (int x = static_cast<int>(c.x - r); x <= static_cast<int>(c.x + r); ++x)
        if ((x + 0.5f - c.x) * (x + 0.5f - c.x) + (y + 0.5f - c.z) * (y + 0.5f - c.z) <= r * r) pixel(x, y, col, alpha);
  }
  // Stamps overlapping discs from `a` to `b`. They are opaque; with an alpha, the overlaps would
  // blend repeatedly and darken or lighten the line unevenly.
  void line(V2 a, V2 b, float thickness, Colour c, float dash = 0) {
    const float len = length(b - a);
    // Discs every half pixel for a thin line; a thick one (a road) needs them only a quarter of its
    // width apart.
    const int n = std::max(1, static_cast<int>(len * 2 / std::max(1.0f, thickness * 0.125f)));
    for (int i = 0; i <= n; ++i) {
      const float t = static_cast<float>(i) / n;
      // Draws for `dash` pixels, then skips as many. The discs' radius eats into the gaps: at dash
      // 6 and thickness 2 about 4 pixels stay open.
      if (dash > 0 && std::fmod(t * len, dash * 2) > dash) continue;
      disc(a + (b - a) * t, thickness * 0.5f, c);
    }
  }
  // `y` is the top of the line of text; the baseline lies `ascent * scale` below it, and `yo`
  // counts from the baseline. Each byte is taken as one code point, so plain ASCII is what prints
  // correctly.
  void text(int x, int y, const std::string& s, float size, Colour c) {
    if (!font_) loadFont();
    if (font_->empty()) return;
    const float scale = stbtt_ScaleForPixelHeight(&info_, size);
    int ascent = 0;
    stbtt_GetFontVMetrics(&info_, &ascent, nullptr, nullptr);
    float pen = static_cast<float>(x);
    for (unsigned char ch : s) {
      int w = 0, h = 0, xo = 0, yo = 0, advance = 0, bearing = 0;
      unsigned char* bitmap = stbtt_GetCodepointBitmap(&info_, 0, scale, ch, &w, &h, &xo, &yo);
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          pixel(static_cast<int>(pen) + xo + i, y + static_cast<int>(ascent * scale) + yo + j, c, bitmap[j * w + i] / 255.0f);
      stbtt_FreeBitmap(bitmap, nullptr);
      stbtt_GetCodepointHMetrics(&info_, ch, &advance, &bearing);
      pen += advance * scale;
    }
  }
  // A PNG of the picture. Maps are written sixty at a time, so the rows are stored as differences
  // from the row above (the shaded ground changes little from one to the next) and packed by zlib's
  // fastest run-length method.
  bool save(const std::string& path) const {
    const std::size_t row = static_cast<std::size_t>(w_) * 3;
    std::vector<unsigned char> raw((row + 1) * static_cast<std::size_t>(h_));
    for (int y = 0; y < h_; ++y) {
      unsigned char* out = &raw[(row + 1) * static_cast<std::size_t>(y)];
      const unsigned char* cur = &rgb_[row * static_cast<std::size_t>(y)];
      out[0] = y == 0 ? 0 : 2;  // PNG filter: none for the first row, then "up"
      // The difference wraps modulo 256, as PNG expects: 10 under 250 is stored as 16, and a
      // reader gets 250 + 16 = 266, which is 10 again.
      for (std::size_t i = 0; i < row; ++i) out[1 + i] = static_cast<unsigned char>(cur[i] - (y ? cur[i - row] : 0));
    }
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(raw.size())));
    z_stream z{};
    // Window bits of 15, without a sign or an offset, give the zlib header and checksum that PNG's
    // image data must have.
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    // The whole picture goes through in one call, so any result but the end of the stream counts
    // as failure. `deflateEnd` runs before that is acted on, so zlib's memory is released either
    // way.
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (!done) return false;

    std::ofstream file(path, std::ios::binary);
    // PNG numbers are stored high byte first, whatever the machine's own order.
    auto put32 = [](std::string& s, std::uint32_t v) {
      for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
    };
    // A chunk is its data length, a four-letter type, the data and a CRC. The length counts the
    // data alone, while the CRC covers type and data but not the length.
    auto chunk = [&](const char* type, const unsigned char* data, std::size_t n) {
      std::string head;
      put32(head, static_cast<std::uint32_t>(n));
      head.append(type, 4);
      uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
      if (n) crc = crc32(crc, data, static_cast<uInt>(n));  // (a null buffer would restart the sum)
      std::string tail;
      put32(tail, static_cast<std::uint32_t>(crc));
      file.write(head.data(), static_cast<std::streamsize>(head.size()));
      file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
      file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    };
    file.write("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, static_cast<std::uint32_t>(w_));
    put32(ihdr, static_cast<std::uint32_t>(h_));
    // The explicit length of 5 is needed because the bytes include zeros, at which a plain C
    // string would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, filtered rows, not interlaced
    chunk("IHDR", reinterpret_cast<const unsigned char*>(ihdr.data()), ihdr.size());
    chunk("IDAT", packed.data(), packed.size());
    chunk("IEND", nullptr, 0);
    return static_cast<bool>(file);
  }

 private:
  // Sets `font_` even when loading fails, so a null pointer means not tried yet and an empty
  // vector means no usable font. The file is therefore tried once per canvas.
  void loadFont() {
    font_ = std::make_unique<std::vector<unsigned char>>();
    std::ifstream in(kFont, std::ios::binary);
    if (in) font_->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // `info_` keeps pointing into this buffer, so the vector must not be resized or replaced while
    // text is still drawn.
    if (!font_->empty() && !stbtt_InitFont(&info_, font_->data(), 0)) font_->clear();
  }
  int w_, h_;
  std::vector<unsigned char> rgb_;
  std::unique_ptr<std::vector<unsigned char>> font_;
  stbtt_fontinfo info_{};
};

// World metres to map pixels: +x to the right, +z up the picture.
struct Projection {
  float size, scale;
  // The world's origin lands in the middle. With a size of 300 and a scale of 3, (100, 50) becomes
  // column 750 and row 300; the result's z is a row counted downwards.
  V2 operator()(V2 p) const { return {(p.x + size * 0.5f) * scale, (size * 0.5f - p.z) * scale}; }
};

std::vector<V2> project(const Projection& proj, const Rect& r) {
  return {proj(r.corner(0)), proj(r.corner(1)), proj(r.corner(2)), proj(r.corner(3))};
}

void outline(Canvas& c, const std::vector<V2>& pts, float thickness, Colour col) {
  for (std::size_t i = 0; i < pts.size(); ++i) c.line(pts[i], pts[(i + 1) % pts.size()], thickness, col);
}

void polyline(Canvas& c, const Projection& proj, const levels::PointList& points, float thickness, Colour col,
              float dash = 0) {
  // Starts at the second point, so a list of none or one draws nothing. Dashes begin afresh at
  // each segment.
  for (std::size_t i = 1; i < points.size(); ++i)
    c.line(proj(toV2(points[i - 1])), proj(toV2(points[i])), thickness, col, dash);
}

// A marker: a disc with a tick towards its heading.
void marker(Canvas& c, const Projection& proj, V2 at, float heading, Colour col) {
  const V2 p = proj(at);
  c.disc(p, 7, {0, 0, 0});
  c.disc(p, 5.5f, col);
  // Dividing by the scale makes the tick 14 pixels long on a world of any size. Working in world
  // space lets the projection flip z for the heading too.
  const V2 tip = proj(at + forwardOf(heading) * (14 / proj.scale));
  c.line(p, tip, 3, col);
}

// The look the level is played in, as the scene gives it by mode and level number.
const char* lookOf(levels::Mode mode, int id) {
  static const char* const hill[4] = {"green", "snow", "rain", "night (headlights)"};
  static const char* const offroad[4] = {"snow", "rain", "green", "night (headlights)"};
  switch (mode) {
    case levels::Mode::Hill: return hill[(id - 1) % 4];
    case levels::Mode::Offroad: return offroad[(id - 1) % 4];
    case levels::Mode::City: return id % 2 ? "day" : "rain";
    case levels::Mode::Bumpy: return "day";
  }
  return "day";
}

void shadeGround(Canvas& c, const scenes::LevelGround& ground, levels::Mode mode, const Projection& proj) {
  // The floor of 1 m avoids dividing by zero on level ground and keeps tiny bumps from being
  // stretched over the full colour range.
  const float lo = ground.minHeight(), span = std::max(1.0f, ground.maxHeight() - lo);
  // The ground's height once for each pixel and for a row and a column beyond the upper left edge.
  const int n = kMapPixels + 1;
  std::vector<float> heights(static_cast<std::size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      heights[static_cast<std::size_t>(y) * n + x] =
          ground.height((x - 1) / proj.scale - proj.size * 0.5f, proj.size * 0.5f - (y - 1) / proj.scale);
  for (int y = 0; y < kMapPixels; ++y)
    for (int x = 0; x < kMapPixels; ++x) {
      // Sample (0, 0) belongs to the extra row and column, so a pixel's own height sits one
      // further along each way, and index (x, y) is its upper left neighbour. Level ground gets a
      // shade of 0.5.
      const float h = heights[static_cast<std::size_t>(y + 1) * n + x + 1];
      // Light from the upper left, so slopes read at a glance: the rise from the pixel up and to the
      // left of this one.
      const float shade = std::clamp(0.5f + (heights[static_cast<std::size_t>(y) * n + x] - h) * 0.75f, 0.15f, 1.0f);
      const float t = (h - lo) / span;
      // The city is paved in stone grey, the country green.
      const Colour base = mode == levels::Mode::City
                              ? Colour{static_cast<unsigned char>(150 + 30 * t), static_cast<unsigned char>(148 + 30 * t),
                                       static_cast<unsigned char>(140 + 30 * t)}
                              : Colour{static_cast<unsigned char>(70 + 90 * t), static_cast<unsigned char>(120 + 60 * t),
                                       static_cast<unsigned char>(60 + 40 * t)};
      c.pixel(x, y,
              {static_cast<unsigned char>(base[0] * shade), static_cast<unsigned char>(base[1] * shade),
               static_cast<unsigned char>(base[2] * shade)});
    }
}

}  // namespace

bool writeMap(const levels::LevelLayout& L, levels::Mode mode, int id, const std::string& path, std::string* error,
              const scenes::LevelGround* ground) {
  Canvas c(kMapPixels + kLegendWidth, kMapPixels);
  // Fits the square world to the map's side: 300 m gives 3 pixels per metre. `worldSize` must be
  // above zero.
  const Projection proj{L.worldSize, kMapPixels / L.worldSize};
  const float m = proj.scale;  // pixels per metre

  // Owns the ground when the caller gave none. It is declared outside the `if` because `ground`
  // points into it afterwards.
  std::unique_ptr<scenes::LevelGround> built;
  if (!ground) ground = (built = scenes::buildLevelGround(L, mode, id)).get();
  shadeGround(c, *ground, mode, proj);
  if (L.road && L.road->points.size() >= 2) polyline(c, proj, L.road->points, std::max(2.0f, L.road->width * m), kRoad);
  for (const auto& z : L.mud) c.polygon(project(proj, rectOf(z)), kMud, 0.8f);
  for (const auto& z : L.water) c.polygon(project(proj, rectOf(z)), kWater, 0.9f);
  for (const auto& b : L.bumps) c.polygon(project(proj, rectOf(b)), kBump, 0.9f);
  for (const auto& b : L.buildings) c.polygon(project(proj, rectOf(b)), kBuilding, 1);
  for (const auto& t : L.decoration.trees) c.disc(proj({t[0], t[1]}), std::max(2.0f, 1.5f * m), kTree);
  for (const auto& f : L.decoration.fences)
    c.polygon(project(proj, Rect{{f.x, f.z}, f.heading, 0.4f, f.length}), kFence, 1);
  if (L.landslide) {
    outline(c, project(proj, rectOf(L.landslide->trigger)), 2, kSlide);
    c.disc(proj({L.landslide->stones.x, L.landslide->stones.z}), std::max(3.0f, L.landslide->stones.spread * m), kSlide, 0.8f);
  }
  // Hurdles are small beside a long route: each gets a dot big enough to see, then its true outline.
  for (const auto& h : L.hurdles) {
    c.disc(proj({h.x, h.z}), 4.5f, {0, 0, 0});
    c.disc(proj({h.x, h.z}), 3.2f, kHurdle);
    c.polygon(project(proj, rectOf(h)), kHurdle, 1);
  }
  for (const auto& t : L.traffic) {
    levels::PointList loop = t.points;
    // Traffic paths are closed, so the first point is repeated on a copy to draw the leg back to
    // the start.
    if (!loop.empty()) loop.push_back(loop.front());
    polyline(c, proj, loop, 2, kTraffic, 6);
  }

  const Rect bay = rectOf(L.parkingBay);
  c.polygon(project(proj, bay), kBay, 0.35f);
  outline(c, project(proj, bay), 2, kBay);
  // Only tractor style 0 is mapped; its hitch point places both the zone and the end of the
  // approach line.
  const V2 hitch = hitchPoint(L, 0);
  const Rect zone{hitch + forwardOf(L.load.heading) * scenes::gameplay::layout::hitchZoneCentreAhead(L.hitchZone.length),
                  L.load.heading, L.hitchZone.width, L.hitchZone.length};
  c.polygon(project(proj, zone), kZone, 0.45f);
  outline(c, project(proj, zone), 2, kZone);
  // The load's body about its pivot, from just behind its drawbar or tow frame: the bus is twice a car.
  const float eye = scenes::gameplay::layout::loadEyeOffsetOf(L.load.kind);
  const float bodyWidth = L.load.kind == levels::LoadKind::Car ? 1.8f : L.load.kind == levels::LoadKind::Bus ? 2.5f : 2.4f;
  // The length follows the eye's offset but stays at 4 m or more: an offset of 5 gives 7.5 m,
  // while 3 would give 3.5 and is raised to 4.
  c.polygon(project(proj, Rect{{L.load.x, L.load.z}, L.load.heading, bodyWidth, std::max(4.0f, 2 * eye - 2.5f)}), kLoad, 1);
  c.line(proj({L.load.x, L.load.z}), proj(towEye(L)), 3, kLoad);

  polyline(c, proj, L.route.walk, 2, kWalk, 5);
  polyline(c, proj, L.route.approach, 3, kApproach);
  // Joins the last approach point to the hitch point. The check is needed because `back()` on an
  // empty list is undefined.
  if (!L.route.approach.empty()) c.line(proj(toV2(L.route.approach.back())), proj(hitch), 2, kApproach, 4);
  polyline(c, proj, L.route.tow, 3, kTow);

  for (const auto& g : L.gates) {
    const V2 centre{g.x, g.z}, r = rightOf(g.heading) * (g.width * 0.5f);
    c.line(proj(centre - r), proj(centre + r), 5, g.tag == "Gate2" ? kGate2 : kGate);
  }
  marker(c, proj, {L.onFootStart.x, L.onFootStart.z}, L.onFootStart.heading, kOnFoot);
  marker(c, proj, {L.tractorStart.x, L.tractorStart.z}, L.tractorStart.heading, kTractor);

  // The legend and the level's figures.
  const int x0 = kMapPixels + 16;
  // Must come after the map layers: shapes are clipped at the canvas edge, not the map's, so
  // whatever ran past the right side is covered here.
  c.box(kMapPixels, 0, c.width(), kMapPixels, {24, 26, 30});
  c.text(x0, 14, fmt::format("{} {:02}: {}", levels::modeFolder(mode), id, L.number), 24, {255, 255, 255});
  // The description, wrapped at spaces.
  int y = 46;
  std::string line;
  auto flush = [&] {
    c.text(x0, y, line, 15, {210, 210, 210});
    y += 20;
    line.clear();
  };
  std::size_t start = 0;
  while (start < L.description.size()) {
    std::size_t end = L.description.find(' ', start);
    if (end == std::string::npos) end = L.description.size();
    const std::string word = L.description.substr(start, end - start);
    // Wraps at 36 characters: 30 in the line, a space and a 5-letter word still fit, a 6-letter
    // word starts a new line. A longer single word is left whole.
    if (!line.empty() && line.size() + 1 + word.size() > 36) flush();
    line += (line.empty() ? "" : " ") + word;
    // For the last word this lands past the end of the text and stops the loop.
    start = end + 1;
  }
  if (!line.empty()) flush();
  const DriveEstimate e = estimateDrive(L, mode, id);
  y += 14;
  for (const std::string& line :
       {fmt::format("Reward {} coins", L.reward), fmt::format("Countdown {} s", e.countdown),
        fmt::format("Careful drive ~{:.0f} s ({:.0f} %)", e.seconds, e.countdown ? 100 * e.seconds / e.countdown : 0),
        fmt::format("Approach {:.0f} m, reverse {:.0f} m", e.approachMetres, e.reverseMetres),
        fmt::format("Tow {:.0f} m, load {} {:.0f} kg", e.towMetres, levels::loadKindName(L.load.kind), L.load.mass),
        fmt::format("Look: {}", lookOf(mode, id)), fmt::format("World {:.0f} m, grid 50 m", L.worldSize)}) {
    c.text(x0, y, line, 16, {230, 230, 230});
    y += 24;
  }
  y += 16;
  // Rows are 26 pixels high, and the list starts at 244 plus 20 for each description line. Up to
  // seven such lines leave room for it; after that the bottom rows are clipped.
  const std::pair<const char*, Colour> legend[] = {
      {"on-foot start", kOnFoot}, {"tractor start", kTractor}, {"walk", kWalk},      {"approach", kApproach},
      {"tow", kTow},              {"load", kLoad},             {"hitch zone", kZone}, {"Gate", kGate},
      {"Gate2", kGate2},          {"parking bay", kBay},       {"hurdle", kHurdle},   {"water", kWater},
      {"mud", kMud},              {"building", kBuilding},     {"bump, ramp, rut", kBump},
      {"traffic", kTraffic},      {"tree", kTree},             {"fence", kFence},     {"landslide", kSlide},
      {"road", kRoad}};
  for (const auto& [name, col] : legend) {
    c.box(x0, y + 3, x0 + 22, y + 19, col);
    c.text(x0 + 32, y, name, 16, {230, 230, 230});
    y += 26;
  }
  // A 50 m grid, faint, over the map.
  for (float g = -L.worldSize * 0.5f; g <= L.worldSize * 0.5f; g += 50) {
    const V2 a = proj({g, -L.worldSize * 0.5f}), b = proj({-L.worldSize * 0.5f, g});
    for (int i = 0; i < kMapPixels; ++i) {
      c.pixel(static_cast<int>(a.x), i, {255, 255, 255}, 0.12f);
      c.pixel(i, static_cast<int>(b.z), {255, 255, 255}, 0.12f);
    }
  }
  // Any failure in `save`, whether packing or writing, gives this same message. `error` may be
  // null.
  if (!c.save(path)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace levelcheck
