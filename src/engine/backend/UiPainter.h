#pragma once
// Draws the interface's draw list on top of the scene: images (colour, sprite, fill amount) and
// texts, in canvas pixels, with as few draws as the texture changes allow.
#include "engine/backend/GlyphAtlas.h"
#include "engine/core/Picture.h"

#include <functional>
#include <memory>
#include <vector>

namespace hf {

class World;

class UiPainter {
 public:
  // Gives the GL texture of a picture (uploaded on demand), with linear filtering or nearest.
  using TextureOf = std::function<unsigned(const std::shared_ptr<const Picture>&, bool smooth)>;

  UiPainter();
  ~UiPainter();
  bool ready() const { return program_ != 0; }
  // Draws into the bound framebuffer of width x height pixels; returns the number of draws.
  int paint(World& world, int width, int height, const TextureOf& textureOf);
  GlyphAtlas& glyphs() { return glyphs_; }

 private:
  void flush(unsigned texture, int& draws);
  // The glyph atlas's texture, given the rows that changed since the last call. Its rows are the
  // atlas picture's in their order (top row first), so glyphs are read at their atlas fractions.
  unsigned atlasTexture();
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
  int screenLoc_ = -1, texLoc_ = -1;
  GlyphAtlas glyphs_;
  std::vector<float> vertices_;
  std::shared_ptr<Picture> white_;
};

}  // namespace hf
