// "GamePlay": every level of every mode in one scene. The recipe reads the menu's choice, builds the
// selected level from its file in full (the other level entries are inactive objects holding their
// markers), the three tractors, the landscape and city groups with their looks' materials, the
// minimaps, the on-foot player, the cameras and the play interface, and sets the fields of the game's
// components on them. What is switched on, placed and given a look is then the level's own set-up.
#include "audio/GameClips.h"
#include "audio/GameMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"
#include "engine/vehicle/FollowCamera.h"
#include "scenes/GamePlayBuild.h"
#include "scenes/GamePlayLayout.h"
#include "scenes/Models.h"
#include "scenes/Scenes.h"
#include "scenes/Vehicles.h"
#include "state/GameManager.h"

#include <cmath>
#include <cstdlib>

namespace scenes {

using namespace hf;
using namespace gameplay;

namespace gameplay {

LevelEntry& Build::selectedEntry() {
  if (bumpyMode()) return bumpy;
  return levels[static_cast<std::size_t>(sel.mode)][static_cast<std::size_t>(sel.levelId - 1)];
}

Vec3 Build::at(float x, float z, float lift) const { return {x, ground->height(x, z) + lift, z}; }

Vec3 hitchPose(const Build& b, int tractorIndex) {
  const auto& load = b.layout.load;
  const Vec3 forward{std::sin(glm::radians(load.heading)), 0, std::cos(glm::radians(load.heading))};
  const float reach = layout::hitchReach(load.kind, tractorIndex);
  const Vec3 p{load.x + forward.x * reach, 0, load.z + forward.z * reach};
  return b.at(p.x, p.z);
}

}  // namespace gameplay

namespace {

Selection currentSelection() {
  Selection s;
  GameManager* gm = GameManager::Instance();
  if (!gm) return s;
  auto idOf = [](const LevelItem* item) { return item ? std::clamp(item->Id, 1, 15) : 1; };
  if (gm->IsHillMode) {
    s.mode = levels::Mode::Hill;
    s.levelId = idOf(gm->SelectedHillLevel);
  } else if (gm->IsOffroadMode) {
    s.mode = levels::Mode::Offroad;
    s.levelId = idOf(gm->SelectedOffroadLevel);
  } else if (gm->IsCityMode) {
    s.mode = levels::Mode::City;
    s.levelId = idOf(gm->SelectedCityLevel);
  } else if (gm->IsBumpyMode) {
    s.mode = levels::Mode::Bumpy;
    s.levelId = idOf(gm->SelectedBumpyLevel);
  }
  if (gm->SelectedTractor) s.tractorIndex = std::clamp(gm->SelectedTractor->Id - 1, 0, 2);
  return s;
}

std::string contentDir(World& w) {
  if (auto* folder = w.get<ContentFolder>(); folder && !folder->path.empty()) return folder->path;
  if (const char* env = std::getenv("HF_CONTENT_DIR"); env && *env) return env;
  return "content";
}

GameObject* group(World& w, const char* name, GameObject* parent = nullptr) { return w.createObject(name, parent); }

// A ribbon along a point list, following the ground, `width` across with its middle `offset` metres
// to the right of the line; the renderer merges it. Its edges are mitred at the points: each edge
// keeps its distance from both segments that meet there, and runs straight between the points, so
// that the inside of a corner never runs backwards and folds over.
MeshRef ribbon(const Build& b, const levels::PointList& pts, float width, float offset, float lift) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Ribbon";
  std::vector<Vec2> line;
  for (const auto& p : pts)
    if (line.empty() || glm::length(Vec2(p[0], p[1]) - line.back()) > 1e-3f) line.push_back({p[0], p[1]});
  if (line.size() < 2) return mesh;
  // To the right of each segment's direction of travel.
  std::vector<Vec2> right;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec2 dir = glm::normalize(line[i + 1] - line[i]);
    right.push_back({dir.y, -dir.x});
  }
  // At each point, the step to the right that keeps one metre from both of its segments; a
  // hairpin's is held to four metres a metre.
  std::vector<Vec2> mitre(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Vec2 in = right[i > 0 ? i - 1 : 0], out = right[std::min(i, right.size() - 1)];
    const Vec2 sum = in + out;
    if (glm::length(sum) < 1e-4f) {
      mitre[i] = out;
      continue;
    }
    const Vec2 bisector = glm::normalize(sum);
    mitre[i] = bisector / std::max(glm::dot(bisector, out), 0.25f);
  }
  const float lo = offset - 0.5f * width, hi = offset + 0.5f * width;
  // A row across at `t` of segment `i`, `v` road widths along; each edge runs straight from its
  // point at one end of the segment to its point at the other.
  auto row = [&](std::size_t i, float t, float v) {
    for (float across : {lo, hi}) {
      const Vec2 p = glm::mix(line[i] + mitre[i] * across, line[i + 1] + mitre[i + 1] * across, t);
      mesh->vertices.push_back({b.at(p.x, p.y, lift), kUp, {across == lo ? 0.0f : 1.0f, v}});
    }
    if (mesh->vertices.size() >= 4) {
      const auto base = static_cast<std::uint32_t>(mesh->vertices.size() - 4);
      mesh->triangle(base, base + 2, base + 1);
      mesh->triangle(base + 1, base + 2, base + 3);
    }
  };
  // Rows every 2 m or so, so that the ribbon lies on the ground between its points.
  float along = 0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const float length = glm::length(line[i + 1] - line[i]);
    const int n = std::max(1, static_cast<int>(length / 2));
    for (int k = 0; k < n; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(n);
      row(i, t, (along + t * length) / width);
    }
    along += length;
  }
  row(line.size() - 2, 1, along / width);
  return mesh;
}

