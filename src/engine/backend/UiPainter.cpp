#include <epoxy/gl.h>

#include "engine/backend/UiPainter.h"

#include "engine/backend/GlShaders.h"
#include "engine/backend/PicturesAhead.h"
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

// Frames drawn straight before the interface's own picture is let go.
constexpr int kKeepUnusedCache = 180;

// Below this many screen pixels a clear middle is not worth the extra triangles.
constexpr float kSmallestHole = 64.0f * 64.0f;

bool offScreen(const Rect& r, int width, int height, float margin) {
  return r.x > static_cast<float>(width) + margin || r.y > static_cast<float>(height) + margin ||
         r.x + r.w < -margin || r.y + r.h < -margin;
}

// A square texture of one byte a texel (coverage), read as white with that alpha, left bound.
GLuint coverageTexture(int size, const std::uint8_t* texels) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return id;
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

bool wholeOpaque(const Picture& p) {
  if (p.empty() || !p.hasPixels()) return false;
  const std::size_t step = static_cast<std::size_t>(p.channels());
  const std::size_t alpha = p.format == PixelFormat::Alpha8 ? 0 : 3;
  for (std::size_t i = alpha; i < p.byteSize(); i += step)
    if (p.rgba[i] != 255) return false;
  return true;
}

PictureCoverage PictureCoverage::of(const std::shared_ptr<const Picture>& p) {
  PictureCoverage c{p, p->revision, {}, false};
  if (p->hasPixels()) {
    c.clear = largestClearRect(*p);
    c.opaque = wholeOpaque(*p);
  }
  return c;
}

UiPainter::UiPainter() {
  const std::string head = "#version 330 core\n";
  program_ = gl::buildProgram("interface", head + gl::kUiVertex, head + gl::kUiFragment);
  if (!program_) return;
  screenLoc_ = glGetUniformLocation(program_, "uScreen");
  texLoc_ = glGetUniformLocation(program_, "uTex");
  premultiplyLoc_ = glGetUniformLocation(program_, "uPremultiply");
  // Plain colours of the first frame: one full texel, in the glyph atlas's format and sampling, so
  // that the driver reuses the code it makes for texts (see paint).
  const std::uint8_t full = 255;
  white_ = coverageTexture(1, &full);
  glBindTexture(GL_TEXTURE_2D, 0);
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
  dropCache();
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (white_) glDeleteTextures(1, &white_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  if (plainProgram_) glDeleteProgram(plainProgram_);
}

unsigned UiPainter::atlasTexture() {
  constexpr int size = GlyphAtlas::kAtlasSize;
  if (!atlas_) {
    // Made empty: only the rows that hold glyphs are ever read, and only those are sent.
    atlas_ = coverageTexture(size, nullptr);
  }
  const auto [first, end] = glyphs().takeChangedRows();
  if (first < end) {
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size, end - first, GL_RED, GL_UNSIGNED_BYTE,
                    glyphs_->picture()->pixel(0, first));
    ++atlasRevision_;
  }
  return atlas_;
}

GlyphAtlas& UiPainter::glyphs() {
  if (!glyphs_) glyphs_ = std::make_unique<GlyphAtlas>();
  return *glyphs_;
}

void UiPainter::adopt(FirstFrameAhead& ahead) {
  if (!glyphs_ && ahead.glyphs) glyphs_ = std::move(ahead.glyphs);
  for (const auto& [key, a] : ahead.pictures)
    if (!a.coverage.picture.expired()) coverage_[key] = a.coverage;
}

const PictureCoverage& UiPainter::coverageOf(const std::shared_ptr<const Picture>& p) {
  if (auto it = coverage_.find(p.get()); it != coverage_.end() && it->second.fits(p)) return it->second;
  ++picturesSearched_;
  if (coverage_.size() >= clearPruneAt_) {
    std::erase_if(coverage_, [](const auto& e) { return e.second.picture.expired(); });
    clearPruneAt_ = std::max<std::size_t>(64, coverage_.size() * 2);
  }
  // A picture whose pixels live on the GPU alone is painted for the look and let go again.
  const bool had = p->hasPixels();
  p->ensurePixels();
  PictureCoverage c = PictureCoverage::of(p);
  if (!had) p->releasePixels();
  return coverage_[p.get()] = std::move(c);
}

