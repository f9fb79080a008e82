#pragma once
// A picture in memory, rows top to bottom: 8-bit RGBA pixels, or one byte of alpha a pixel for
// white shapes of varying coverage (text glyphs). Decoded downloads, generated textures and
// screenshots all use it; the renderer uploads it, sprites cut regions of it.
#include <cstdint>
#include <memory>
#include <vector>

namespace hf {

enum class PixelFormat : std::uint8_t {
  Rgba8,   // red, green, blue, alpha
  Alpha8,  // alpha only, the colour white: a quarter of the memory, here and on the GPU
};

struct Picture {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Rgba8;
  std::vector<std::uint8_t> rgba;  // width * height * channels() bytes
  // Bumped by whoever changes the pixels, so that the renderer knows to upload them again.
  std::uint64_t revision = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  int channels() const { return format == PixelFormat::Alpha8 ? 1 : 4; }
  // Bytes the pixels take when the picture is whole.
  std::size_t byteSize() const {
    return empty() ? 0 : static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels());
  }
  std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * channels()]; }
  const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * channels()]; }
  static std::shared_ptr<Picture> make(int w, int h, PixelFormat format = PixelFormat::Rgba8) {
    auto p = std::make_shared<Picture>();
    p->width = w;
    p->height = h;
    p->format = format;
    p->rgba.assign(p->byteSize(), 0);
    return p;
  }
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace hf
