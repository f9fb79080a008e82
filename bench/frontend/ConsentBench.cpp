// From process start to the consent panel's first frame in a window: the game is started on a new
// store (so the first-run panel shows). The benchmark sleeps on the game's log until the game says
// it swapped its first frame, then looks at one region of the X screen (the lower middle, where the
// panel's yellow button is) until the button is there: the figure is spawn to the panel seen on the
// screen, and the few small reads cost the starting game next to nothing. It also reports the
// game's own timeline (counters t00_main .. tNN_first_swap, ms after the spawn, medians) and the
// number of reads. Needs a display (xvfb-run -a -s '-screen 0 1280x720x24 -noreset' bench_consent).
#include "GameProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// The main button's face colour (0.99, 0.78, 0.16) on the screen, within a little rounding.
bool yellow(unsigned long pixel, const XImage& image) {
  const int r = static_cast<int>((pixel & image.red_mask) >> 16);
  const int g = static_cast<int>((pixel & image.green_mask) >> 8);
  const int b = static_cast<int>(pixel & image.blue_mask);
  return std::abs(r - 252) < 8 && std::abs(g - 199) < 8 && std::abs(b - 41) < 10;
}

// True when the lower middle of the screen (half its width, its lower half) holds the button's
// colour on a grid of its pixels.
bool consentOnScreen(Display* d) {
  const Window root = DefaultRootWindow(d);
  XWindowAttributes attrs{};
  XGetWindowAttributes(d, root, &attrs);
  const int x0 = attrs.width / 4, y0 = attrs.height / 2;
  const int w = attrs.width / 2, h = attrs.height / 2;
  XImage* image = XGetImage(d, root, x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  int hits = 0;
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4)
      if (yellow(XGetPixel(image, x, y), *image)) ++hits;
  XDestroyImage(image);
  return hits > 20;
}

void BM_StartToConsentFrame(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("hf-bench-consent-" + std::to_string(getpid()));
  bench::StageMedians stages;
  int allPolls = 0, runs = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    bench::GameProcess game(HF_GAME_BINARY, {"--window", "1280x720", "--mute", "--seconds", "20", "--data-dir",
                                             dir.string(), "--frame-stats", "--set", "promo.host=http://127.0.0.1:9"});
    if (!game.running()) {
      state.SkipWithError("cannot start the game");
      break;
    }
    // Nothing can be on the screen before the game's first swap.
    if (game.waitForLine("First frame shown").empty()) {
      state.SkipWithError("the game showed no frame");
      break;
    }
    bool seen = false;
    int polls = 0;
    while (bench::Clock::now() - game.started() < std::chrono::seconds(10)) {
      ++polls;
      if (consentOnScreen(display)) {
        seen = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto end = bench::Clock::now();
    if (!seen) {
      state.SkipWithError("the consent panel never showed");
      break;
    }
    stages.add(bench::startupStages(game.waitForLine("Start-up: "), game.started()));
    game.finish();
    state.SetIterationTime(bench::msBetween(game.started(), end) / 1000.0);
    allPolls += polls;
    ++runs;
    // The window closes before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  stages.report(state.counters);
  if (runs) state.counters["polls"] = static_cast<double>(allPolls) / runs;
  std::filesystem::remove_all(dir);
  XCloseDisplay(display);
}
BENCHMARK(BM_StartToConsentFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
