// From process start to the consent panel's first frame in a window: the game is started on a new
// store (so the first-run panel shows) and the X screen is watched until the panel's yellow button
// is on it. Needs a display (xvfb-run -a -s '-screen 0 1280x720x24 -noreset' bench_consent).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace {

// The main button's face colour (0.99, 0.78, 0.16) on the screen, within a little rounding.
bool yellow(unsigned long pixel, const XImage& image) {
  const int r = static_cast<int>((pixel & image.red_mask) >> 16);
  const int g = static_cast<int>((pixel & image.green_mask) >> 8);
  const int b = static_cast<int>(pixel & image.blue_mask);
  return std::abs(r - 252) < 8 && std::abs(g - 199) < 8 && std::abs(b - 41) < 10;
}

// True when a grid of the screen's pixels holds the button's colour.
bool consentOnScreen(Display* d) {
  const Window root = DefaultRootWindow(d);
  XWindowAttributes attrs{};
  XGetWindowAttributes(d, root, &attrs);
  XImage* image = XGetImage(d, root, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  int hits = 0;
  for (int y = 0; y < attrs.height; y += 6)
    for (int x = 0; x < attrs.width; x += 6)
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
  const std::string dataDir = dir.string();
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    const char* argv[] = {HF_GAME_BINARY, "--window", "1280x720", "--mute", "--seconds", "20", "--data-dir",
                          dataDir.c_str(), "--set", "promo.host=http://127.0.0.1:9", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, HF_GAME_BINARY, &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start the game");
      break;
    }
    bool seen = false;
    int polls = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
      ++polls;
      if (consentOnScreen(display)) {
        seen = true;
        break;
      }
    }
    const auto end = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (!seen) {
      state.SkipWithError("the consent panel never showed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.counters["polls"] = polls;
    // The window closes before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::filesystem::remove_all(dir);
  XCloseDisplay(display);
}
BENCHMARK(BM_StartToConsentFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
