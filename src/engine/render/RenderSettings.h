#pragma once
// Scene-wide looks: the sky material, fog and ambient light. One per world (a service), kept as
// data by headless runs too.
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace hf {

class World;

struct RenderSettings {
  MaterialRef skybox;                    // a Sky material; none: cameras clear to their colour
  bool fog = true;
  // Fog starts at this fraction of a camera's far clip plane and is opaque at the plane.
  float fogStart = 0.45f;
  Vec4 fogColor{0.70f, 0.78f, 0.86f, 1};  // replaced by the sky's horizon colour when a sky is set
  Vec3 ambientLight{0.42f, 0.45f, 0.50f};  // added to every lit surface, linear

  // The colour the fog fades into: the sky's horizon when there is a sky.
  Vec4 effectiveFogColor() const;

  // The settings of a world (made on first use).
  static RenderSettings& of(World& world);
};

// Sky materials: a vertical gradient with a sun disc.
struct SkyLook {
  Vec4 top;      // colour straight up
  Vec4 horizon;  // colour at the horizon (also the fog colour)
  Vec4 ground;   // colour below the horizon
  Vec4 sun;      // colour of the sun disc; alpha 0 hides it
  float sunSize = 0.04f;  // angular radius, radians
  Vec3 sunDirection{-0.3f, -0.6f, 0.7f};  // direction the sunlight travels, when no light sets it
};

MaterialRef makeSkyMaterial(std::string name, const SkyLook& look);
SkyLook skyLookOf(const Material& sky);

// The four skies of the levels.
SkyLook greenSkyLook();
SkyLook snowSkyLook();
SkyLook rainSkyLook();
SkyLook nightSkyLook();

}  // namespace hf
