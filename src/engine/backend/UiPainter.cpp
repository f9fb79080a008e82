#include <epoxy/gl.h>

#include "engine/backend/UiPainter.h"

#include "engine/backend/GlShaders.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace hf {
namespace {

constexpr int kFloatsPerVertex = 8;  // x, y, u, v, r, g, b, a

// A quad in screen pixels (top-left origin) with atlas fractions u, v in GL order (v = 0 at the bottom).
void quad(std::vector<float>& v, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
          const Vec4& c) {
  const float xs[4] = {x, x + w, x + w, x};
  const float ys[4] = {y, y, y + h, y + h};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
  for (int k : order) v.insert(v.end(), {xs[k], ys[k], us[k], vs[k], c.r, c.g, c.b, c.a});
}

}  // namespace

UiPainter::UiPainter() : white_(Picture::make(1, 1)) {
  white_->rgba = {255, 255, 255, 255};
  const std::string head = "#version 330 core\n";
  program_ = gl::buildProgram("interface", head + gl::kUiVertex, head + gl::kUiFragment);
  if (!program_) return;
  screenLoc_ = glGetUniformLocation(program_, "uScreen");
  texLoc_ = glGetUniformLocation(program_, "uTex");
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

void UiPainter::flush(unsigned texture, int& draws) {
  if (vertices_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex));
  ++draws;
  vertices_.clear();
}

int UiPainter::paint(World& world, int width, int height, const TextureOf& textureOf) {
  if (!program_) return 0;
  Ui& ui = Ui::of(world);
  ui.setScreenSize(Vec2(static_cast<float>(width), static_cast<float>(height)));
  const auto& items = ui.drawList();
  if (items.empty()) return 0;

  glUseProgram(program_);
  glUniform2f(screenLoc_, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(texLoc_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  // Every text is laid out first, so that the frame's new glyphs are all in the atlas before it is
  // uploaded (once, instead of once for each text that added some).
  std::vector<std::vector<PlacedGlyph>> layouts(items.size());
  const int resetsBefore = glyphs_.resets();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const UiDrawItem& item = items[i];
    if (item.text && !item.text->text.empty() && item.color.a > 0 && !item.rect.empty())
      layouts[i] = glyphs_.layout(item.text->text, item.text->fontSize * item.pixelsPerUnit,
                                  Vec4(item.rect.x, item.rect.y, item.rect.w, item.rect.h), item.text->alignment);
  }
  // A full atlas started again during the pass: the earlier layouts may point at cleared glyphs.
  const bool laidOut = glyphs_.resets() == resetsBefore;

  int draws = 0;
  unsigned current = 0;
  auto use = [&](unsigned tex) {
    if (tex != current) {
      flush(current, draws);
      current = tex;
    }
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const UiDrawItem& item = items[i];
    const Rect& r = item.rect;
    if (item.color.a <= 0 || r.empty()) continue;
    if (item.image) {
      const float fill = std::clamp(item.fill, 0.0f, 1.0f);
      if (fill <= 0) continue;
      const Sprite& sp = item.image->sprite;
      float u0 = 0, v0 = 1, u1 = 1, v1 = 0;
      unsigned tex;
      if (sp.empty()) {
        tex = textureOf(white_, false);
      } else {
        tex = textureOf(sp.picture, true);
        // The region in picture pixels (top-left origin) to GL fractions (bottom-left origin).
        const float pw = static_cast<float>(sp.picture->width), ph = static_cast<float>(sp.picture->height);
        u0 = sp.regionX() / pw;
        u1 = (sp.regionX() + sp.regionW()) / pw;
        v0 = 1 - sp.regionY() / ph;
        v1 = 1 - (sp.regionY() + sp.regionH()) / ph;
      }
      use(tex);
      quad(vertices_, r.x, r.y, r.w * fill, r.h, u0, v0, u0 + (u1 - u0) * fill, v1, item.color);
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
  return draws;
}

}  // namespace hf
