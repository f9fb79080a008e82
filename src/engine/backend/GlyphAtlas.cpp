#include "engine/backend/GlyphAtlas.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hf {

struct GlyphAtlas::Face {
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
};

// The font file mapped read-only: only the pages of the tables and glyphs in use come into memory,
// and the system shares them with every other program showing the same font.
class GlyphAtlas::FontFile {
 public:
  explicit FontFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* m = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (m != MAP_FAILED) {
        data_ = static_cast<const unsigned char*>(m);
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
  }
  ~FontFile() {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
  }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  const unsigned char* data() const { return data_; }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

GlyphAtlas::GlyphAtlas(const std::string& fontPath)
    : atlas_(Picture::make(kAtlasSize, kAtlasSize, PixelFormat::Alpha8)) {
  reset();
  resets_ = 0;
  // Nothing to send yet: a texture made empty is given each glyph's rows as they are filled.
  changedFirst_ = kAtlasSize;
  changedEnd_ = 0;
  font_ = std::make_unique<FontFile>(fontPath);
  face_ = std::make_unique<Face>();
  const unsigned char* data = font_->data();
  if (!data || !stbtt_InitFont(&face_->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    hf::log("Font {} cannot be read; texts are not drawn", fontPath);
    font_.reset();
    return;
  }
  stbtt_GetFontVMetrics(&face_->info, &face_->ascent, &face_->descent, &face_->lineGap);
}

GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::reset() {
  // The rows that held glyphs are sent again, cleared, with the glyphs that come next.
  changedFirst_ = 0;
  changedEnd_ = std::min(penY_ + rowH_ + 1, kAtlasSize);
  std::fill(atlas_->rgba.begin(), atlas_->rgba.end(), 0);
  glyphs_.clear();
  penX_ = penY_ = 1;
  rowH_ = 0;
  ++resets_;
  ++atlas_->revision;
}

std::pair<int, int> GlyphAtlas::takeChangedRows() {
  const std::pair<int, int> band{changedFirst_, std::max(changedFirst_, changedEnd_)};
  changedFirst_ = kAtlasSize;
  changedEnd_ = 0;
  return band;
}

std::vector<char32_t> GlyphAtlas::decodeUtf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xc0) != 0x80) ok = false;
      else c = (c << 6) | (cb & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < kMin[len] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))) ok = false;
    if (!ok) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t c, int size) {
  const auto key = std::make_pair(c, size);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  const float scale = stbtt_ScaleForPixelHeight(&face_->info, static_cast<float>(size));
  int adv = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const int index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(c));
  stbtt_GetGlyphHMetrics(&face_->info, index, &adv, &lsb);
  stbtt_GetGlyphBitmapBox(&face_->info, index, scale, scale, &x0, &y0, &x1, &y1);
  const int w = std::min(x1 - x0, kAtlasSize - 2), h = std::min(y1 - y0, kAtlasSize - 2);
  if (penX_ + w + 1 > kAtlasSize) {
    penX_ = 1;
    penY_ += rowH_ + 1;
    rowH_ = 0;
  }
  if (penY_ + h + 1 > kAtlasSize) {
    // Full: start again; the glyphs of this frame are added anew.
    reset();
  }
  Glyph g;
  g.x = penX_;
  g.y = penY_;
  g.w = std::max(w, 0);
  g.h = std::max(h, 0);
  g.xoff = static_cast<float>(x0);
  g.yoff = static_cast<float>(y0);
  g.advance = static_cast<float>(adv) * scale;
  if (g.w > 0 && g.h > 0) {
    // Straight into its place: the atlas is one byte a pixel, rows kAtlasSize bytes apart.
    stbtt_MakeGlyphBitmap(&face_->info, atlas_->pixel(g.x, g.y), g.w, g.h, kAtlasSize, scale, scale, index);
    ++atlas_->revision;
    // With the clear row on either side, so that no edge of a drawn glyph reads a row not sent.
    changedFirst_ = std::min(changedFirst_, g.y - 1);
    changedEnd_ = std::max(changedEnd_, std::min(g.y + g.h + 1, kAtlasSize));
  }
  penX_ += g.w + 1;
  rowH_ = std::max(rowH_, g.h);
  return glyphs_.emplace(key, g).first->second;
}

