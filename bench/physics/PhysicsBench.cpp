// The cost of one physics step on a busy track, and how much faster than real time a headless
// drive runs.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/Walker.h"
#include "scenes/Scenes.h"
#include "scenes/TestTrackLayout.h"
#include "scenes/TrackHitch.h"
#include "scenes/Vehicles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace hf;

// The test track (tractor, trailer, terrain, slope, zones) with the trailer hitched, a walker
// standing by, and 300 more static colliders: fence posts and rocks around the field.
struct Track {
  std::unique_ptr<World> world = std::make_unique<World>();
  GameObject* tractor = nullptr;
  VehicleController* vc = nullptr;

  explicit Track(int extraColliders) {
    Log::setStderr(false);
    World& w = *world;
    w.build([&] {
      scenes::buildTestTrack(w);
      for (int i = 0; i < extraColliders; ++i) {
        GameObject* o = w.createObject("Post");
        const float a = float(i) * 6.2831853f / float(extraColliders);
        o->transform().localPosition = {std::cos(a) * 120, 0.6f, std::sin(a) * 120};
        if (i % 3 == 0)
          o->addComponent<SphereCollider>()->setRadius(0.8f);
        else
          o->addComponent<BoxCollider>()->setSize({0.3f, 1.2f, 0.3f});
      }
      // A walker standing clear of the tractor's circle, on the left of the hitch zone.
      GameObject* walker = w.createObject("Walker");
      walker->transform().localPosition = {-15, 0, -25};
      walker->addComponent<Walker>();
    });
    tractor = w.find("Tractor");
    vc = tractor->getComponent<VehicleController>();
    // The hitch is done by hand below, and the player is at the wheel: the track's own on-foot
    // character has left (the walker above stands in for it).
    tractor->getComponent<scenes::TrackHitch>()->setEnabled(false);
    if (GameObject* onFoot = w.find("FirstPersonCharacter")) onFoot->setActive(false);
    auto* rb = tractor->getComponent<RigidBody>();
    rb->teleport({0, 0, scenes::track::kTrailerEyeZ + scenes::track::kTractorHitchOffset + 0.04f}, Quat(1, 0, 0, 0));
    w.runFrames(30);
    scenes::hitchTrailer(*w.find("Trailer"), *tractor);
    w.advance(1.0);
    vc->startEngine();
  }
};

// One physics step (sync, wheels, walker, simulation, write-back, trigger and contact
// notifications) while the tractor tows the trailer round in a wide circle.
void BM_PhysicsStepBusyTrack(benchmark::State& state) {
  Track t(300);
  PhysicsWorld& physics = PhysicsWorld::of(*t.world);
  t.vc->controls = {0.4f, 0.5f, 0, false};
  for (int i = 0; i < 200; ++i) physics.onFixedStep(*t.world, 0.02f);
  for (auto _ : state) physics.onFixedStep(*t.world, 0.02f);
  state.counters["tractor_kmh"] = t.vc->speed();
}
BENCHMARK(BM_PhysicsStepBusyTrack)->Unit(benchmark::kMicrosecond);

// A whole frame of the loop with exactly one physics step in it (1/50 s), same scene.
void BM_FrameWithOneStepBusyTrack(benchmark::State& state) {
  Track t(300);
  t.vc->controls = {0.4f, 0.5f, 0, false};
  t.world->runFrames(200, 0.02);
  for (auto _ : state) t.world->step(0.02);
}
BENCHMARK(BM_FrameWithOneStepBusyTrack)->Unit(benchmark::kMicrosecond);

// 60 simulated seconds of towing at 60 frames a second, headless: wall time per drive. Real time
// divided by this is the speed-up (200 times needs under 0.3 s).
void BM_HeadlessTowingDrive60s(benchmark::State& state) {
  float speed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<Track>(0);
    state.ResumeTiming();
    for (int f = 0; f < 60 * 60; ++f) {
      // Round and round on the flat: throttle and a steady right turn.
      t->vc->controls = {0.3f, 0.6f, 0, false};
      t->world->step(1.0 / 60.0);
    }
    state.PauseTiming();
    speed = t->vc->speed();
    t.reset();
    state.ResumeTiming();
  }
  state.counters["end_kmh"] = speed;
}
BENCHMARK(BM_HeadlessTowingDrive60s)->Unit(benchmark::kMillisecond)->Iterations(5);

// Unloading a scene of N static box colliders (fence posts, walls, rocks of a big level), a tenth of
// them triggers: the scene load that replaces it must take time in proportion to N.
void BM_UnloadColliders(benchmark::State& state) {
  Log::setStderr(false);
  const int n = static_cast<int>(state.range(0));
  SceneRegistry::add("UnloadCollidersEmpty", [](World&) {});
  World w;
  PhysicsWorld::of(w);
  for (auto _ : state) {
    state.PauseTiming();
    w.build([&] {
      GameObject* area = nullptr;
      for (int i = 0; i < n; ++i) {
        if (i % 100 == 0) area = w.createObject("Area");
        GameObject* o = w.createObject("Post", area);
        o->transform().localPosition = {static_cast<float>(i % 300) * 2, 0.5f, static_cast<float>(i / 300) * 2};
        auto* box = o->addComponent<BoxCollider>();
        box->setSize({0.3f, 1, 0.3f});
        if (i % 10 == 0) box->setTrigger(true);
      }
    });
    w.step(1.0 / 60);
    state.ResumeTiming();
    w.loadSceneNow("UnloadCollidersEmpty");
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_UnloadColliders)->Arg(1100)->Arg(11000)->Arg(33000)->Arg(110000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
