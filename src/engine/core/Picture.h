#pragma once
// A picture in memory, rows top to bottom: 8-bit RGBA pixels, or one byte of alpha a pixel for
// white shapes of varying coverage (text glyphs). Decoded downloads, generated textures and
// screenshots all use it; the renderer uploads it, sprites cut regions of it.
#include <cstdint>
#include <functional>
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
  // width * height * channels() bytes; empty while a picture that can be painted (see `repaint`)
  // is not yet painted or only on the GPU. The pixels are the picture's own either way, hence mutable.
  mutable std::vector<std::uint8_t> rgba;
  // Bumped by whoever changes the pixels, so that the renderer knows to upload them again.
  std::uint64_t revision = 0;
  // Paints the pixels (a generated picture, not a decoded one), the same each time. With it, the
  // pixels are painted when first needed, the renderer lets them go once the GPU holds them and has
  // them painted again when it needs them (another window, a colour average).
  std::function<void(Picture&)> repaint;

  // The pixels are in memory.
  bool hasPixels() const { return !empty() && rgba.size() >= byteSize(); }
  // Has missing pixels painted; false when there are none and none can be made. Readers of a
  // picture that may be painted call it first.
  bool ensurePixels() const {
    if (hasPixels() || empty() || !repaint) return hasPixels();
    auto& self = const_cast<Picture&>(*this);
    self.rgba.assign(byteSize(), 0);
    repaint(self);
    return hasPixels();
  }
  // Lets the pixels go when they can be painted again; true when they went.
  bool releasePixels() const {
    if (!repaint) return false;
    std::vector<std::uint8_t>().swap(rgba);
    return true;
  }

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
