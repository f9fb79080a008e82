/*
 * Fills a world with the farm backdrop in one call. Sky, sun and grass field come first and make
 * up the quick version; with detail on, the yard, two houses, four fences and twelve trees follow,
 * made by the builders in Models.h. No handles are kept or returned, so a second call on the same
 * world would add a second farm.
 */
#include "scenes/MenuScenery.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSettings.h"
#include "scenes/Models.h"

#include <fmt/format.h>

namespace scenes {

using namespace hf;

namespace {
// The ground textures, made once for the run and shared by every visit.
TextureRef ground(GroundKind kind) {
  // Both textures are made on the first call, whichever kind it asks for.
  static const TextureRef grass = ProceduralTextures::make(GroundKind::Grass, false, 128);
  static const TextureRef dirt = ProceduralTextures::make(GroundKind::Dirt, false, 128);
  return kind == GroundKind::Dirt ? dirt : grass;
}
}  // namespace

void buildFarmScenery(World& w, bool detail) {
  RenderSettings::of(w).skybox = makeSkyMaterial("FarmSky", greenSkyLook());

  GameObject* sun = w.createObject("Directional Light");
  sun->transform().setEulerAngles({42, -35, 0});
  auto* light = sun->addComponent<Light>();
  light->intensity = 1.05f;
  light->shadows = detail ? LightShadows::Soft : LightShadows::None;

  auto grass = makeMaterial("FarmGrass", Vec4(1), ground(GroundKind::Grass));
  grass->textureScale = {60, 60};
  GameObject* field = w.createObject("Field");
  field->addComponent<MeshRenderer>(Mesh::plane(kFarmFieldSize, kFarmFieldSize, 1), grass, true)->castShadows = false;
  if (!detail) return;

  // A dirt yard around the stand.
  auto dirt = makeMaterial("FarmYard", Vec4(1), ground(GroundKind::Dirt));
  dirt->textureScale = {6, 6};
  GameObject* yard = w.createObject("Yard");
  // The disc is 2 cm thick and centred on this height, so it spans 0 to 2 cm and its top does not
  // flicker against the field at 0.
  yard->transform().localPosition = {0, 0.01f, 0};
  yard->addComponent<MeshRenderer>(Mesh::cylinder(11, 0.02f, 40), dirt, true)->castShadows = false;

  buildHouse(w, "Barn", {10, 6, 8}, Vec4(0.68f, 0.18f, 0.14f, 1), Vec4(0.30f, 0.30f, 0.32f, 1))
      ->transform()
      .setPositionAndRotation({-9, 0, 20}, angleAxis(20, kUp));
  buildHouse(w, "Farmhouse", {8, 4.5f, 6}, Vec4(0.93f, 0.89f, 0.78f, 1), Vec4(0.55f, 0.22f, 0.16f, 1))
      ->transform()
      .setPositionAndRotation({14, 0, 22}, angleAxis(-25, kUp));
  for (int i = 0; i < 4; ++i) {
    GameObject* fence = buildFence(w, fmt::format("Fence{}", i), 16);
    const float yaw = 90.0f * i;
    // A fence runs from its root along its own +X, so from (-8, 0, -14) the first one ends at (8,
    // 0, -14). Turning the start point and the heading by the same yaw repeats that side around
    // the origin, 14 m out, with the corners left open.
    fence->transform().setPositionAndRotation(quatFromEuler({0, yaw, 0}) * Vec3(-8, 0, -14), angleAxis(yaw, kUp));
  }
  const Vec3 trees[] = {{-22, 0, 8}, {-18, 0, 30}, {-28, 0, 22}, {24, 0, 6}, {30, 0, 18}, {4, 0, 36},
                        {-4, 0, 44}, {20, 0, 40}, {-34, 0, -6}, {36, 0, -4}, {-14, 0, -26}, {16, 0, -30}};
  for (int i = 0; i < static_cast<int>(std::size(trees)); ++i)
    buildTree(w, fmt::format("Tree{}", i), TreeLook::Green, i % 3 == 0, 6.0f + static_cast<float>(i % 4))
        ->transform()
        .localPosition = trees[i];
}

}  // namespace scenes
