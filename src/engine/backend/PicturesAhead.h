#pragma once
// The CPU side of the pictures a frame sends to the GPU: a texture's levels in GL's row order (with
// the smaller levels of a mipmapped one), and what the interface learns of a picture before drawing
// it (the clear middle it leaves out, whether it is wholly opaque and so hides what lies beneath).
// A windowed run makes them for its first frame's interface beside the window's opening, on the
// thread that prepares the world, and the renderer takes them over instead of making them inside
// that frame.
#include "engine/backend/GlyphAtlas.h"
#include "engine/backend/UiPainter.h"
#include "engine/core/Picture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace hf {

class World;

// A texture's levels as GL takes them: level 0 with its rows bottom first, then, when mipmapped
// (four-channel pictures only), each smaller level, the average of 2x2 texels of the one above,
// down to 1x1.
using TextureLevels = std::vector<std::vector<std::uint8_t>>;
TextureLevels textureLevels(const Picture& p, bool mipmapped);
// The size of level `level` of a w x h texture.
inline int levelSize(int size, int level) { return std::max(size >> level, 1); }

// What was made ahead for one picture: usable while it is that picture at that revision.
struct PictureAhead {
  PictureCoverage coverage;  // also says which picture, at which revision
  bool mipmapped = false;
  TextureLevels levels;  // empty once taken
};

struct FirstFrameAhead {
  // The pictures of the interface's enabled images, by address.
  std::unordered_map<const Picture*, PictureAhead> pictures;
  // The interface's glyph atlas, its font loaded.
  std::unique_ptr<GlyphAtlas> glyphs;

  // Paints what the interface of `world` shows (the sprites of its enabled images) and makes their
  // texture levels, clear middles and whether they are wholly opaque, and the glyph atlas. Needs no GL context.
  static std::unique_ptr<FirstFrameAhead> make(World& world);
  // The levels made for `p` as it is now, taken (empty when there are none that fit).
  TextureLevels takeLevels(const std::shared_ptr<const Picture>& p, bool mipmapped);
};

}  // namespace hf
