#include <epoxy/gl.h>

#include "engine/backend/UiPainter.h"

#include "engine/backend/GlShaders.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {

constexpr int kFloatsPerVertex = 8;  // x, y, u, v, r, g, b, a

// A quad between corners (x0, y0) and (x1, y1) in screen pixels (top-left origin) with atlas
// fractions u, v in GL order (v = 0 at the bottom).
void corners(std::vector<float>& v, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
             const Vec4& c) {
  const float xs[4] = {x0, x1, x1, x0};
  const float ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
  for (int k : order) v.insert(v.end(), {xs[k], ys[k], us[k], vs[k], c.r, c.g, c.b, c.a});
}

void quad(std::vector<float>& v, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
          const Vec4& c) {
  corners(v, x, y, x + w, y + h, u0, v0, u1, v1, c);
}

// The part of a quad between fractions (fx0, fy0) and (fx1, fy1) of it (y from the top), with the
// texture fractions it has there. Shared edges of parts come from the same sums and the quad's own
// edges are its own numbers, so the parts cover its pixels exactly once, as the whole quad does.
struct QuadFrame {
  float x, y, w, h, u0, v0, u1, v1;
  static float lerp(float a, float b, float f) { return f == 0 ? a : f == 1 ? b : a + (b - a) * f; }
  void part(std::vector<float>& v, float fx0, float fy0, float fx1, float fy1, const Vec4& c) const {
    if (fx1 <= fx0 || fy1 <= fy0) return;
    const float x0 = lerp(x, x + w, fx0), x1 = lerp(x, x + w, fx1);
    const float y0 = lerp(y, y + h, fy0), y1 = lerp(y, y + h, fy1);
    corners(v, x0, y0, x1, y1, lerp(u0, u1, fx0), lerp(v0, v1, fy0), lerp(u0, u1, fx1), lerp(v0, v1, fy1), c);
  }
};

// Below this many screen pixels a clear middle is not worth the extra triangles.
constexpr float kSmallestHole = 64.0f * 64.0f;

bool offScreen(const Rect& r, int width, int height, float margin) {
  return r.x > static_cast<float>(width) + margin || r.y > static_cast<float>(height) + margin ||
         r.x + r.w < -margin || r.y + r.h < -margin;
}

}  // namespace

TexelRect largestClearRect(const Picture& p) {
  TexelRect best;
  if (p.empty() || !p.hasPixels()) return best;
  const int alpha = p.format == PixelFormat::Alpha8 ? 0 : 3;
  // Row by row, the run of clear texels above each column, and the largest rectangle standing on
  // that row (the stack holds columns of rising runs).
  std::vector<int> run(static_cast<std::size_t>(p.width) + 1, 0);
  std::vector<int> stack;
  stack.reserve(run.size());
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* row = p.pixel(0, y);
    for (int x = 0; x < p.width; ++x) run[x] = row[x * p.channels() + alpha] == 0 ? run[x] + 1 : 0;
    stack.clear();
    for (int x = 0; x <= p.width; ++x) {
      const int h = x < p.width ? run[x] : 0;
      while (!stack.empty() && run[stack.back()] >= h) {
        const int top = run[stack.back()];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const TexelRect r{left, y - top + 1, x - left, top};
        if (top > 0 && r.area() > best.area()) best = r;
      }
      stack.push_back(x);
    }
  }
  return best;
}

UiPainter::UiPainter() {
  const std::string head = "#version 330 core\n";
  program_ = gl::buildProgram("interface", head + gl::kUiVertex, head + gl::kUiFragment);
  plainProgram_ = gl::buildProgram("interface colour", head + gl::kUiVertex, head + gl::kUiPlainFragment);
  if (!program_ || !plainProgram_) return;
  screenLoc_ = glGetUniformLocation(program_, "uScreen");
  texLoc_ = glGetUniformLocation(program_, "uTex");
  plainScreenLoc_ = glGetUniformLocation(plainProgram_, "uScreen");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glBindVertexArray(0);
}

UiPainter::~UiPainter() {
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  if (plainProgram_) glDeleteProgram(plainProgram_);
}

