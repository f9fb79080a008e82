// Every level played by the automated driver, headless, one after another in one process (what
// `haulfield --autoplay all` does): the wall time of the whole table. Run it on two cores:
//   taskset -c 0,1 build/bench/autoplay/bench_autoplay
// The table with the slowest level goes to stdout before the figures.
#include "app/App.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_AutoplayAllLevels(benchmark::State& state) {
  hf::Log::setStderr(false);
  app::AppOptions options;
  options.headless = true;
  options.autoplayMode = "all";
  if (const char* content = std::getenv("HF_CONTENT_DIR")) options.contentDir = content;
  int notCompleted = 0;
  for (auto _ : state) notCompleted = app::run(options);
  state.counters["all_completed"] = notCompleted == 0 ? 1 : 0;
  hf::Log::setStderr(true);
}
BENCHMARK(BM_AutoplayAllLevels)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
