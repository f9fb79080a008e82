#pragma once
// Camera-facing squares drawn after the opaque scene: exhaust smoke, rain, splashes. Particle
// systems derive from BillboardSource and list what they show each frame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <vector>

namespace hf {

struct Billboard {
  Vec3 position{0};      // world metres
  float size = 0.2f;     // metres per side
  Vec4 color{1};         // linear colour, alpha 0..1
  float rotation = 0;    // degrees about the view axis
  float stretch = 1;     // height / width, for rain streaks
};

enum class BillboardBlend { Alpha, Additive };

class BillboardSource : public Component {
 public:
  TextureRef texture;  // none: a soft round dot
  BillboardBlend blend = BillboardBlend::Alpha;
  // Appends the squares to draw this frame.
  virtual void collectBillboards(std::vector<Billboard>& out) const = 0;
};

}  // namespace hf