void UiPainter::endBatch(unsigned texture, const void* source, std::uint64_t revision) {
  const int end = static_cast<int>(vertices_.size() / kFloatsPerVertex);
  const int first = batches_.empty() ? 0 : batches_.back().first + batches_.back().count;
  if (end > first) batches_.push_back(Batch{texture, source, revision, first, end - first});
}

int UiPainter::drawBatches(bool premultiplied) {
  if (batches_.empty()) return 0;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STREAM_DRAW);
  const float k = premultiplied ? 1.0f : 0.0f;
  if (plainProgram_) {
    glUseProgram(plainProgram_);
    glUniform1f(plainPremultiplyLoc_, k);
  }
  glUseProgram(program_);
  glUniform1f(premultiplyLoc_, k);
  // Without the plain program (the first frame), a plain colour is the textured program reading
  // the white texel: the same colour, times one.
  unsigned bound = ~0u, using_ = program_;
  for (const Batch& b : batches_) {
    if (b.texture != bound) {
      const unsigned program = b.texture == 0 && plainProgram_ ? plainProgram_ : program_;
      if (program != using_) glUseProgram(program);
      using_ = program;
      if (program == program_) glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : white_);
      bound = b.texture;
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
  }
  return static_cast<int>(batches_.size());
}

Vec4 UiPainter::changedArea() const {
  const Vec4 all(0, 0, static_cast<float>(width_), static_cast<float>(height_));
  if (batches_ != lastBatches_ || vertices_.size() != lastVertices_.size()) return all;
  // Quad by quad (six vertices), the bounds of each that moved or changed, where it was and is.
  constexpr std::size_t quadFloats = 6 * kFloatsPerVertex;
  Vec4 area(1e9f, 1e9f, -1e9f, -1e9f);
  auto grow = [&](const float* q) {
    for (int v = 0; v < 6; ++v) {
      area.x = std::min(area.x, q[v * kFloatsPerVertex]);
      area.y = std::min(area.y, q[v * kFloatsPerVertex + 1]);
      area.z = std::max(area.z, q[v * kFloatsPerVertex]);
      area.w = std::max(area.w, q[v * kFloatsPerVertex + 1]);
    }
  };
  for (std::size_t i = 0; i + quadFloats <= vertices_.size(); i += quadFloats)
    if (!std::equal(vertices_.begin() + static_cast<std::ptrdiff_t>(i),
                    vertices_.begin() + static_cast<std::ptrdiff_t>(i + quadFloats),
                    lastVertices_.begin() + static_cast<std::ptrdiff_t>(i))) {
      grow(&vertices_[i]);
      grow(&lastVertices_[i]);
    }
  return area;
}

void UiPainter::dropCache() {
  if (cacheFbo_) glDeleteFramebuffers(1, &cacheFbo_);
  if (cacheTexture_) glDeleteTextures(1, &cacheTexture_);
  cacheFbo_ = cacheTexture_ = 0;
  cacheW_ = cacheH_ = 0;
  cacheValid_ = false;
}