void buildRoadRibbons(Build& b, GameObject* parent, const MaterialRef& surface, const MaterialRef& sides) {
  if (!b.layout.road || b.layout.road->points.size() < 2) return;
  const auto& road = *b.layout.road;
  GameObject* surfaceObj = b.w.createObject("RoadSurface", parent);
  surfaceObj->addComponent<MeshRenderer>(ribbon(b, road.points, road.width, 0, 0.06f), surface, true)->castShadows = false;
  if (!sides) return;
  for (float side : {-1.0f, 1.0f}) {
    GameObject* edge = b.w.createObject("RoadSide", parent);
    edge->addComponent<MeshRenderer>(ribbon(b, road.points, layout::kRoadSideWidth,
                                            side * (road.width + layout::kRoadSideWidth) * 0.5f, 0.05f),
                                     sides, true)
        ->castShadows = false;
  }
}

void buildTerrain(Build& b) {
  const LevelGround& g = *b.ground;
  GameObject* trn = b.w.createObject("HillandOffroadtrn", b.env.hillAndOffroad);
  const float half = g.size() * 0.5f;
  trn->transform().localPosition = {-half, g.minHeight(), -half};
  auto* terrain = trn->addComponent<Terrain>();
  const float span = std::max(g.maxHeight() - g.minHeight(), 0.5f);
  terrain->terrainData = std::make_shared<TerrainData>(g.resolution(), Vec3(g.size(), span, g.size()));
  auto& data = *terrain->terrainData;
  b.env.greenTextures = {ProceduralTextures::make(GroundKind::Grass), ProceduralTextures::make(GroundKind::Rock),
                         ProceduralTextures::make(GroundKind::Dirt)};
  b.env.snowTextures = {ProceduralTextures::make(GroundKind::Snow), ProceduralTextures::make(GroundKind::Rock, true),
                        ProceduralTextures::make(GroundKind::Snow)};
  data.layers = {{b.env.greenTextures[0], {8, 8}}, {b.env.greenTextures[1], {10, 10}}, {b.env.greenTextures[2], {6, 6}}};
  const int res = g.resolution();
  const float cell = g.size() / static_cast<float>(res - 1);
  for (int j = 0; j < res; ++j)
    for (int i = 0; i < res; ++i) {
      const float h = g.heights()[static_cast<std::size_t>(j * res + i)];
      data.setHeight(i, j, (h - g.minHeight()) / span);
      // Rock where the ground is steep, dirt in the mud and on the pads, grass elsewhere.
      const float hx = g.heights()[static_cast<std::size_t>(j * res + std::min(i + 1, res - 1))] - h;
      const float hz = g.heights()[static_cast<std::size_t>(std::min(j + 1, res - 1) * res + i)] - h;
      const float steep = std::clamp((std::hypot(hx, hz) / cell - 0.35f) * 4, 0.0f, 1.0f);
      float dirt = 0;
      const float x = -half + static_cast<float>(i) * cell, z = -half + static_cast<float>(j) * cell;
      for (const auto& m : b.layout.mud) {
        const float a = glm::radians(m.heading);
        const float across = std::fabs((x - m.x) * std::cos(a) - (z - m.z) * std::sin(a));
        const float along = std::fabs((x - m.x) * std::sin(a) + (z - m.z) * std::cos(a));
        if (across < m.width * 0.5f + cell && along < m.length * 0.5f + cell) dirt = 1;
      }
      data.setWeights(i, j, Vec4(std::max(0.0f, 1 - steep - dirt), steep, dirt, 0));
    }
  // The physics sees the same heights, relative to the object, which stands at the lowest one.
  std::vector<float> relative(g.heights());
  for (float& h : relative) h -= g.minHeight();
  trn->addComponent<TerrainCollider>()->setHeights(res, res, std::move(relative), g.size(), g.size());
  b.env.terrain = terrain;
  b.content.failGrounds.push_back(trn);
}

