#include "engine/backend/PicturesAhead.h"

#include "engine/core/World.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cstring>

namespace hf {

TextureLevels textureLevels(const Picture& p, bool mipmapped) {
  TextureLevels levels;
  if (p.empty() || !p.hasPixels()) return levels;
  // Pictures are stored top row first; GL wants the bottom row first so that v = 0 is the bottom.
  std::vector<std::uint8_t>& flipped = levels.emplace_back(p.byteSize());
  const std::size_t row = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.channels());
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&flipped[static_cast<std::size_t>(y) * row], &p.rgba[static_cast<std::size_t>(p.height - 1 - y) * row], row);
  if (!mipmapped || p.format != PixelFormat::Rgba8) return levels;
  // Made here rather than by glGenerateMipmap, which a software rasteriser runs through a blit
  // pipeline that costs tens of milliseconds the first time (the first frame of a screen).
  int w = p.width, h = p.height;
  while (w > 1 || h > 1) {
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    std::vector<std::uint8_t> next(static_cast<std::size_t>(nw) * nh * 4);
    const std::vector<std::uint8_t>& level = levels.back();
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        auto at = [&](int xx, int yy) { return &level[(static_cast<std::size_t>(yy) * w + xx) * 4]; };
        const std::uint8_t *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1), *d = at(x1, y1);
        std::uint8_t* o = &next[(static_cast<std::size_t>(y) * nw + x) * 4];
        for (int k = 0; k < 4; ++k) o[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    levels.push_back(std::move(next));
    w = nw;
    h = nh;
  }
  return levels;
}

std::unique_ptr<FirstFrameAhead> FirstFrameAhead::make(World& world) {
  auto ahead = std::make_unique<FirstFrameAhead>();
  for (Image* image : world.findObjectsOfType<Image>()) {
    if (!image->enabled() || image->sprite.empty()) continue;
    const PictureRef& pic = image->sprite.picture;
    if (ahead->pictures.count(pic.get()) || !pic->ensurePixels()) continue;
    // The interface draws its pictures smooth (see UiPainter::paint).
    PictureAhead& a = ahead->pictures[pic.get()];
    a.coverage = PictureCoverage::of(pic);
    a.mipmapped = pic->format == PixelFormat::Rgba8;
    a.levels = textureLevels(*pic, a.mipmapped);
  }
  ahead->glyphs = std::make_unique<GlyphAtlas>();
  return ahead;
}

TextureLevels FirstFrameAhead::takeLevels(const std::shared_ptr<const Picture>& p, bool mipmapped) {
  auto it = pictures.find(p.get());
  if (it == pictures.end() || !it->second.coverage.fits(p) || it->second.mipmapped != mipmapped) return {};
  return std::move(it->second.levels);
}

}  // namespace hf