bool UiPainter::paintThroughCache(int& draws) {
  // The pixels the layers cover, counted once for each layer, against those of their bounds: a
  // picture of its own costs one more textured pass over the bounds, worth it where the layers
  // overlap (a pop-up's shade, card and rim over the menu), and then only while a frame changes
  // little of it. On a software rasteriser a texel read costs about 1.6 times a plain colour's
  // pixel, a filtered picture's about 2.4 times.
  constexpr double kTexel = 1.6, kFiltered = 2.4;
  double cost = 0;
  Vec4 bounds(1e9f, 1e9f, -1e9f, -1e9f);
  for (const Batch& b : batches_)
    for (int v = b.first; v + 6 <= b.first + b.count; v += 6) {
      const float* q = &vertices_[static_cast<std::size_t>(v) * kFloatsPerVertex];
      // Corners 0 and 2 of a quad are opposite (see corners()).
      const float x0 = std::max(std::min(q[0], q[2 * kFloatsPerVertex]), 0.0f);
      const float y0 = std::max(std::min(q[1], q[2 * kFloatsPerVertex + 1]), 0.0f);
      const float x1 = std::min(std::max(q[0], q[2 * kFloatsPerVertex]), static_cast<float>(width_));
      const float y1 = std::min(std::max(q[1], q[2 * kFloatsPerVertex + 1]), static_cast<float>(height_));
      if (x1 <= x0 || y1 <= y0) continue;
      cost += static_cast<double>(x1 - x0) * (y1 - y0) * (b.texture == 0 ? 1.0 : b.source == glyphs_.get() ? kTexel : kFiltered);
      bounds = Vec4(std::min(bounds.x, x0), std::min(bounds.y, y0), std::max(bounds.z, x1), std::max(bounds.w, y1));
    }
  const double boundsArea = bounds.z > bounds.x && bounds.w > bounds.y
                                ? static_cast<double>(bounds.z - bounds.x) * (bounds.w - bounds.y)
                                : 0;
  if (boundsArea <= 0 || cost < 1.25 * kTexel * boundsArea) return false;
  // What differs from the last frame: a frame that redraws most of it (a panel sliding in) pays
  // the extra pass for nothing, and is drawn straight.
  Vec4 changed = changedArea();
  const double changedPixels =
      changed.z > changed.x && changed.w > changed.y ? static_cast<double>(changed.z - changed.x) * (changed.w - changed.y) : 0;
  const bool have = cacheValid_ && cacheW_ == width_ && cacheH_ == height_;
  if (changedPixels > 0.5 * boundsArea) return false;
  if (!have) changed = Vec4(0, 0, static_cast<float>(width_), static_cast<float>(height_));

  GLint frame = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &frame);
  if (!cacheFbo_ || cacheW_ != width_ || cacheH_ != height_) {
    dropCache();
    glGenTextures(1, &cacheTexture_);
    glBindTexture(GL_TEXTURE_2D, cacheTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &cacheFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cacheTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
    if (!complete) {
      dropCache();
      return false;
    }
    cacheW_ = width_;
    cacheH_ = height_;
    changed = Vec4(0, 0, static_cast<float>(width_), static_cast<float>(height_));
  }
  if (changed.z > changed.x && changed.w > changed.y) {
    // What changed is cleared and drawn again, a pixel wider for the filtering at its edges. The
    // layers go in as colour times alpha: the picture then holds what they add and how much of
    // the frame they leave, so that laying it over the frame gives what drawing them there gives.
    const int x0 = std::max(static_cast<int>(std::floor(changed.x)) - 1, 0);
    const int y0 = std::max(static_cast<int>(std::floor(changed.y)) - 1, 0);
    const int x1 = std::min(static_cast<int>(std::ceil(changed.z)) + 1, width_);
    const int y1 = std::min(static_cast<int>(std::ceil(changed.w)) + 1, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, height_ - y1, x1 - x0, y1 - y0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draws += drawBatches(true);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
  }
  cacheValid_ = true;
  compositeCache(bounds);
  ++draws;
  return true;
}

void UiPainter::compositeCache(const Vec4& area) {
  // The picture's pixels one for one over the layers' bounds.
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  const float x0 = std::floor(area.x), y0 = std::floor(area.y), x1 = std::ceil(area.z), y1 = std::ceil(area.w);
  std::vector<float> v;
  corners(v, x0, y0, x1, y1, x0 / w, 1 - y0 / h, x1 / w, 1 - y1 / h, Vec4(1));
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  glUseProgram(program_);
  glUniform1f(premultiplyLoc_, 0);
  glBindTexture(GL_TEXTURE_2D, cacheTexture_);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

bool UiPainter::prepare(World& world, int width, int height) {
  items_ = nullptr;
  first_ = 0;
  width_ = width;
  height_ = height;
  picturesSearched_ = 0;
  if (!ready()) return false;
  Ui& ui = Ui::of(world);
  ui.setScreenSize(Vec2(static_cast<float>(width), static_cast<float>(height)));
  items_ = &ui.drawList();
  const auto& items = *items_;
  for (std::size_t i = items.size(); i-- > 0;) {
    const UiDrawItem& item = items[i];
    const Rect& r = item.rect;
    if (item.image && item.color.a >= 1 && item.fill >= 1 && r.x <= 0 && r.y <= 0 &&
        r.x + r.w >= static_cast<float>(width) && r.y + r.h >= static_cast<float>(height)) {
      const Sprite& sp = item.image->sprite;
      if (sp.empty() || coverageOf(sp.picture).opaque) {
        first_ = i;
        return true;
      }
    }
  }
  return false;
}

int UiPainter::paint(const TextureOf& textureOf) {
  if (!ready() || !items_ || items_->empty()) return 0;
  const auto& items = *items_;
  const int width = width_, height = height_;

  // The program for plain colours is built once the first frame is on screen: the driver makes
  // code for each program and for each set of values its fragments read, and the first frame
  // shows sooner without. Until then plain colours are drawn as a white texel.
  if (paintedOnce_ && !plainTried_) {
    plainTried_ = true;
    const std::string head = "#version 330 core\n";
    plainProgram_ = gl::buildProgram("interface colour", head + gl::kUiVertex, head + gl::kUiPlainFragment);
    if (plainProgram_) {
      plainScreenLoc_ = glGetUniformLocation(plainProgram_, "uScreen");
      plainPremultiplyLoc_ = glGetUniformLocation(plainProgram_, "uPremultiply");
    }
  }
  paintedOnce_ = true;
  glyphs();  // the atlas, made now if none was given
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  if (plainProgram_) {
    glUseProgram(plainProgram_);
    glUniform2f(plainScreenLoc_, screen.x, screen.y);
  }
  glUseProgram(program_);
  glUniform2f(screenLoc_, screen.x, screen.y);
  glUniform1i(texLoc_, 0);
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
  const int resetsBefore = glyphs().resets();
  for (std::size_t i = first_; i < items.size(); ++i) {
    const UiDrawItem& item = items[i];
    if (item.text && !item.text->text.empty() && shown(item))
      layouts[i] = glyphs_->layout(item.text->text, item.text->fontSize * item.pixelsPerUnit,
                                  Vec4(item.rect.x, item.rect.y, item.rect.w, item.rect.h), item.text->alignment);
  }
  // A full atlas started again during the pass: the earlier layouts may point at cleared glyphs.
  const bool laidOut = glyphs().resets() == resetsBefore;

  vertices_.clear();
  batches_.clear();
  unsigned current = ~0u;
  const void* source = nullptr;
  std::uint64_t revision = 0;
  auto use = [&](unsigned tex, const void* src, std::uint64_t rev) {
    if (tex != current || src != source || rev != revision) {
      endBatch(current, source, revision);
      current = tex;
      source = src;
      revision = rev;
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
        use(0, nullptr, 0);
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
      TexelRect hole = r.w * r.h * fill >= kSmallestHole ? coverageOf(sp.picture).clear : TexelRect{};
      const unsigned tex = textureOf(sp.picture, true);
      use(tex, &pic, pic.revision);
      held_.push_back(sp.picture);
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
                                  : glyphs_->layout(item.text->text, item.text->fontSize * item.pixelsPerUnit,
                                                   Vec4(r.x, r.y, r.w, r.h), item.text->alignment);
      if (glyphs.empty()) continue;
      const unsigned atlas = atlasTexture();
      use(atlas, glyphs_.get(), atlasRevision_);
      for (const PlacedGlyph& g : glyphs) quad(vertices_, g.x, g.y, g.w, g.h, g.u0, g.v0, g.u1, g.v1, item.color);
    }
  }
  endBatch(current, source, revision);
  int draws = 0;
  if (paintThroughCache(draws)) {
    straightFrames_ = 0;
  } else {
    cacheValid_ = false;
    // A picture not needed for a few seconds (a level's light interface) gives its memory back.
    if (cacheFbo_ && ++straightFrames_ > kKeepUnusedCache) dropCache();
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draws += drawBatches(false);
  }
  std::swap(vertices_, lastVertices_);
  std::swap(batches_, lastBatches_);
  std::swap(held_, lastHeld_);
  held_.clear();
  glDisable(GL_BLEND);
  items_ = nullptr;
  return draws;
}

}  // namespace hf
