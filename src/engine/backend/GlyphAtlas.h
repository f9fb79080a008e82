#pragma once
// Text for the interface: DejaVu Sans through stb_truetype, glyphs rasterised on first use into one
// cached atlas picture (one byte of coverage a pixel), and UTF-8 lines laid out in a rectangle.
#include "engine/core/Math.h"
#include "engine/core/Picture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hf {

enum class TextAlign;

// One glyph placed on the screen: a rectangle in pixels (top-left origin) and its atlas region.
struct PlacedGlyph {
  float x = 0, y = 0, w = 0, h = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas fractions, top-left origin
};

class GlyphAtlas {
 public:
  static constexpr int kAtlasSize = 1024;  // pixels per side
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  // Loads the font; without it (logged once) every layout is empty.
  explicit GlyphAtlas(const std::string& fontPath = kDefaultFont);
  ~GlyphAtlas();
  bool loaded() const { return font_ != nullptr; }

  // Lays out UTF-8 text of `pixelHeight` line height inside `rect` (x, y top-left, w, h), words
  // wrapped to its width, aligned as asked. Invalid UTF-8 bytes show as U+FFFD.
  std::vector<PlacedGlyph> layout(std::string_view utf8, float pixelHeight, Vec4 rect, TextAlign align);
  // Width in pixels of one line (no wrapping).
  float lineWidth(std::string_view utf8, float pixelHeight);

  // Alpha8: the glyph coverage, drawn white; its revision grows when glyphs are added.
  const std::shared_ptr<Picture>& picture() const { return atlas_; }
  // Times the atlas filled up and was started again.
  int resets() const { return resets_; }
  // The band of rows [first, end) changed since the last call (first == end: none), for a texture
  // made empty that takes only what changed: the rows of the glyphs added (and the clear row on
  // either side), and after a reset the rows its glyphs held.
  std::pair<int, int> takeChangedRows();

  static std::vector<char32_t> decodeUtf8(std::string_view text);

 private:
  struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;  // atlas pixels
    float xoff = 0, yoff = 0;        // from the pen position on the baseline, pixels
    float advance = 0;
  };
  struct Face;
  class FontFile;
  const Glyph& glyph(char32_t c, int size);
  void reset();
  std::vector<PlacedGlyph> layoutOnce(std::string_view utf8, float pixelHeight, Vec4 rect, TextAlign align);

  std::unique_ptr<FontFile> font_;
  std::unique_ptr<Face> face_;
  std::shared_ptr<Picture> atlas_;
  std::map<std::pair<char32_t, int>, Glyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  int resets_ = 0;
  int changedFirst_ = 0, changedEnd_ = kAtlasSize;
};

}  // namespace hf