// The city's ground: flat asphalt with pavements, and the level's street along the road's shape.
void buildCityGround(Build& b) {
  GameObject* ground = b.w.createObject("CityGround", b.env.city);
  const float size = b.layout.worldSize;
  ground->transform().localPosition = {0, -0.5f, 0};
  ground->addComponent<BoxCollider>()->setSize({size, 1, size});
  GameObject* look = b.w.createObject("Pavement", ground);
  look->transform().localPosition = {0, 0.5f, 0};
  auto pavement = makeMaterial("Pavement", {0.62f, 0.6f, 0.56f, 1}, ProceduralTextures::make(GroundKind::Rock));
  pavement->textureScale = {size / 8, size / 8};
  look->addComponent<MeshRenderer>(Mesh::plane(size, size, 8), pavement, true);
  auto asphalt = makeMaterial("Asphalt", Vec4(1), ProceduralTextures::make(GroundKind::Asphalt));
  buildRoadRibbons(b, b.w.createObject("Streets", b.env.city), asphalt, nullptr);
  b.content.failGrounds.push_back(ground);
}

// The trees of the level in the three looks' groups (all inactive: the look switches one on).
void buildTrees(Build& b) {
  b.env.greenTrees = group(b.w, "GreenTrees", b.env.hillAndOffroad);
  b.env.snowTrees = group(b.w, "SnowTrees", b.env.hillAndOffroad);
  b.env.rainTrees = group(b.w, "RainTrees", b.env.hillAndOffroad);
  const std::pair<GameObject*, TreeLook> groups[] = {
      {b.env.greenTrees, TreeLook::Green}, {b.env.snowTrees, TreeLook::Snow}, {b.env.rainTrees, TreeLook::Rain}};
  int n = 0;
  for (const auto& t : b.layout.decoration.trees) {
    for (const auto& [parent, look] : groups) {
      GameObject* tree = buildTree(b.w, "Tree", look, n % 3 != 1, t[2], parent);
      tree->transform().localPosition = b.at(t[0], t[1]);
      tree->transform().localRotation = angleAxis(static_cast<float>(n * 47 % 360), kUp);
      GameObject* trunk = b.w.createObject("TrunkCollider", tree);
      trunk->transform().localPosition = {0, 1.5f, 0};
      trunk->addComponent<BoxCollider>()->setSize({0.6f, 3, 0.6f});
    }
    ++n;
  }
  for (GameObject* g : {b.env.greenTrees, b.env.snowTrees, b.env.rainTrees}) g->setActive(false);
}

