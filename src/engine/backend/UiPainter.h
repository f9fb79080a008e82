#pragma once
// Draws the interface's draw list on top of the scene: images (colour, sprite, fill amount) and
// texts, in canvas pixels, with as few draws as the texture changes allow.
#include "engine/backend/GlyphAtlas.h"
#include "engine/core/Math.h"
#include "engine/core/Picture.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace hf {

class World;
struct FirstFrameAhead;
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
// True when every texel of a picture is fully opaque: drawing it hides what lies beneath.
bool wholeOpaque(const Picture& p);

// What drawing a picture can leave as it was: its clear rectangle, and whether it has no translucent
// texel at all; good while it is that picture at that revision.
struct PictureCoverage {
  std::weak_ptr<const Picture> picture;
  std::uint64_t revision = 0;
  TexelRect clear;
  bool opaque = false;
  // Of a picture whose pixels are in memory (nothing clear, not opaque when they are not).
  static PictureCoverage of(const std::shared_ptr<const Picture>& p);
  bool fits(const std::shared_ptr<const Picture>& p) const {
    return p && p->revision == revision && picture.lock() == p;
  }
};

class UiPainter {
 public:
  // Gives the GL texture of a picture (uploaded on demand), with linear filtering or nearest.
  using TextureOf = std::function<unsigned(const std::shared_ptr<const Picture>&, bool smooth)>;

  UiPainter();
  ~UiPainter();
  bool ready() const { return program_ != 0; }
  // Lays the frame's interface out for a screen of width x height pixels. True when an opaque plain
  // colour or a wholly opaque picture covers the whole screen (a loading screen, a backdrop shown
  // until the scene is drawn): nothing under it, the 3D scene included, can be seen, and paint
  // starts from there.
  bool prepare(World& world, int width, int height);
  // Draws what prepare laid out into the bound framebuffer of the same size; returns the number of
  // draws.
  int paint(const TextureOf& textureOf);
  // The atlas of the interface's glyphs (made on first need, when none was given).
  GlyphAtlas& glyphs();
  // Takes over what was made for the first frame beside the window: the glyph atlas (unless it has
  // one already) and the clear middles of the interface's pictures.
  void adopt(FirstFrameAhead& ahead);
  // The pictures searched for a clear middle or a whole cover since the last prepare (those not known).
  int picturesSearched() const { return picturesSearched_; }
  // The interface's shader programs built so far: one for the first frame, two from the second on.
  int programsBuilt() const { return (program_ != 0) + (plainProgram_ != 0); }

 private:
  // The vertices since the last batch, drawn with one texture (0: a plain colour, drawn by a
  // program that reads no texture, or in the first frame as a white texel; see paint). `source` and
  // `revision` tell a texture's content apart.
  struct Batch {
    unsigned texture = 0;
    const void* source = nullptr;
    std::uint64_t revision = 0;
    int first = 0, count = 0;  // vertices
    bool operator==(const Batch&) const = default;
  };
  void endBatch(unsigned texture, const void* source, std::uint64_t revision);
  // Draws the frame's batches into the bound framebuffer; `premultiplied` for the interface's own
  // picture (see paint). Returns the number of draws.
  int drawBatches(bool premultiplied);
  // Where this frame's vertices differ from the last frame's, in screen pixels (x0, y0, x1, y1);
  // the whole screen when the batches changed.
  Vec4 changedArea() const;
  // Keeps the interface in a picture of its own when its layers overlap a lot (a pop-up's shade,
  // card and rim over the menu): it is drawn again only where it changed, and laid over the frame
  // in one pass. False when drawing it straight is cheaper.
  bool paintThroughCache(int& draws);
  void compositeCache(const Vec4& area);
  void dropCache();
  // The glyph atlas's texture, given the rows that changed since the last call. Its rows are the
  // atlas picture's in their order (top row first), so glyphs are read at their atlas fractions.
  unsigned atlasTexture();
  // A picture's coverage, found once for each of its revisions.
  const PictureCoverage& coverageOf(const std::shared_ptr<const Picture>& p);
  unsigned program_ = 0, plainProgram_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0, white_ = 0;
  bool plainTried_ = false, paintedOnce_ = false;
  int screenLoc_ = -1, texLoc_ = -1, plainScreenLoc_ = -1, premultiplyLoc_ = -1, plainPremultiplyLoc_ = -1;
  std::uint64_t atlasRevision_ = 0;  // bumped each time glyphs are sent
  std::unique_ptr<GlyphAtlas> glyphs_;
  int picturesSearched_ = 0;
  std::vector<float> vertices_, lastVertices_;
  std::vector<Batch> batches_, lastBatches_;
  // The pictures of this frame's and the last frame's batches, held so that no other picture can
  // take one's place in memory (and so pass for it) between two frames.
  std::vector<PictureRef> held_, lastHeld_;
  unsigned cacheFbo_ = 0, cacheTexture_ = 0;
  int cacheW_ = 0, cacheH_ = 0;
  bool cacheValid_ = false;
  int straightFrames_ = 0;  // drawn straight since the picture was last used
  const std::vector<UiDrawItem>* items_ = nullptr;  // the prepared frame's, and where drawing starts
  std::size_t first_ = 0;
  int width_ = 0, height_ = 0;
  std::unordered_map<const Picture*, PictureCoverage> coverage_;
  std::size_t clearPruneAt_ = 64;
};

}  // namespace hf