unsigned UiPainter::atlasTexture() {
  constexpr int size = GlyphAtlas::kAtlasSize;
  if (!atlas_) {
    // Made empty: only the rows that hold glyphs are ever read, and only those are sent.
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // One byte a texel (the atlas' coverage), read as white with that alpha.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  const auto [first, end] = glyphs_.takeChangedRows();
  if (first < end) {
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size, end - first, GL_RED, GL_UNSIGNED_BYTE,
                    glyphs_.picture()->pixel(0, first));
  }
  return atlas_;
}

TexelRect UiPainter::clearRectOf(const std::shared_ptr<const Picture>& p) {
  if (auto it = clear_.find(p.get());
      it != clear_.end() && it->second.revision == p->revision && it->second.picture.lock() == p)
    return it->second.rect;
  if (clear_.size() >= clearPruneAt_) {
    std::erase_if(clear_, [](const auto& e) { return e.second.picture.expired(); });
    clearPruneAt_ = std::max<std::size_t>(64, clear_.size() * 2);
  }
  // A picture whose pixels live on the GPU alone is painted for the look and let go again.
  const bool had = p->hasPixels();
  const TexelRect r = p->ensurePixels() ? largestClearRect(*p) : TexelRect{};
  if (!had) p->releasePixels();
  clear_[p.get()] = Clear{p, p->revision, r};
  return r;
}

