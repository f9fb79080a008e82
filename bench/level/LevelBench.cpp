// The level scene's figures: loading "GamePlay" headless and to the first frame in a window, a level
// played headless while towing (how much faster than real time), and a level drawn at 1280x720 in a
// window while the tractor tows its load along the road, with the peak memory of the process.
//   bench_level [--level MODE N] [--frames N]   (before Google Benchmark's own flags)
#include "app/App.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/GlRenderer.h"
#include "engine/backend/Window.h"
#include "engine/core/FrameStats.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/vehicle/VehicleController.h"
#include "level/PlayUI.h"
#include "scenes/LevelFile.h"
#include "scenes/Scenes.h"
#include "scenes/Vehicles.h"
#include "state/GameManager.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace hf;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string mode = "hill";
  int level = 1;
  int frames = 600;
};

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void provideServices(World& w) {
  w.provide<Prefs>(std::make_unique<Prefs>());
  const char* env = std::getenv("HF_CONTENT_DIR");
  w.emplace<scenes::ContentFolder>(scenes::ContentFolder{env ? env : "content"});
}

// The boot managers and the selection, as --level opens a level; the scene is loaded by the caller.
bool openLevel(World& w, const Options& o) { return app::bootIntoLevel(w, o.mode, o.level); }

// From the loaded level to towing: the player gets in, the load is hitched to the tractor as the
// attach button hitches it, and the tractor pulls away along its road with the gas held.
VehicleController* startTowing(World& w) {
  VehicleController* vc = nullptr;
  for (auto* v : w.findObjectsOfType<VehicleController>()) vc = v;
  if (!vc) return nullptr;
  GameObject* load = nullptr;
  for (const char* name : {"Trailer", "Car", "Bus1"})
    if ((load = w.find(name))) break;
  if (GameObject* cam = w.find("DriveMainCamera")) cam->setActive(true);
  if (GameObject* drive = w.find("DriveCanvas")) drive->setActive(true);
  for (const char* hidden : {"PlayUI/LevelIntroPanel", "FPCanvas"})
    if (GameObject* o = w.find(hidden)) o->setActive(false);
  // The engine button: engine, driving panel, lights, minimap and countdown, as a player starts it.
  if (PlayUI::Instance) PlayUI::Instance->OnStartEngineClick();
  if (!vc->engineRunning()) vc->startEngine();
  if (load) scenes::hitchTrailer(*load, vc->gameObject());
  vc->controls.throttle = 0.55f;
  return vc;
}

void loadHeadless(benchmark::State& state, Options o) {
  Log::setStderr(false);
  World w;
  provideServices(w);
  if (!openLevel(w, o)) {
    state.SkipWithError("the level did not open");
    return;
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    w.loadSceneNow("GamePlay");
    w.step(1.0 / 60);
    state.SetIterationTime(seconds(start));
  }
  state.counters["objects"] = static_cast<double>(w.objectCount());
  state.counters["peak_MB"] = peakMegabytes();
}

void loadToFirstFrame(benchmark::State& state, Options o) {
  Log::setStderr(false);
  WindowOptions wo;
  wo.width = 1280;
  wo.height = 720;
  wo.hidden = true;
  wo.vsync = false;
  std::string error;
  auto window = Window::open(wo, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  World w;
  auto& renderer = w.provide<GlRenderer>(std::make_unique<GlRenderer>(std::move(window)));
  w.emplace<Screen>().qualityLevel = 0;
  provideServices(w);
  if (!openLevel(w, o)) {
    state.SkipWithError("the level did not open");
    return;
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    w.loadSceneNow("GamePlay");
    w.step(1.0 / 60);
    renderer.finish();
    state.SetIterationTime(seconds(start));
  }
  state.counters["peak_MB"] = peakMegabytes();
}

void towHeadless(benchmark::State& state, Options o, bool mixed) {
  Log::setStderr(false);
  World w;
  provideServices(w);
  // Headless nobody hears the sound, so it is not synthesised. Mixed: as if it were listened to
  // (the peak meter on), the null device mixes every sample on the main thread, as a device
  // would on its own (the split of the frame between the game and the sound synthesis).
  if (mixed) AudioSystem::of(w).setMetering(true);
  if (!openLevel(w, o) || !startTowing(w)) {
    state.SkipWithError("the level did not open");
    return;
  }
  w.runFrames(60);
  std::int64_t frames = 0;
  for (auto _ : state) {
    w.step(1.0 / 60);
    ++frames;
  }
  // Game seconds per real second.
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = peakMegabytes();
}

void renderTowing(benchmark::State& state, Options o) {
  Log::setStderr(false);
  WindowOptions wo;
  wo.width = 1280;
  wo.height = 720;
  wo.hidden = true;
  wo.vsync = false;
  std::string error;
  auto window = Window::open(wo, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  World w;
  auto& renderer = w.provide<GlRenderer>(std::make_unique<GlRenderer>(std::move(window)));
  w.emplace<Screen>().qualityLevel = 0;
  provideServices(w);
  if (!openLevel(w, o) || !startTowing(w)) {
    state.SkipWithError("the level did not open");
    return;
  }
  for (int i = 0; i < 30; ++i) w.step(1.0 / 60);
  renderer.finish();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    w.step(1.0 / 60);
    renderer.finish();
    const double s = seconds(start);
    state.SetIterationTime(s);
    ms.push_back(s * 1000);
  }
  const auto& st = renderer.stats();
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["fps_median"] = 1000.0 / std::max(percentile(ms, 0.5), 1e-6);
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["peak_MB"] = peakMegabytes();
}

bool parseOptions(int& argc, char** argv, Options& o) {
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--level" && i + 2 < argc) {
      o.mode = argv[++i];
      o.level = std::atoi(argv[++i]);
    } else if (a == "--frames" && i + 1 < argc) {
      o.frames = std::max(std::atoi(argv[++i]), 10);
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  return levels::modeFromName(o.mode) && o.level >= 1 && o.level <= 15;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parseOptions(argc, argv, opt)) {
    std::fprintf(stderr, "--level MODE N: mode hill, offroad, city or bumpy, N 1..15\n");
    return 2;
  }
  scenes::registerScenes();
  const std::string tag = "/" + opt.mode + ":" + std::to_string(opt.level);
  benchmark::RegisterBenchmark(("loadHeadless" + tag).c_str(), [opt](benchmark::State& s) { loadHeadless(s, opt); })
      ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("loadToFirstFrame" + tag).c_str(), [opt](benchmark::State& s) { loadToFirstFrame(s, opt); })
      ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("towHeadless" + tag).c_str(), [opt](benchmark::State& s) { towHeadless(s, opt, false); })
      ->Iterations(opt.frames * 3)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("towHeadlessSoundMixed" + tag).c_str(), [opt](benchmark::State& s) { towHeadless(s, opt, true); })
      ->Iterations(opt.frames * 3)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("renderTowing/quality:0" + tag).c_str(), [opt](benchmark::State& s) { renderTowing(s, opt); })
      ->Iterations(opt.frames)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
