#include "app/App.h"

#include "app/LevelReloader.h"
#include "app/Autoplay.h"
#include "app/RunRecording.h"
#include "app/script/ScriptRunner.h"
#include "app/script/TreeDump.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/backend/RunWindowed.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/StartupTimeline.h"
#include "engine/core/World.h"
#include "engine/platform/ProcessEnvironment.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/Prefs.h"
#include "scenes/LevelFile.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <tuple>
#include <utility>

namespace app {
namespace {

std::atomic<bool> g_stopSignal{false};

void onStopSignal(int) { g_stopSignal = true; }

void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// Virtual frames of a headless run, seconds.
constexpr double kHeadlessFrame = 1.0 / 60.0;

// The frame-time report of `--frame-stats`, at exit.
void reportFrameStats(const AppOptions& options, const hf::FrameStats& stats) {
  if (!options.frameStats) return;
  hf::log("Frame stats: {}", hf::FrameStats::describe(stats.summary()));
  if (!options.frameStatsFile.empty() && !stats.writeFile(options.frameStatsFile))
    hf::log("Frame stats: cannot write {}", options.frameStatsFile);
}

}  // namespace

bool bootIntoLevel(hf::World& world, const std::string& mode, int number) {
  const auto m = levels::modeFromName(mode);
  if (!m || number < 1 || number > 15) {
    hf::log("--level '{} {}': expected a mode (hill, offroad, city, bumpy) and a level number 1..15", mode, number);
    return false;
  }
  // The boot scene's managers start as at any start (the game state reads the store), without the
  // loading screen.
  world.build([&] { scenes::addBootManagers(world); });
  world.runFrames(1);
  GameManager* game = GameManager::Instance();
  if (!game) return false;
  // What the menu would set: the mode's flag, its selected level, the remembered tractor.
  game->IsHillMode = *m == levels::Mode::Hill;
  game->IsOffroadMode = *m == levels::Mode::Offroad;
  game->IsCityMode = *m == levels::Mode::City;
  game->IsBumpyMode = *m == levels::Mode::Bumpy;
  LevelList& list = *m == levels::Mode::Hill      ? game->HillLevelsDataList
                    : *m == levels::Mode::Offroad ? game->OffroadLevelsDataList
                    : *m == levels::Mode::City    ? game->CityLevelsDataList
                                                  : game->BumpyLevelsDataList;
  LevelItem* level = static_cast<std::size_t>(number) <= list.size() ? list[static_cast<std::size_t>(number - 1)].get() : nullptr;
  (*m == levels::Mode::Hill      ? game->SelectedHillLevel
   : *m == levels::Mode::Offroad ? game->SelectedOffroadLevel
   : *m == levels::Mode::City    ? game->SelectedCityLevel
                                 : game->SelectedBumpyLevel) = level;
  const auto truck = static_cast<std::size_t>(game->SelectedTruckIndex);
  game->SelectedTractor = truck < game->TrucksDataList.size() ? game->TrucksDataList[truck].get() : nullptr;
  return world.loadSceneNow("GamePlay");
}

std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/haulfield";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/haulfield";
  return ".haulfield";
}

void installServices(hf::World& world, const AppOptions& options) {
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  // A replay starts from the saved game of its recording, in memory: the player's is not touched.
  // So does the automated driver: what it wins is not the player's.
  const bool ownStore = options.replayFile.empty() && options.autoplayMode.empty();
  world.provide<hf::Prefs>(ownStore ? hf::Prefs::open(dataDir) : std::make_unique<hf::Prefs>());
  world.emplace<scenes::ContentFolder>(scenes::ContentFolder{options.contentDir.empty() ? defaultContentDir() : options.contentDir});
  // A player's run opens links in the desktop's browser or store; a headless run only records them.
  if (!options.headless) world.provide<hf::UrlOpener>(std::make_unique<hf::SystemUrlOpener>());
}