// A top-down camera over the tractor, drawn into the top-right corner above the view.
GameObject* minimap(Build& b, const char* name, GameObject* parent) {
  GameObject* o = b.w.createObject(name, parent);
  auto* cam = o->addComponent<Camera>();
  cam->rect = layout::kMinimapRect;
  cam->depth = 10;
  cam->fieldOfView = 50;
  cam->farClipPlane = 400;
  cam->clearFlags = CameraClear::SolidColor;
  cam->backgroundColor = {0.12f, 0.16f, 0.12f, 1};
  // Moonlight at least: the map shows the road and the zones on a night level too, headlights off.
  cam->ambientFloor = {0.34f, 0.36f, 0.42f};
  auto* follow = o->addComponent<FollowCamera>();
  follow->target = b.tractors[static_cast<std::size_t>(b.sel.tractorIndex)].root;
  // Nearly straight down, a little behind so that the view's up is the tractor's heading.
  follow->distance = layout::kMinimapHeight * 0.2f;
  follow->height = layout::kMinimapHeight;
  follow->lookHeight = 0;
  follow->followRate = 10;
  follow->lookRate = 10;
  // A map sees through everything and keeps its height whatever the tractor tows.
  follow->avoidObstacles = false;
  follow->rigSwing = 0;
  o->transform().localPosition = b.at(b.layout.tractorStart.x, b.layout.tractorStart.z, layout::kMinimapHeight);
  o->transform().setEulerAngles({90, 0, 0});
  o->setActive(false);
  return o;
}

}  // namespace

