// The follow camera's work a frame while towing on the test track (finding the rig, framing it and
// testing the view for obstacles): with the way clear, and with a wall hiding the tractor so that
// every lift and the pull-in are tried. The target is under 20 µs a frame.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/FollowCamera.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/Scenes.h"
#include "scenes/TestTrackLayout.h"
#include "scenes/TrackHitch.h"
#include "scenes/Vehicles.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace hf;

void BM_FollowCameraTowing(benchmark::State& state) {
  Log::setStderr(false);
  auto world = std::make_unique<World>();
  World& w = *world;
  w.build([&] { scenes::buildTestTrack(w); });
  if (GameObject* walker = w.find("FirstPersonCharacter")) walker->setActive(false);
  GameObject* tractor = w.find("Tractor");
  GameObject* trailer = w.find("Trailer");
  tractor->getComponent<scenes::TrackHitch>()->setEnabled(false);
  w.runFrames(30);
  tractor->getComponent<RigidBody>()->teleport(
      {0, 0, scenes::track::kTrailerEyeZ + scenes::track::kTractorHitchOffset + 0.04f}, Quat(1, 0, 0, 0));
  w.runFrames(30);
  scenes::hitchTrailer(*trailer, *tractor);
  w.advance(2.0);
  auto* follow = w.find("DriveCamera")->getComponent<FollowCamera>();
  if (state.range(0) == 1) {
    // A wall just behind the rig, too high to look over.
    w.build([&] {
      GameObject* wall = w.createObject("Wall");
      wall->transform().localPosition = trailer->transform().position() + Vec3(0, 5, -6);
      wall->addComponent<BoxCollider>()->setSize({30, 10, 0.5f});
    });
    w.runFrames(2);
  }
  for (auto _ : state) {
    follow->onLateUpdate();
    benchmark::DoNotOptimize(follow->transform().position());
  }
}
BENCHMARK(BM_FollowCameraTowing)->Arg(0)->Arg(1)->ArgName("wall")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
