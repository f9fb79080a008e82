#pragma once
// The ground and road textures of the levels, generated from seeded noise (256 px, tileable) when
// first drawn (Picture::ensurePixels). Each has a plain and a snow variant where the levels use one.
#include "engine/render/Texture.h"

namespace hf {

enum class GroundKind { Grass, Snow, Rock, Road, RoadSide, Asphalt, Dirt };

class ProceduralTextures {
 public:
  // The same kind and variant always gives the same pixels (the same texture, made once).
  static TextureRef make(GroundKind kind, bool snowy = false, int size = 256);
  static const char* name(GroundKind kind);
};

}  // namespace hf