void UiPainter::flush(unsigned texture, int& draws) {
  if (vertices_.empty()) return;
  if (texture != bound_) {
    if (texture == 0) {
      glUseProgram(plainProgram_);
    } else {
      if (bound_ == 0 || bound_ == ~0u) glUseProgram(program_);
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    bound_ = texture;
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
  ++draws;
  vertices_.clear();
}

bool UiPainter::prepare(World& world, int width, int height) {
  items_ = nullptr;
  first_ = 0;
  width_ = width;
  height_ = height;
  if (!ready()) return false;
  Ui& ui = Ui::of(world);
  ui.setScreenSize(Vec2(static_cast<float>(width), static_cast<float>(height)));
  items_ = &ui.drawList();
  const auto& items = *items_;
  for (std::size_t i = items.size(); i-- > 0;) {
    const UiDrawItem& item = items[i];
    const Rect& r = item.rect;
    if (item.image && item.image->sprite.empty() && item.color.a >= 1 && item.fill >= 1 && r.x <= 0 && r.y <= 0 &&
        r.x + r.w >= static_cast<float>(width) && r.y + r.h >= static_cast<float>(height)) {
      first_ = i;
      return true;
    }
  }
  return false;
}

int UiPainter::paint(const TextureOf& textureOf) {
  if (!ready() || !items_ || items_->empty()) return 0;
  const auto& items = *items_;
  const int width = width_, height = height_;

  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  glUseProgram(plainProgram_);
  glUniform2f(plainScreenLoc_, screen.x, screen.y);
  glUseProgram(program_);
  glUniform2f(screenLoc_, screen.x, screen.y);
  glUniform1i(texLoc_, 0);
  bound_ = ~0u;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  // Panels waiting off screen (slid out of view) are not drawn, nor their texts laid out. A text's
  // glyphs may reach a little past its rect, hence the margin.
  auto shown = [&](const UiDrawItem& item) {
    const Rect& r = item.rect;
    if (item.color.a <= 0 || r.empty()) return false;
    return !offScreen(r, width, height, item.text ? std::max(r.w, r.h) : 0.0f);
  };

  // Every text is laid out first, so that the frame's new glyphs are all in the atlas before it is
  // uploaded (once, instead of once for each text that added some).
  std::vector<std::vector<PlacedGlyph>> layouts(items.size());
  const int resetsBefore = glyphs_.resets();
  for (std::size_t i = first_; i < items.size(); ++i) {
    const UiDrawItem& item = items[i];
    if (item.text && !item.text->text.empty() && shown(item))
      layouts[i] = glyphs_.layout(item.text->text, item.text->fontSize * item.pixelsPerUnit,
                                  Vec4(item.rect.x, item.rect.y, item.rect.w, item.rect.h), item.text->alignment);
  }
  // A full atlas started again during the pass: the earlier layouts may point at cleared glyphs.
  const bool laidOut = glyphs_.resets() == resetsBefore;

  int draws = 0;
  unsigned current = ~0u;
  auto use = [&](unsigned tex) {
    if (tex != current) {
      flush(current, draws);
      current = tex;
    }
  };
  for (std::size_t i = first_; i < items.size(); ++i) {
    const UiDrawItem& item = items[i];
    const Rect& r = item.rect;
    if (!shown(item)) continue;
    if (item.image) {
      const float fill = std::clamp(item.fill, 0.0f, 1.0f);
      if (fill <= 0) continue;
      const Sprite& sp = item.image->sprite;
      if (sp.empty()) {
        use(0);
        quad(vertices_, r.x, r.y, r.w * fill, r.h, 0, 1, 1, 0, item.color);
        continue;
      }
      // The region in picture pixels (top-left origin) to GL fractions (bottom-left origin).
      const Picture& pic = *sp.picture;
      const float pw = static_cast<float>(pic.width), ph = static_cast<float>(pic.height);
      const int rx = sp.regionX(), ry = sp.regionY(), rw = sp.regionW(), rh = sp.regionH();
      const float u0 = static_cast<float>(rx) / pw, u1 = static_cast<float>(rx + rw) / pw;
      const float v0 = 1 - static_cast<float>(ry) / ph, v1 = 1 - static_cast<float>(ry + rh) / ph;
      const QuadFrame frame{r.x, r.y, r.w * fill, r.h, u0, v0, u0 + (u1 - u0) * fill, v1};
      // Where the picture is clear, blending it leaves the pixels as they were: a large clear middle
      // (a frame's inside) is left out. It is kept clear of the texels that filtering reads around a
      // drawn pixel, up to the mipmap a shrunk picture is read from; a picture's own edges are
      // clamped, so a clear part that reaches them needs no such border there.
      TexelRect hole = r.w * r.h * fill >= kSmallestHole ? clearRectOf(sp.picture) : TexelRect{};
      const unsigned tex = textureOf(sp.picture, true);
      use(tex);
      if (!hole.empty()) {
        const float texelsPerPixel = std::max({static_cast<float>(rw) / r.w, static_cast<float>(rh) / r.h, 1.0f});
        const int border = static_cast<int>(std::ceil(2.5f * texelsPerPixel)) + 1;
        int x0 = std::max(hole.x, rx), y0 = std::max(hole.y, ry);
        int x1 = std::min(hole.x + hole.w, rx + rw), y1 = std::min(hole.y + hole.h, ry + rh);
        if (x0 > 0) x0 += border;
        if (y0 > 0) y0 += border;
        if (x1 < pic.width) x1 -= border;
        if (y1 < pic.height) y1 -= border;
        // In fractions of the drawn part: the fill cuts the region from the right.
        const float fx0 = static_cast<float>(x0 - rx) / static_cast<float>(rw) / fill;
        const float fx1 = std::min(static_cast<float>(x1 - rx) / static_cast<float>(rw) / fill, 1.0f);
        const float fy0 = static_cast<float>(y0 - ry) / static_cast<float>(rh);
        const float fy1 = static_cast<float>(y1 - ry) / static_cast<float>(rh);
        if (fx1 > fx0 && fy1 > fy0 && (fx1 - fx0) * (fy1 - fy0) * r.w * fill * r.h >= kSmallestHole) {
          frame.part(vertices_, 0, 0, 1, fy0, item.color);
          frame.part(vertices_, 0, fy1, 1, 1, item.color);
          frame.part(vertices_, 0, fy0, fx0, fy1, item.color);
          frame.part(vertices_, fx1, fy0, 1, fy1, item.color);
          continue;
        }
      }
      frame.part(vertices_, 0, 0, 1, 1, item.color);
    } else if (item.text && !item.text->text.empty()) {
      const auto glyphs = laidOut ? std::move(layouts[i])
                                  : glyphs_.layout(item.text->text, item.text->fontSize * item.pixelsPerUnit,
                                                   Vec4(r.x, r.y, r.w, r.h), item.text->alignment);
      if (glyphs.empty()) continue;
      use(atlasTexture());
      for (const PlacedGlyph& g : glyphs) quad(vertices_, g.x, g.y, g.w, g.h, g.u0, g.v0, g.u1, g.v1, item.color);
    }
  }
  flush(current, draws);
  glDisable(GL_BLEND);
  items_ = nullptr;
  return draws;
}

}  // namespace hf
