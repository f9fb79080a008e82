#pragma once
// What a recorded run says about itself, and the check before one is played back: the build, the
// scene or level (with a hash of its level file), the seed, the setting overrides and the saved game
// as the run began. The frames themselves are the platform's (hf::Replay).
#include "app/App.h"
#include "engine/replay/Replay.h"

#include <cstdint>
#include <optional>
#include <string>

namespace hf {
class Prefs;
}

namespace app {

// FNV-1a of a file's bytes, 16 hexadecimal digits; empty when it cannot be read.
std::string fileHash(const std::string& path);

// The level file a run of `options` plays, or empty (a scene that is not a level).
std::string levelFileOf(const AppOptions& options, const std::string& contentDir);

// Writes the header of a recording of this run.
void describeRun(hf::Replay& replay, const AppOptions& options, const std::string& contentDir, std::uint64_t seed,
                 const hf::Prefs& store);

// The options that run `replay` again (scene or level, settings, seed), from `base` (the window's).
// Nothing and one line in `why` when the replay cannot be played here: its level file changed, or
// its header does not say what it ran.
std::optional<AppOptions> replayOptions(const hf::Replay& replay, const AppOptions& base, const std::string& contentDir,
                                        std::uint64_t* seed, std::string* why);

// Puts the saved game a recording began with into `store`.
void restoreStore(const hf::Replay& replay, hf::Prefs& store);

}  // namespace app
