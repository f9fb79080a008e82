// Headless cost of the menu: loading the "MainMenu" scene (recipe, models, interface) and one frame
// of it on the main thread, after the boot scene's managers have started.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "scenes/Scenes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

// A world past the boot scene's start-up, with the promotion server out of reach.
std::unique_ptr<hf::World> bootedWorld() {
  hf::Log::setStderr(false);
  hf::Settings::set("promo.host", "http://127.0.0.1:9");
  scenes::registerScenes();
  auto world = std::make_unique<hf::World>();
  hf::prefs().setInt("OneTime", 1);
  world->loadSceneNow("Loading");
  world->runFrames(1);
  return world;
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The first load of the run also draws the interface's pictures (kept for later visits).
void BM_MainMenuFirstLoad(benchmark::State& state) {
  auto world = bootedWorld();
  for (auto _ : state) {
    const double start = cpuSeconds();
    world->loadSceneNow("MainMenu");
    state.SetIterationTime(cpuSeconds() - start);
  }
  state.counters["objects"] = static_cast<double>(world->objectCount());
}
BENCHMARK(BM_MainMenuFirstLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A later visit (back from a level): the scene is built again, the pictures are kept.
void BM_MainMenuLoad(benchmark::State& state) {
  auto world = bootedWorld();
  world->loadSceneNow("MainMenu");
  for (auto _ : state) {
    world->loadSceneNow("Loading");
    const auto start = std::chrono::steady_clock::now();
    world->loadSceneNow("MainMenu");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["objects"] = static_cast<double>(world->objectCount());
}
BENCHMARK(BM_MainMenuLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// One frame of the menu on the main thread (the orbit camera turning, the promotion boards, the
// focus keys, tweens, the interface's layout), CPU time.
void BM_MainMenuFrame(benchmark::State& state) {
  auto world = bootedWorld();
  world->loadSceneNow("MainMenu");
  world->runFrames(120);
  for (auto _ : state) {
    const double start = cpuSeconds();
    world->step(1.0 / 60.0);
    state.SetIterationTime(cpuSeconds() - start);
  }
}
BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
