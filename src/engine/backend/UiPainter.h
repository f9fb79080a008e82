#pragma once
// Draws the interface's draw list on top of the scene: images (colour, sprite, fill amount) and
// texts, in canvas pixels, with as few draws as the texture changes allow.
#include "engine/backend/GlyphAtlas.h"
#include "engine/core/Picture.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace hf {

class World;
struct UiDrawItem;

// A rectangle of texels, top-left origin.
struct TexelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  long long area() const { return static_cast<long long>(w) * h; }
  bool operator==(const TexelRect&) const = default;
};

// The largest rectangle of a picture whose texels are all fully transparent (empty when there is
// none): the inside of a frame, the clear end of a fade. Drawing a picture there changes nothing.
TexelRect largestClearRect(const Picture& p);

class UiPainter {
 public:
  // Gives the GL texture of a picture (uploaded on demand), with linear filtering or nearest.
  using TextureOf = std::function<unsigned(const std::shared_ptr<const Picture>&, bool smooth)>;

  UiPainter();
  ~UiPainter();
  bool ready() const { return program_ != 0 && plainProgram_ != 0; }
  // Lays the frame's interface out for a screen of width x height pixels. True when an opaque plain
  // colour covers the whole screen (a loading screen): nothing under it, the 3D scene included,
  // can be seen, and paint starts from there.
  bool prepare(World& world, int width, int height);
  // Draws what prepare laid out into the bound framebuffer of the same size; returns the number of
  // draws.
  int paint(const TextureOf& textureOf);
  GlyphAtlas& glyphs() { return glyphs_; }

 private:
  // Texture 0 is a plain colour, drawn by a program that reads no texture.
  void flush(unsigned texture, int& draws);
  // The glyph atlas's texture, given the rows that changed since the last call. Its rows are the
  // atlas picture's in their order (top row first), so glyphs are read at their atlas fractions.
  unsigned atlasTexture();
  // The clear rectangle of a picture, found once for each of its revisions.
  TexelRect clearRectOf(const std::shared_ptr<const Picture>& p);
  unsigned program_ = 0, plainProgram_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
  int screenLoc_ = -1, texLoc_ = -1, plainScreenLoc_ = -1;
  unsigned bound_ = ~0u;  // the program and texture of the last draw in this paint
  GlyphAtlas glyphs_;
  std::vector<float> vertices_;
  const std::vector<UiDrawItem>* items_ = nullptr;  // the prepared frame's, and where drawing starts
  std::size_t first_ = 0;
  int width_ = 0, height_ = 0;
  struct Clear {
    std::weak_ptr<const Picture> picture;
    std::uint64_t revision = 0;
    TexelRect rect;
  };
  std::unordered_map<const Picture*, Clear> clear_;
  std::size_t clearPruneAt_ = 64;
};

}  // namespace hf
