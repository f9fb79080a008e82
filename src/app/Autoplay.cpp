/*
 * Plays levels with the automated driver and turns each result into text and an exit code. For a
 * single level, startDriver puts a driver into a world that has already booted that level and
 * steps nothing itself; reportDriver is called once the run is over. runAutoplayAll does the whole
 * job in one process, with a new world, a driver and a stepping loop for each level file it finds.
 * Both paths take their wording from outcomeText, so a report line and a table row describe the
 * same ending alike.
 */
#include "app/Autoplay.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "level/PlayUI.h"
#include "scenes/LevelFile.h"
#include "scenes/Scenes.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// No level is played longer than this (game seconds); the countdowns are far shorter.
constexpr double kMostSeconds = 1200;

// Minutes and two-digit seconds: 125 gives "2:05". A negative count stands for a time that is not
// known and prints as dashes, which keeps the table's columns aligned.
std::string clock(int seconds) {
  if (seconds < 0) return "--:--";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
  return buf;
}

std::string place(const std::optional<hf::Vec2>& at) {
  if (!at) return "not in the level";
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", at->x, at->y);
  return buf;
}

// The outcome, and for a drive that did not complete the level what ended it: the cause the level
// gives (a hurdle hit, water, cargo dropped, time up) with its game time, or the phase the driver
// was stuck at, and where the tractor and the load stood at the end.
std::string outcomeText(const autoplay::Driver& d, const hf::World& world) {
  std::string text = autoplay::outcomeName(d.outcome());
  // These two endings need no cause, so they return before the time and the positions are added.
  if (d.outcome() == autoplay::Outcome::Completed || d.outcome() == autoplay::Outcome::TakenOver) return text;
  if (d.outcome() == autoplay::Outcome::Stuck) text += std::string(" at the ") + autoplay::phaseName(d.stuckAt()) + " phase";
  // The game time of the cause (a dropped piece's contact, 3 s before its fail), else of the end.
  const PlayUI::EndCause* cause = PlayUI::Instance ? &PlayUI::Instance->endCause() : nullptr;
  // An end cause with empty text counts as none; the world's current game time is then printed
  // instead of the cause's.
  const bool told = cause && !cause->what.empty();
  char when[48];
  std::snprintf(when, sizeof when, " at %.1f s", told ? cause->gameTime : world.time().time);
  text += when;
  if (told) text += ": " + cause->what;
  return text + "; tractor " + place(d.tractorAt()) + ", load " + place(d.loadAt());
}

}  // namespace

levels::LevelLayout autoplayLayout(const std::string& contentDir, const std::string& mode, int number) {
  const auto m = levels::modeFromName(mode);
  return m ? levels::readLevelFile(levels::levelFilePath(contentDir, *m, number)) : levels::defaultLevel();
}

autoplay::Driver& startDriver(hf::World& world, const AppOptions& options, const std::string& contentDir) {
  // The world takes ownership of the driver, so the returned reference must not outlive the world.
  // The layout comes from levelMode and levelNumber, not from autoplayMode and autoplayNumber, so
  // the options passed in must name the level there.
  auto& driver = world.provide<autoplay::Driver>(std::make_unique<autoplay::Driver>(
      world, autoplayLayout(contentDir, options.levelMode, options.levelNumber)));
  if (options.headless) {
    driver.onPhase = [](const std::string& phase, double t) {
      std::printf("%8.1f s  %s\n", t, phase.c_str());
      std::fflush(stdout);
    };
  } else {
    driver.yieldToPlayer = true;
  }
  return driver;
}

int reportDriver(const autoplay::Driver& d, const hf::World& world) {
  const std::string outcome = outcomeText(d, world);
  std::printf("Outcome: %s; countdown %s, time left %s\n", outcome.c_str(), clock(d.countdown()).c_str(),
              clock(d.timeLeft()).c_str());
  std::fflush(stdout);
  // Every other outcome gives 1, including a demonstration that the player took over.
  return d.outcome() == autoplay::Outcome::Completed ? 0 : 1;
}

int runAutoplayAll(const AppOptions& options) {
  const std::string contentDir = options.contentDir.empty() ? defaultContentDir() : options.contentDir;
  scenes::registerScenes();
  std::printf("%-8s %5s %9s %9s %13s  %s\n", "mode", "level", "countdown", "time used", "time to spare", "outcome: what ended it");
  int notCompleted = 0;
  std::string slowest;
  double slowestWall = 0;
  for (const char* mode : {"hill", "offroad", "city", "bumpy"}) {
    for (int n = 1; n <= 15; ++n) {
      const auto begin = std::chrono::steady_clock::now();
      const std::string file = levels::levelFilePath(contentDir, *levels::modeFromName(mode), n);
      std::string outcome;
      // A level that never runs keeps -1 in both, which clock() prints as "--:--".
      int countdown = -1, left = -1;
      if (!std::filesystem::exists(file)) {
        outcome = "no level file";
      } else {
        AppOptions o = options;
        o.headless = true;
        o.levelMode = mode;
        o.levelNumber = n;
        // The world lives only inside this branch, so no state carries over from one level to the
        // next. What the table row needs is copied out below, before the world and its driver are
        // destroyed.
        hf::World world;
        installServices(world, o);
        if (!bootIntoLevel(world, mode, n)) {
          outcome = "did not open";
        } else {
          // The loop below ends when the driver finishes, at the game-time limit, or when the
          // world is asked to quit. The step is fixed, so it runs as fast as the machine allows.
          auto& driver = world.provide<autoplay::Driver>(
              std::make_unique<autoplay::Driver>(world, autoplayLayout(contentDir, mode, n)));
          while (!driver.finished() && world.time().time < kMostSeconds && !world.quitRequested()) world.step(kFrame);
          outcome = outcomeText(driver, world);
          countdown = driver.countdown();
          left = driver.timeLeft();
          if (driver.outcome() != autoplay::Outcome::Completed) ++notCompleted;
        }
      }
      // Levels that were played are counted above by the driver's outcome; these two texts cover
      // the rest. They must match the strings assigned above exactly, or such a level would go
      // uncounted.
      if (outcome == "no level file" || outcome == "did not open") ++notCompleted;
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      if (wall > slowestWall) {
        slowestWall = wall;
        slowest = std::string(mode) + ' ' + std::to_string(n);
      }
      // With a countdown of 180 and 42 left, 138 seconds were used, shown as "2:18". Unless both
      // are known the result stays unknown.
      const int used = countdown >= 0 && left >= 0 ? countdown - left : -1;
      std::printf("%-8s %5d %9s %9s %13s  %s\n", mode, n, clock(countdown).c_str(), clock(used).c_str(),
                  clock(left).c_str(), outcome.c_str());
      std::fflush(stdout);
    }
  }
  // The 60 is the four modes times fifteen levels of the loops above and has to change with them.
  std::printf("%d of 60 levels not completed; slowest to play: %s (%.2f s)\n", notCompleted, slowest.c_str(),
              slowestWall);
  return notCompleted == 0 ? 0 : 1;
}

}  // namespace app
