// Frame cost of the window renderer on a level-sized scene: about 2,000 objects and 100,000
// triangles (scenery merged as static, vehicles moving), the sun with shadows, at each quality level.
// Reports the median, 95th and 99th percentile milliseconds per frame over 300 frames and the draw
// calls of a frame. Sized from the command line (before Google Benchmark's own flags):
//   bench_render [--objects N] [--size WxH] [--quality 0,1,2] [--frames N]
// --objects scales the scenery (about 2,000 by default), --size is the window (1280x720).
#include "engine/backend/GlRenderer.h"
#include "engine/backend/RunWindowed.h"
#include "engine/backend/Window.h"
#include "engine/core/FrameStats.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"
#include "scenes/Models.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace hf;

// Builds one synthetic level in a world, drives its vehicles past a trailing camera and times
// every frame through a window renderer. The options are parsed first; main then registers one
// benchmark per requested quality, each running the same sequence of views in a fresh window and
// world. The level builder hands the frame loop raw pointers to the vehicles and the camera, so
// these are good only while that world lives.
struct Scene {
  std::vector<GameObject*> movers;
  Camera* camera = nullptr;
  // Counted once from the level as built, before any frame is drawn, so they give the size of the
  // scene and not what a frame draws.
  std::size_t renderers = 0, triangles = 0;
};

struct Options {
  double objectScale = 1;  // scenery counts times this (1: about 2,000 objects)
  int width = 1280, height = 720;
  std::vector<int> qualities = {0, 1, 2};
  int frames = 300;
};

// Never less than 1, so even a tiny scale keeps one of each kind: 24 houses at 0.01 round to 0 and
// become 1.
int scaled(int n, double k) { return std::max(1, static_cast<int>(std::lround(n * k))); }

// The layout depends only on k and the loop indices, with no random numbers, so every quality
// level measures the same scene.
Scene buildLevel(World& w, double k) {
  Scene s;
  w.build([&] {
    RenderSettings::of(w).skybox = makeSkyMaterial("GreenSky", greenSkyLook());
    GameObject* sun = w.createObject("Sun");
    sun->transform().setEulerAngles({50, -30, 0});
    sun->addComponent<Light>()->shadows = LightShadows::Soft;
    GameObject* cam = w.createObject("Camera");
    cam->setTag("MainCamera");
    s.camera = cam->addComponent<Camera>();
    s.camera->farClipPlane = 300;

    GameObject* ground = w.createObject("Terrain");
    ground->transform().localPosition = {-200, 0, -200};
    auto* t = ground->addComponent<Terrain>();
    t->terrainData = std::make_shared<TerrainData>(97, Vec3(400, 20, 400));
    t->terrainData->layers = {{ProceduralTextures::make(GroundKind::Grass), {8, 8}}};
    for (int z = 0; z < 97; ++z)
      for (int x = 0; x < 97; ++x) t->terrainData->setHeight(x, z, 0.05f + 0.05f * std::sin(x * 0.2f) * std::cos(z * 0.15f));

    // Scenery spread over the level, as the levels lay it out.
    const int trees = scaled(310, k);
    for (int i = 0; i < trees; ++i) {
      // 2.399 rad is about the golden angle, so successive trees do not line up in spokes. The
      // square root spreads them by area and keeps the radius under 190: with 310 trees it runs
      // from about 27 to just short of 190, inside the 200 half-width of the ground.
      const float a = i * 2.399f, r = 20 + 170 * std::sqrt((i + 0.5f) / static_cast<float>(trees));
      auto* tree = scenes::buildTree(w, "Tree", i % 5 == 0 ? scenes::TreeLook::Snow : scenes::TreeLook::Green, i % 2 == 0,
                                     5 + (i % 4));
      tree->transform().localPosition = {r * std::cos(a), 2, r * std::sin(a)};
    }
    // A grid of 6 columns by 4 rows; each further 24 houses repeat it 7 units along z so that none
    // coincide. House 31 has column 1, row 1, second round: x = -90, z = -120 + 80 + 7 = -33.
    for (int i = 0; i < scaled(24, k); ++i)
      scenes::buildHouse(w, "House", {8, 4, 6}, Vec4(0.9f, 0.85f, 0.75f, 1), Vec4(0.6f, 0.2f, 0.15f, 1))
          ->transform()
          .localPosition = {-150.0f + (i % 6) * 60, 2, -120.0f + (i / 6 % 4) * 80 + (i / 24) * 7};
    for (int i = 0; i < scaled(30, k); ++i)
      scenes::buildFence(w, "Fence", 20)->transform().localPosition = {-100.0f + (i % 10) * 22, 2, -60.0f + (i / 10 % 3) * 60 + (i / 30) * 5};
    // Seven staggered rows span 54 units in z, less than the 70 added after every 120 stones, so a
    // second band starts clear of the first.
    for (int i = 0; i < scaled(170, k); ++i)
      scenes::buildStone(w, "Stone", 0.8f + (i % 3) * 0.4f, i)->transform().localPosition = {-180.0f + (i % 120) * 3, 2, 30.0f + (i % 7) * 9 + (i / 120) * 70};
    // The vehicle count is fixed, so the scale changes the scenery alone and the moving part of
    // the cost stays put.
    for (int i = 0; i < 8; ++i) {
      auto v = i % 2 ? scenes::buildCar(w, "Car", Vec4(0.2f, 0.3f, 0.8f, 1)) : scenes::buildTractor(w, "Tractor", i % 3);
      v.root->transform().localPosition = {-20.0f + i * 6, 2, 20};
      s.movers.push_back(v.root);
    }
  });
  // Terrain is added separately below, so "objects" counts mesh renderers only while "scene_tris"
  // includes the ground.
  for (auto* r : w.findObjectsOfType<MeshRenderer>()) {
    ++s.renderers;
    s.triangles += r->mesh->triangleCount();
  }
  for (auto* t : w.findObjectsOfType<Terrain>()) s.triangles += t->terrainData->buildMesh().triangleCount();
  return s;
}

