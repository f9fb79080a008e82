#pragma once
// A picture in memory: 8-bit RGBA pixels, rows top to bottom. Decoded downloads, generated textures
// and screenshots all use it; the renderer uploads it, sprites cut regions of it.
#include <cstdint>
#include <memory>
#include <vector>

namespace hf {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  // Bumped by whoever changes the pixels, so that the renderer knows to upload them again.
  std::uint64_t revision = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  static std::shared_ptr<Picture> make(int w, int h) {
    auto p = std::make_shared<Picture>();
    p->width = w;
    p->height = h;
    p->rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    return p;
  }
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace hf