int run(const AppOptions& given) {
  // The graphics driver loads beside the game's own set-up; first, while no other thread runs, the
  // window's start is spared the work the game has no use for.
  if (!given.headless) {
    hf::quietenWindowStart();
    hf::Window::preloadDriver();
  }
  // Every way out of the run, a refused option as much as the window's end, waits for that loading.
  struct DriverAwaited {
    ~DriverAwaited() { hf::Window::awaitDriver(); }
  } driverAwaited;
  if (!given.logFile.empty() && !hf::Log::setFile(given.logFile))
    hf::log("Cannot open log file {}", given.logFile);

  const std::string contentDir = given.contentDir.empty() ? defaultContentDir() : given.contentDir;
  // A replay runs what it recorded, with its seed; a recording keeps the seed it ran with.
  std::optional<hf::Replay> replay;
  AppOptions options = given;
  if (options.autoplayMode == "all") return runAutoplayAll(options);
  if (!options.autoplayMode.empty()) {
    options.levelMode = options.autoplayMode;
    options.levelNumber = options.autoplayNumber;
  }
  std::optional<std::uint64_t> seed = given.seed;
  if (!given.replayFile.empty()) {
    std::string why;
    replay = hf::Replay::load(given.replayFile, &why);
    std::uint64_t replaySeed = 0;
    std::optional<AppOptions> again = replay ? replayOptions(*replay, given, contentDir, &replaySeed, &why) : std::nullopt;
    if (!again) {
      hf::log("Cannot play the replay {}: {}", given.replayFile, why);
      return 2;
    }
    options = *again;
    seed = replaySeed;
  } else if (!given.recordFile.empty() && !seed) {
    seed = std::random_device{}();
  }
  // Settings that are unknown or of a wrong value are one line each, and the run goes on without them.
  std::vector<std::string> settingProblems;
  hf::Settings::loadFile(contentDir + "/settings.json", &settingProblems);
  for (const auto& s : options.sets) hf::Settings::applyOverride(s, &settingProblems);
  for (const auto& line : settingProblems) hf::log("{}", line);
  hf::startup::mark("settings");
  std::string error;
  if (seed) hf::Random::seed(*seed);

  // A script that does not parse stops the run before the game starts.
  std::optional<Script> script;
  if (!options.script.empty()) {
    script = Script::load(options.script, &error);
    if (!script) {
      hf::log("{}", error);
      return 2;
    }
    // expect-log sees the boot's lines too.
    hf::Log::setCapture(true);
  }

  scenes::registerScenes();
  const bool ownScene = options.levelMode.empty() && options.scene != "GamePlay";
  if (ownScene && !hf::SceneRegistry::find(options.scene)) {
    hf::log("Scene '{}' is not registered; known scenes:", options.scene);
    for (auto& n : hf::SceneRegistry::names()) hf::log("  {}", n);
    return 2;
  }
  hf::World world;
  hf::FrameStats frameStats;
  catchStopSignals();
  // A replay opens its window at the size it was recorded in.
  std::optional<std::pair<int, int>> replayWindow;
  if (replay && !replay->frames.empty() && replay->frames.front().screenWidth > 0)
    replayWindow = {replay->frames.front().screenWidth, replay->frames.front().screenHeight};

  // The world's start: the store, the first scene and what drives the run. In a window it runs
  // beside the window's opening; a result other than 0 ends the run with that code.
  autoplay::Driver* driver = nullptr;
  hf::ReplayRecorder* recorder = nullptr;
  hf::ReplayPlayer* player = nullptr;
  ScriptRunner* runner = nullptr;
  auto prepareWorld = [&]() -> int {
    installServices(world, options);
    hf::startup::mark("store");
    if (options.quality) hf::screen(world).forcedQualityLevel = *options.quality;

    // A recording notes the saved game the run begins with; a replay begins with the one it noted.
    hf::Replay runStart;
    if (!options.recordFile.empty()) describeRun(runStart, options, contentDir, *seed, *world.get<hf::Prefs>());
    if (replay) restoreStore(*replay, *world.get<hf::Prefs>());

    // The level scene needs the game state's selection: on its own it opens hill level 1.
    if (!ownScene) {
      const bool direct = !options.levelMode.empty();
      if (!bootIntoLevel(world, direct ? options.levelMode : "hill", direct ? options.levelNumber : 1)) return 2;
      // A designer's window reloads the level when its file is saved (not while a run is recorded or
      // played back: the run would no longer be the level it names; nor under the automated driver,
      // whose demonstration a reload would throw back to the intro).
      if (direct && !options.headless && !replay && options.recordFile.empty() && given.autoplayMode.empty())
        world.provide<LevelReloader>(std::make_unique<LevelReloader>(
            levels::levelFilePath(contentDir, *levels::modeFromName(options.levelMode), options.levelNumber)));
    } else {
      world.loadSceneNow(options.scene);
    }
    hf::startup::mark("scene built");
    if (!options.recordAudio.empty()) hf::AudioSystem::of(world).startRecording(600);

    if (!given.autoplayMode.empty()) driver = &startDriver(world, options, contentDir);

    // Recording and playback begin with the first frame of the loop.
    if (!options.recordFile.empty()) {
      recorder = &world.provide<hf::ReplayRecorder>(std::make_unique<hf::ReplayRecorder>(world));
      recorder->replay().header = std::move(runStart.header);
    }
    if (replay) player = &world.provide<hf::ReplayPlayer>(std::make_unique<hf::ReplayPlayer>(world, std::move(*replay)));

    // The script drives the run and decides its exit code; the tree is printed when the run ends.
    if (script) runner = &world.provide<ScriptRunner>(std::make_unique<ScriptRunner>(std::move(*script)));
    return 0;
  };

  auto endRun = [&](int code) {
    if (recorder) {
      recorder->finish(world);
      if (!options.levelMode.empty())
        recorder->replay().setField("outcome", autoplay::outcomeName(autoplay::shownOutcome(world)));
      std::string error;
      if (!recorder->replay().save(options.recordFile, &error)) {
        hf::log("Recording: {}", error);
        if (code == 0) code = 1;
      } else {
        hf::log("Recorded {} frames to {}; final poses {}", recorder->replay().frames.size(), options.recordFile,
                recorder->replay().endPoses);
      }
    }
    if (driver && options.headless) {
      const int driven = reportDriver(*driver, world);
      if (code == 0) code = driven;
    }
    if (player) {
      const std::string poses = hf::poseHashText(world);
      const std::string& recorded = player->replay().endPoses;
      if (!player->finished()) {
        hf::log("Replay: stopped before its last frame; final poses {}", poses);
        if (code == 0) code = 1;
      } else if (!options.levelMode.empty() && player->replay().field("outcome") &&
                 *player->replay().field("outcome") != autoplay::outcomeName(autoplay::shownOutcome(world))) {
        hf::log("Replay: ended {}, recorded {}", autoplay::outcomeName(autoplay::shownOutcome(world)),
                *player->replay().field("outcome"));
        if (code == 0) code = 1;
      } else if (recorded.empty() || poses == recorded) {
        hf::log("Replay: played {} frames; final poses {}{}", player->replay().frames.size(), poses,
                recorded.empty() ? " (the recording has no final state to compare)" : ", as recorded");
      } else {
        hf::log("Replay: played {} frames; final poses {}, recorded {}: it ended elsewhere",
                player->replay().frames.size(), poses, recorded);
        if (code == 0) code = 1;
      }
    }
    if (!options.recordAudio.empty()) {
      auto& audio = hf::AudioSystem::of(world);
      // A recording asked for and not written is a failed run, as with --record.
      if (!hf::writeWav(options.recordAudio, audio.recording(), 2, audio.sampleRate()) && code == 0) code = 1;
    }
    if (options.dumpTree) std::fputs(dumpTree(world).c_str(), stdout);
    if (!runner) return code;
    if (!runner->finished() && !runner->lastClickFed()) {
      hf::log("{}:{}: the run stopped before the script's end", options.script, runner->currentLine());
      return 1;
    }
    return runner->exitCode();
  };

  if (!options.headless) {
    hf::WindowOptions window;
    window.fullscreen = options.fullscreen;
    if (!hf::parseWindowSize(options.windowSize, window.width, window.height))
      hf::log("Ignoring --window '{}': expected WxH, such as 1280x720", options.windowSize);
    hf::WindowedRun windowed;
    windowed.mute = options.mute;
    windowed.seconds = replay ? -1 : options.seconds;
    int prepared = 0;
    windowed.prepare = [&] { return prepared = prepareWorld(); };
    if (replay) {
      windowed.frameStep = [&player] { return player->nextStep(); };
      if (replayWindow) std::tie(window.width, window.height) = *replayWindow;
    }
    windowed.screenshotAfter = options.screenshotAfter;
    windowed.screenshotFile = options.screenshotFile;
    windowed.stopRequested = [&player] { return g_stopSignal.load() || (player && player->finished()); };
    windowed.maxFramesPerSecond = options.fpsCap;
    if (options.frameStats) windowed.frameStats = &frameStats;
    const int code = hf::runWindowed(world, window, windowed);
    if (prepared != 0) return prepared;
    reportFrameStats(options, frameStats);
    if (auto* p = world.get<hf::Prefs>()) p->flush();
    return endRun(code);
  }

  if (const int code = prepareWorld(); code != 0) return code;
  while (!world.quitRequested() && !g_stopSignal) {
    if (player) {
      if (player->finished()) break;
      world.step(player->nextStep());
      continue;
    }
    if (options.seconds >= 0 && world.time().realtimeSinceStartup >= options.seconds - 1e-9) break;
    if (driver && driver->finished()) break;
    // A tree dump alone shows the boot scene after its first frame.
    if (options.dumpTree && !runner && options.seconds < 0 && world.time().frameCount >= 1) break;
    // Headless frames are timed by the work they do (the clock is virtual).
    const auto begin = std::chrono::steady_clock::now();
    world.step(kHeadlessFrame);
    if (options.frameStats)
      frameStats.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
                     world.time().realtimeSinceStartup);
  }
  reportFrameStats(options, frameStats);

  // A clean quit keeps every change of the run.
  if (auto* p = world.get<hf::Prefs>()) p->flush();
  return endRun(0);
}

}  // namespace app