float GlyphAtlas::lineWidth(std::string_view utf8, float pixelHeight) {
  if (!loaded()) return 0;
  const int size = std::max(static_cast<int>(std::lround(pixelHeight)), 1);
  float w = 0;
  for (char32_t c : decodeUtf8(utf8)) w += glyph(c, size).advance;
  return w;
}

std::vector<PlacedGlyph> GlyphAtlas::layout(std::string_view utf8, float pixelHeight, Vec4 rect, TextAlign align) {
  // A full atlas starts again part way; the glyphs placed before then point at old pixels.
  const int before = resets_;
  auto out = layoutOnce(utf8, pixelHeight, rect, align);
  if (resets_ != before) out = layoutOnce(utf8, pixelHeight, rect, align);
  return out;
}

std::vector<PlacedGlyph> GlyphAtlas::layoutOnce(std::string_view utf8, float pixelHeight, Vec4 rect, TextAlign align) {
  std::vector<PlacedGlyph> out;
  if (!loaded() || pixelHeight < 1) return out;
  // Sizes are whole pixels so that glyphs land on pixels and stay crisp.
  const int size = std::min(std::max(static_cast<int>(std::lround(pixelHeight)), 1), 512);
  const float scale = stbtt_ScaleForPixelHeight(&face_->info, static_cast<float>(size));
  const float ascent = face_->ascent * scale;
  const float lineH = (face_->ascent - face_->descent + face_->lineGap) * scale;
  const auto text = decodeUtf8(utf8);

  // Break into lines at '\n' and where a word would cross the rectangle's right edge.
  struct Line {
    std::size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  std::size_t start = 0, lastSpace = std::string::npos;
  float width = 0, widthAtSpace = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == U'\n') {
      lines.push_back({start, i, width});
      start = i + 1;
      width = 0;
      lastSpace = std::string::npos;
      continue;
    }
    const float adv = glyph(text[i], size).advance;
    if (text[i] == U' ') {
      lastSpace = i;
      widthAtSpace = width;
    }
    if (width + adv > rect.z && lastSpace != std::string::npos && lastSpace > start && text[i] != U' ') {
      lines.push_back({start, lastSpace, widthAtSpace});
      start = lastSpace + 1;
      width = 0;
      for (std::size_t k = start; k < i; ++k) width += glyph(text[k], size).advance;
      lastSpace = std::string::npos;
    }
    width += adv;
  }

  const int col = static_cast<int>(align) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(align) / 3;  // 0 top, 1 middle, 2 bottom
  const float blockH = lineH * static_cast<float>(lines.size());
  float top = rect.y;
  if (row == 1) top = rect.y + (rect.w - blockH) * 0.5f;
  else if (row == 2) top = rect.y + rect.w - blockH;
  const float inv = 1.0f / kAtlasSize;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float pen = rect.x;
    if (col == 1) pen = rect.x + (rect.z - l.width) * 0.5f;
    else if (col == 2) pen = rect.x + rect.z - l.width;
    const float baseline = std::round(top + ascent + lineH * static_cast<float>(li));
    for (std::size_t i = l.begin; i < l.end; ++i) {
      const Glyph& g = glyph(text[i], size);
      if (g.w > 0 && g.h > 0)
        out.push_back({std::round(pen) + g.xoff, baseline + g.yoff, static_cast<float>(g.w), static_cast<float>(g.h), g.x * inv,
                       g.y * inv, (g.x + g.w) * inv, (g.y + g.h) * inv});
      pen += g.advance;
      if (i + 1 < l.end) {
        const int kern = stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(text[i]), static_cast<int>(text[i + 1]));
        pen += kern * scale;
      }
    }
  }
  return out;
}

}  // namespace hf
