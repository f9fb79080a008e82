/*
 * Supplies a scene's fog colour and its sky presets. The preset functions fill a SkyLook,
 * makeSkyMaterial spreads it over named properties of a Sky material, and skyLookOf gathers the
 * same names back, so a property renamed in one must be renamed in the other. Fog takes its colour
 * from that material's horizon, so that distant ground fades into the sky.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"

namespace hf {

RenderSettings& RenderSettings::of(World& world) {
  if (auto* s = world.get<RenderSettings>()) return *s;
  return world.emplace<RenderSettings>();
}

Vec4 RenderSettings::effectiveFogColor() const {
  // A skybox with another shader is ignored, and fogColor is the fallback for a sky without a
  // horizon colour.
  if (skybox && skybox->shader == ShaderKind::Sky) return skybox->getColor("_HorizonColor", fogColor);
  return fogColor;
}

MaterialRef makeSkyMaterial(std::string name, const SkyLook& look) {
  auto m = std::make_shared<Material>(std::move(name), ShaderKind::Sky);
  m->setColor("_SkyTint", look.top);
  m->setColor("_HorizonColor", look.horizon);
  m->setColor("_GroundColor", look.ground);
  m->setColor("_SunColor", look.sun);
  m->setFloat("_SunSize", look.sunSize);
  // A material has no slot for directions, so this one travels as a colour with 0 in fourth place,
  // which skyLookOf drops.
  m->setColor("_SunDirection", Vec4(look.sunDirection, 0));
  return m;
}

SkyLook skyLookOf(const Material& sky) {
  SkyLook l;
  l.top = sky.getColor("_SkyTint", Vec4(0.3f, 0.5f, 0.8f, 1));
  l.horizon = sky.getColor("_HorizonColor", Vec4(0.7f, 0.8f, 0.9f, 1));
  l.ground = sky.getColor("_GroundColor", Vec4(0.4f, 0.4f, 0.4f, 1));
  l.sun = sky.getColor("_SunColor", Vec4(1, 0.95f, 0.8f, 1));
  l.sunSize = sky.getFloat("_SunSize", 0.04f);
  l.sunDirection = Vec3(sky.getColor("_SunDirection", Vec4(-0.3f, -0.6f, 0.7f, 0)));
  return l;
}

SkyLook greenSkyLook() {
  return {{0.25f, 0.48f, 0.85f, 1}, {0.72f, 0.83f, 0.93f, 1}, {0.45f, 0.50f, 0.45f, 1}, {1, 0.96f, 0.85f, 1}, 0.035f,
          {-0.35f, -0.6f, 0.7f}};
}
SkyLook snowSkyLook() {
  return {{0.55f, 0.65f, 0.80f, 1}, {0.88f, 0.90f, 0.94f, 1}, {0.80f, 0.82f, 0.86f, 1}, {1, 1, 0.95f, 0.6f}, 0.03f,
          {-0.3f, -0.5f, 0.8f}};
}
SkyLook rainSkyLook() {
  return {{0.30f, 0.33f, 0.38f, 1}, {0.52f, 0.55f, 0.58f, 1}, {0.30f, 0.32f, 0.33f, 1}, {0, 0, 0, 0}, 0.0f,
          {-0.2f, -0.8f, 0.5f}};
}
SkyLook nightSkyLook() {
  return {{0.01f, 0.02f, 0.06f, 1}, {0.06f, 0.08f, 0.16f, 1}, {0.02f, 0.02f, 0.03f, 1}, {0.85f, 0.88f, 1, 1}, 0.02f,
          {0.3f, -0.7f, -0.6f}};
}

}  // namespace hf
