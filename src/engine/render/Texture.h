#pragma once
// A 2D texture: a picture plus how it is sampled. Shared by materials, terrain layers and sprites.
#include "engine/core/Picture.h"

#include <memory>
#include <string>

namespace hf {

class Texture {
 public:
  Texture() = default;
  Texture(std::string n, std::shared_ptr<Picture> p) : name(std::move(n)), picture(std::move(p)) {}

  std::string name;
  std::shared_ptr<Picture> picture;
  bool repeat = true;   // tile outside 0..1 (false: clamp to the edge)
  bool smooth = true;   // linear filtering with mipmaps (false: nearest pixel)

  int width() const { return picture ? picture->width : 0; }
  int height() const { return picture ? picture->height : 0; }

  // A texture of one colour (0..1 RGBA).
  static std::shared_ptr<Texture> solid(std::string name, float r, float g, float b, float a = 1, int size = 4);
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace hf
