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
