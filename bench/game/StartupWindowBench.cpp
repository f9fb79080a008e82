// The game in a window (needs a display: run it under xvfb-run): the time from spawning the process
// to its first frame shown (the boot screen, and the test track), with the game's own timeline of
// its start (counters t00_main .. tNN_first_swap: each stage's end, in ms after the spawn, medians
// over the runs), and the peak memory of a few seconds on the test track beside that of a bare
// SDL2 + OpenGL window of the same size (gl_floor), which tells the game's own share from the
// graphics stack's.
//
//   xvfb-run -a -s '-screen 0 1280x720x24 -noreset' build/bench/game/bench_startup_window
#include "GameProcess.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::GameProcess;

std::string dataDir() {
  return (std::filesystem::temp_directory_path() / ("hf-bench-window-" + std::to_string(getpid()))).string();
}

// Arg 0: the boot screen (a first run's consent panel); 1: the test track.
void BM_FirstFrameShown(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const std::string dir = dataDir();
  bench::StageMedians stages;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::vector<std::string> args{"--mute", "--data-dir", dir, "--frame-stats", "--seconds", "0.5",
                                  "--set", "promo.host=http://127.0.0.1:9"};
    if (state.range(0) == 1) args.insert(args.end(), {"--scene", "TestTrack"});
    GameProcess game(HF_GAME_BINARY, args);
    if (!game.running()) {
      state.SkipWithError("cannot start the game");
      break;
    }
    const bool shown = !game.waitForLine("First frame shown").empty();
    state.SetIterationTime(bench::msBetween(game.started(), bench::Clock::now()) / 1000.0);
    if (!shown) {
      state.SkipWithError("the game showed no frame");
      break;
    }
    stages.add(bench::startupStages(game.waitForLine("Start-up: "), game.started()));
    game.finish();
  }
  stages.report(state.counters);
  std::filesystem::remove_all(dir);
}
// The first runs also fill Mesa's shader cache; the figure is that of a player's usual start.
BENCHMARK(BM_FirstFrameShown)->ArgName("testtrack")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same for a bare window of the game's own kind (gl_floor: SDL2, GL 3.3 core, the driver
// preloaded as the game does, cleared and shown): what any game costs here before its own work.
void BM_FirstFrameOfABareGlWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    GameProcess floor(HF_GL_FLOOR_BINARY, {"1280x720", "0.3"});
    if (!floor.running()) {
      state.SkipWithError("cannot start gl_floor");
      break;
    }
    const bool shown = !floor.waitForLine("First frame shown").empty();
    state.SetIterationTime(bench::msBetween(floor.started(), bench::Clock::now()) / 1000.0);
    floor.finish();
    if (!shown) {
      state.SkipWithError("gl_floor showed no frame");
      break;
    }
  }
}
BENCHMARK(BM_FirstFrameOfABareGlWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PeakMemoryOnTheTestTrack(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const std::string dir = dataDir();
  double peak = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    GameProcess game(HF_GAME_BINARY, {"--mute", "--data-dir", dir, "--scene", "TestTrack", "--seconds", "4"});
    if (!game.running()) {
      state.SkipWithError("cannot start the game");
      break;
    }
    peak = std::max(peak, game.finish(false));
  }
  state.counters["peak_MB"] = peak;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PeakMemoryOnTheTestTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

// The highest peak of gl_floor run with `args`, as the counter peak_MB.
void peakMemoryOfGlFloor(benchmark::State& state, const std::vector<std::string>& args) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    GameProcess floor(HF_GL_FLOOR_BINARY, args);
    if (!floor.running()) {
      state.SkipWithError("cannot start gl_floor");
      break;
    }
    peak = std::max(peak, floor.finish(false));
  }
  state.counters["peak_MB"] = peak;
}

void BM_PeakMemoryOfABareGlWindow(benchmark::State& state) { peakMemoryOfGlFloor(state, {"1280x720", "4"}); }
BENCHMARK(BM_PeakMemoryOfABareGlWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same window drawing one lit triangle with a small program: the part of the game's share that
// any program drawing with a shader pays on this driver (its shader compiler and code generator).
void BM_PeakMemoryOfAGlWindowDrawingATriangle(benchmark::State& state) {
  peakMemoryOfGlFloor(state, {"1280x720", "4", "shaded"});
}
BENCHMARK(BM_PeakMemoryOfAGlWindowDrawingATriangle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
