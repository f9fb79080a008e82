// Frame cost of the object model and routines, and the cost of saving the preference store.
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

namespace {

struct Spinner : hf::Component {
  float angle = 0;
  void onUpdate() override { angle += world().time().deltaTime; }
};

struct Waiter : hf::Component {
  hf::Routine Loop() {
    for (;;) co_await hf::WaitForSeconds(0.5);
  }
};

// One frame with 10,000 active objects (each with a per-frame component) and 1,000 running routines.
void BM_FrameTenThousandObjects(benchmark::State& state) {
  hf::Log::setStderr(false);
  hf::World world;
  for (int i = 0; i < 10000; ++i) world.createObject("Spinner")->addComponent<Spinner>();
  for (int i = 0; i < 1000; ++i) {
    auto* w = world.createObject("Waiter")->addComponent<Waiter>();
    w->startRoutine(w->Loop());
  }
  world.step(1.0 / 60);
  for (auto _ : state) world.step(1.0 / 60);
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.counters["routines"] = static_cast<double>(world.runningRoutineCount());
}
BENCHMARK(BM_FrameTenThousandObjects)->Unit(benchmark::kMicrosecond);

// Unloading a scene of N objects: a level's shape, with a root per area holding its objects, each
// object with two components, one in ten of them running a routine. Time to unload it all (the scene
// load that replaces it), which must grow in proportion to N.
void BM_UnloadScene(benchmark::State& state) {
  hf::Log::setStderr(false);
  const int n = static_cast<int>(state.range(0));
  hf::SceneRegistry::add("UnloadBenchEmpty", [](hf::World&) {});
  hf::World world;
  for (auto _ : state) {
    state.PauseTiming();
    world.build([&] {
      hf::GameObject* area = nullptr;
      for (int i = 0; i < n; ++i) {
        if (i % 100 == 0) area = world.createObject("Area");
        auto* o = world.createObject("Thing", area);
        o->addComponent<Spinner>();
        auto* w = o->addComponent<Waiter>();
        if (i % 10 == 0) w->startRoutine(w->Loop());
      }
    });
    world.step(1.0 / 60);  // routines start once the build is done
    state.ResumeTiming();
    world.loadSceneNow("UnloadBenchEmpty");
  }
  state.SetComplexityN(n);
}
// The fit printed after the sizes (BM_UnloadScene_BigO) is the time per object when it is linear.
BENCHMARK(BM_UnloadScene)->Arg(1100)->Arg(11000)->Arg(33000)->Arg(110000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A save of 100 changed keys into the SQLite store on this machine's disk.
void BM_SaveHundredKeys(benchmark::State& state) {
  hf::Log::setStderr(false);
  const auto dir = std::filesystem::temp_directory_path() / ("hf-bench-prefs-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    auto prefs = hf::Prefs::open(dir);
    int round = 0;
    for (auto _ : state) {
      state.PauseTiming();
      ++round;
      for (int k = 0; k < 100; ++k) prefs->setInt("Key" + std::to_string(k), round * 1000 + k);
      state.ResumeTiming();
      if (!prefs->save()) state.SkipWithError("save failed");
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveHundredKeys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