void frameCost(benchmark::State& state, const Options& opt, int quality) {
  WindowOptions o;
  o.width = opt.width;
  o.height = opt.height;
  o.hidden = true;
  // Waiting for the display would round frame times up to its refresh interval.
  o.vsync = false;
  std::string error;
  auto window = Window::open(o, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  World world;
  // The window passes to the renderer and the renderer to the world; the reference kept here is
  // valid as long as the world is.
  auto& renderer = world.provide<GlRenderer>(std::make_unique<GlRenderer>(std::move(window)));
  world.emplace<Screen>().qualityLevel = quality;
  Scene s = buildLevel(world, opt.objectScale);
  // The first frame merges the static scenery and uploads everything.
  world.step(1.0 / 60);
  renderer.finish();

  std::vector<double> ms;
  int frame = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The vehicles drive along, the camera follows behind them.
    const float t = static_cast<float>(frame++) / 60.0f;
    // Time comes from the frame number, not the clock, so slow and fast runs draw identical views.
    // Only z changes, which keeps the vehicles 6 apart in x; at frame 60 they are at z = 28 and
    // the camera at z = 6, still 22 behind.
    for (auto* m : s.movers) m->transform().localPosition.z = 20 + 8 * t;
    s.camera->transform().localPosition = {0, 8, 20 * 1 + 8 * t - 22};
    s.camera->transform().setEulerAngles({15, std::sin(t) * 20, 0});
    world.step(1.0 / 60);
    renderer.finish();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The registration in main asks for manual time, so each iteration must report its own.
    state.SetIterationTime(secs);
    ms.push_back(secs * 1000);
  }
  const auto& st = renderer.stats();
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["scene_w"] = st.sceneWidth;
  state.counters["scene_h"] = st.sceneHeight;
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["shadow_draws"] = st.shadowDrawCalls;
  state.counters["tris_drawn"] = static_cast<double>(st.triangles);
  state.counters["shadow_tris"] = static_cast<double>(st.shadowTriangles);
  state.counters["objects"] = static_cast<double>(s.renderers);
  state.counters["scene_tris"] = static_cast<double>(s.triangles);
}

// Takes this benchmark's own options out of argv; false (with a message) on a bad one.
bool parseOptions(int& argc, char** argv, Options& o) {
  // Foreign arguments are packed to the front in place. out never passes i, so no unread argument
  // is overwritten, and argv[0] stays.
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool ours = a == "--objects" || a == "--size" || a == "--quality" || a == "--frames";
    if (!ours) {
      argv[out++] = argv[i];
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", a.c_str());
      return false;
    }
    const std::string v = argv[++i];
    try {
      // The value is a target object count, turned into a factor of the default 2,000: 4000 gives
      // 2.
      if (a == "--objects") o.objectScale = std::max(std::stod(v), 1.0) / 2000.0;
      if (a == "--frames") o.frames = std::max(std::stoi(v), 10);
      if (a == "--size" && !parseWindowSize(v, o.width, o.height)) throw std::invalid_argument(v);
      if (a == "--quality") {
        o.qualities.clear();
        // With "0,2" the first pass takes "0" up to the comma at 1, the second takes "2" up to the
        // end, and p = 4 stops the loop. Numbers outside 0 to 2 are clamped; an empty item as in
        // "0,,1" makes stoi throw and is reported as a bad value.
        for (std::size_t p = 0; p < v.size();) {
          const std::size_t comma = std::min(v.find(',', p), v.size());
          o.qualities.push_back(std::clamp(std::stoi(v.substr(p, comma - p)), 0, 2));
          p = comma + 1;
        }
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "%s: bad value '%s'\n", a.c_str(), v.c_str());
      return false;
    }
  }
  argc = out;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  // Must come before Initialize and the unrecognized-argument check, which would otherwise reject
  // this program's own flags.
  if (!parseOptions(argc, argv, opt)) return 2;
  for (int q : opt.qualities)
    benchmark::RegisterBenchmark(("frameCost/quality:" + std::to_string(q)).c_str(),
                                 [opt, q](benchmark::State& st) { frameCost(st, opt, q); })
        ->Iterations(opt.frames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
