/*
 * Fills a square picture with one colour and wraps it in a texture, turning each 0..1 channel into
 * a byte.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace hf {

std::shared_ptr<Texture> Texture::solid(std::string name, float r, float g, float b, float a, int size) {
  auto pic = Picture::make(size, size);
  // Rounds to the nearest byte after clamping: 0.5 becomes 128, 1.2 becomes 255.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      auto* p = pic->pixel(x, y);
      p[0] = byte(r);
      p[1] = byte(g);
      p[2] = byte(b);
      p[3] = byte(a);
    }
  return std::make_shared<Texture>(std::move(name), std::move(pic));
}

}  // namespace hf
