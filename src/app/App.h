#pragma once
// The game's process: options from the command line, the world with its services, the loop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hf {
class World;
}

namespace app {

struct AppOptions {
  bool headless = false;            // null backends, virtual clock, no sleeping
  std::string dataDir;              // empty: $XDG_DATA_HOME/haulfield
  std::string contentDir;           // empty: $HF_CONTENT_DIR, else beside the program
  std::string logFile;              // also write the log here
  std::string scene = "Loading";    // the scene to boot
  double seconds = -1;              // stop cleanly after this much loop time; < 0 runs until quit
  std::vector<std::string> sets;    // KEY=VALUE setting overrides
  std::optional<std::uint64_t> seed;
  // The window (ignored when headless).
  std::string windowSize = "1280x720";  // WxH pixels
  bool fullscreen = false;
  bool mute = false;                    // no sound device
  double screenshotAfter = -1;          // seconds of real time; < 0: no screenshot
  std::string screenshotFile;
  std::string script;                   // automation script to run; empty: none
  bool dumpTree = false;                // print the hierarchy when the run ends
  bool frameStats = false;              // print the frame-time summary at exit
  std::string frameStatsFile;           // also write every frame time here; empty: none
  int fpsCap = 60;                      // frame limiter of a windowed run; 0: none
  std::optional<int> quality;           // draw at this quality level whatever the store holds
  std::string recordAudio;              // write what the run sounded like to this WAV; empty: none
  // Opens a level directly (designers, tests, the automated driver): mode hill, offroad, city or
  // bumpy, and the level's number 1..15. Empty: the usual boot.
  std::string levelMode;
  int levelNumber = 0;
  // Write the run frame by frame to this file (a replay) / play such a file back; empty: neither.
  std::string recordFile;
  std::string replayFile;
  std::string build;  // the version line of this build, written into recordings
  // The automated driver plays level `autoplayNumber` of `autoplayMode`, or every level when the
  // mode is "all". Empty: a player plays.
  std::string autoplayMode;
  int autoplayNumber = 0;
};

std::string defaultDataDir();
std::string defaultContentDir();

// Runs the game; returns the process exit code.
int run(const AppOptions& options);

// Starts the boot scene's managers, selects level `number` of `mode` as the menu would, and loads
// "GamePlay" (false and one log line for an unknown mode or number).
bool bootIntoLevel(hf::World& world, const std::string& mode, int number);

// The platform services every world of the game has (also used by tests that boot real scenes).
void installServices(hf::World& world, const AppOptions& options);

}  // namespace app
