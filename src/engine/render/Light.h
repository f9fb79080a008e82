#pragma once
// A light of the scene. The brightest active directional light is the sun and may cast shadows;
// point and spot lights (lamps, headlights) add to the lit shaders without shadows.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace hf {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Vec3 color{1, 0.96f, 0.9f};
  float intensity = 1;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 0.8f;  // 0 no darkening .. 1 full
  float range = 10;             // metres, point and spot
  float spotAngle = 40;         // full cone, degrees

  // Light travels along the object's forward (+Z).
  Vec3 direction() const;
};

}  // namespace hf