namespace gameplay {

void buildEnvironment(Build& b) {
  World& w = b.w;
  Environment& e = b.env;
  // Skies and the shared materials whose textures the looks swap.
  e.greenSky = makeSkyMaterial("GreenSky", greenSkyLook());
  e.snowSky = makeSkyMaterial("SnowSky", snowSkyLook());
  e.rainSky = makeSkyMaterial("RainSky", rainSkyLook());
  e.nightSky = makeSkyMaterial("NightSky", nightSkyLook());
  RenderSettings::of(w).skybox = e.greenSky;
  e.rockSimple = ProceduralTextures::make(GroundKind::Rock);
  e.rockSnow = ProceduralTextures::make(GroundKind::Rock, true);
  e.roadSimple = ProceduralTextures::make(GroundKind::Road);
  e.roadSnow = ProceduralTextures::make(GroundKind::Road, true);
  e.roadSideSimple = ProceduralTextures::make(GroundKind::RoadSide);
  e.roadSideSnow = ProceduralTextures::make(GroundKind::RoadSide, true);
  e.rockMat = makeMaterial("RockMat", Vec4(1), e.rockSimple);
  e.roadMat = makeMaterial("RoadMat", Vec4(1), e.roadSimple);
  e.roadSidesMat = makeMaterial("RoadSidesMat", Vec4(1), e.roadSideSimple);
  e.roadMat->textureScale = {1, 1};

  GameObject* sun = w.createObject("Directional Light");
  sun->transform().setEulerAngles({50, -30, 0});
  e.sun = sun->addComponent<Light>();
  e.sun->shadows = LightShadows::Soft;
  auto* rain = sun->addComponent<AudioSource>();
  rain->setClip(GameClips::rain());
  rain->setLoop(true);
  rain->playOnAwake = true;
  rain->setVolume(0.5f);
  rain->setOutput(GameMixer::of(w).sfx);
  rain->setEnabled(false);

  e.road = group(w, "Road");
  buildRoadRibbons(b, e.road, e.roadMat, e.roadSidesMat);
  e.hillAndOffroad = group(w, "HillAndOffroadEnvironment");
  buildTerrain(b);
  if (b.sel.mode == levels::Mode::Offroad && b.layout.road) {
    auto dirt = makeMaterial("DirtTrack", Vec4(1), ProceduralTextures::make(GroundKind::Dirt));
    buildRoadRibbons(b, w.createObject("DirtTrack", e.hillAndOffroad), dirt, nullptr);
  }
  buildTrees(b);
  e.city = group(w, "CityEnvironment");
  if (b.cityMode()) buildCityGround(b);
  // As authored: the landscape with its road (the bumpy mode keeps it so); the level's set-up
  // switches the groups by mode.
  e.city->setActive(false);

  // The drive camera: the tractor's follow camera, off until the player gets in.
  e.driveCamera = w.createObject("DriveMainCamera");
  e.driveCamera->setTag("MainCamera");
  auto* cam = e.driveCamera->addComponent<Camera>();
  cam->farClipPlane = 150;
  auto* follow = e.driveCamera->addComponent<FollowCamera>();
  follow->target = b.tractors[static_cast<std::size_t>(b.sel.tractorIndex)].root;
  follow->distance = layout::kFollowDistance;
  follow->height = layout::kFollowHeight;
  e.driveCamera->transform().localPosition = b.at(b.layout.tractorStart.x, b.layout.tractorStart.z - 9, 4);
  e.driveCamera->setActive(false);

  // The minimaps draw only while their holder is shown (from the engine start).
  b.ui.minimapObj = w.createObject("MinimapObj");
  b.ui.minimapObj->setActive(false);
  e.hillMinimap = minimap(b, "HillMinimap", b.ui.minimapObj);
  e.offroadMinimap = minimap(b, "OffroadMinimap", b.ui.minimapObj);
  e.cityMinimap = minimap(b, "CityMinimap", b.ui.minimapObj);

  e.arrow = w.createObject("Arrow");
  GameObject* arrowLook = w.createObject("ArrowMesh", e.arrow);
  arrowLook->transform().localRotation = angleAxis(90, kRight);  // the cone's tip along +Z
  arrowLook->addComponent<MeshRenderer>(Mesh::cone(0.45f, 1.4f, 12),
                                        makeMaterial("ArrowMat", {1, 0.8f, 0.1f, 1}, nullptr, ShaderKind::Unlit))
      ->castShadows = false;
  e.arrow->setActive(false);
}

void buildTractors(Build& b) {
  const auto& start = b.layout.tractorStart;
  for (int i = 0; i < 3; ++i) {
    TractorDef def;
    def.name = fmt::format("Tractor{}", i + 1);
    def.style = i;
    def.position = b.at(start.x, start.z, 0.05f);
    def.heading = start.heading;
    GameObject* root = buildDrivableTractor(b.w, def);
    Tractor& t = b.tractors[static_cast<std::size_t>(i)];
    t.root = root;
    if (!root) continue;
    t.driverCamera = root->findChild("DriverCamera");
    t.topCamera = root->findChild("TopCamera");
    t.headlights = root->findChild("Body/Headlights");
    t.lights = root->findChild("Body/Lights");
    t.rain = root->findChild("Rain");
    t.probe = root->findChild("TrailerProbe");
    t.exhaust = root->findChild("ExhaustSmoke");
    root->setActive(false);
  }
}

}  // namespace gameplay

void buildGamePlay(World& w) {
  const Selection sel = currentSelection();
  const std::string path = levels::levelFilePath(contentDir(w), sel.mode, sel.levelId);
  Build b(w, sel, levels::readLevelFile(path));
  b.ground = buildLevelGround(b.layout, sel.mode, sel.levelId);
  buildTractors(b);
  buildEnvironment(b);
  buildLevelEntries(b);
  buildInterface(b);
  wireComponents(b);
  // The bumpy mode's level is authored as the scene's content: its tractor, landscape, road, trees
  // and minimap stand switched on, where the level's set-up leaves them.
  if (b.bumpyMode()) {
    if (GameObject* t = b.tractors[static_cast<std::size_t>(sel.tractorIndex)].root) t->setActive(true);
    b.env.greenTrees->setActive(true);
    b.env.hillMinimap->setActive(true);
  }
}

}  // namespace scenes
