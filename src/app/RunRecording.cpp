/*
 * Carries the conditions of a run through a replay's header. describeRun writes the build, the
 * level with its file's hash or else the scene, the seed, the setting overrides and the saved
 * values. For playback, replayOptions turns the header back into options and refuses a level whose
 * file has changed, while restoreStore puts the saved values into a store. Writer and readers
 * share the key names and the "first space separates" form of the values, so they have to change
 * together.
 */
#include "app/RunRecording.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "scenes/LevelFile.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace app {
namespace {

bool printable(const std::string& s) {
  // The unsigned type matters: as signed chars, the bytes of UTF-8 text above 0x7f would be
  // negative and count as control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

std::string fileHash(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // An empty result means the file could not be opened; replayOptions reads it as missing.
  if (!f) return {};
  // Each byte is xored in and the product wraps at 64 bits. Changing either constant or the order
  // would make replayOptions refuse every level recorded before, since the hashes would no longer
  // match.
  std::uint64_t h = 1469598103934665603ull;
  for (std::istreambuf_iterator<char> it(f), end; it != end; ++it)
    h = (h ^ static_cast<unsigned char>(*it)) * 1099511628211ull;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::string levelFileOf(const AppOptions& options, const std::string& contentDir) {
  if (options.levelMode.empty()) return {};
  const auto mode = levels::modeFromName(options.levelMode);
  if (!mode) return {};
  return levels::levelFilePath(contentDir, *mode, options.levelNumber);
}

void describeRun(hf::Replay& replay, const AppOptions& options, const std::string& contentDir, std::uint64_t seed,
                 const hf::Prefs& store) {
  replay.setField("build", options.build.empty() ? "unknown" : options.build);
  if (!options.levelMode.empty()) {
    // Written as "hill 7"; replayOptions splits it at the space.
    replay.setField("level", options.levelMode + ' ' + std::to_string(options.levelNumber));
    const std::string file = levelFileOf(options, contentDir);
    replay.setField("level-hash", fileHash(file));
  } else {
    replay.setField("scene", options.scene);
  }
  replay.setField("seed", std::to_string(seed));
  // Appended instead of set, because there is one "set" entry for each override; their order is
  // kept for playback.
  for (const auto& s : options.sets)
    if (printable(s)) replay.header.emplace_back("set", s);
  for (const auto& [key, value] : store.entries()) {
    // The key ends at the first space when it is read back, so a key that contains one could not
    // be restored and is left out.
    if (key.find(' ') != std::string::npos || !printable(key)) continue;
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      replay.header.emplace_back("pref-int", key + ' ' + std::to_string(*i));
    } else if (const auto& s = std::get<std::string>(value); printable(s)) {
      replay.header.emplace_back("pref-text", key + ' ' + s);
    } else {
      hf::log("Recording: the saved value of '{}' holds a control character and is left out", key);
    }
  }
}

std::optional<AppOptions> replayOptions(const hf::Replay& replay, const AppOptions& base, const std::string& contentDir,
                                        std::uint64_t* seed, std::string* why) {
  // Starting from `base` keeps this run's own choices, such as headless or the window size; only
  // what the recording decides is cleared and filled in again.
  AppOptions o = base;
  o.levelMode.clear();
  o.levelNumber = 0;
  o.sets.clear();
  if (const auto* level = replay.field("level")) {
    const auto space = level->find(' ');
    o.levelMode = level->substr(0, space);
    // Without a space the number is empty, from_chars fails on it, and the recording is refused
    // below.
    const std::string n = space == std::string::npos ? "" : level->substr(space + 1);
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), o.levelNumber);
    if (ec != std::errc() || end != n.data() + n.size() || !levels::modeFromName(o.levelMode)) {
      *why = "it names no level that exists ('" + *level + "')";
      return std::nullopt;
    }
    const std::string file = levelFileOf(o, contentDir);
    const auto* recorded = replay.field("level-hash");
    const std::string now = fileHash(file);
    // A recording with no hash is refused too, since nothing then shows that the level is the
    // same.
    if (!recorded || *recorded != now) {
      *why = "the level file " + file + " changed since it was recorded" +
             (now.empty() ? " (it is missing now)" : "");
      return std::nullopt;
    }
  } else if (const auto* scene = replay.field("scene")) {
    o.scene = *scene;
  } else {
    *why = "it says neither the level nor the scene it ran";
    return std::nullopt;
  }
  for (auto& [k, v] : replay.header)
    if (k == "set") o.sets.push_back(v);
  *seed = 0;
  // A recording without a seed plays with 0. The seed goes out through the pointer; o.seed keeps
  // what `base` had.
  if (const auto* s = replay.field("seed")) {
    const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), *seed);
    if (ec != std::errc() || end != s->data() + s->size()) {
      *why = "its seed '" + *s + "' is not a whole number";
      return std::nullopt;
    }
  }
  // Another build is only logged, whereas a changed level file stops the playback.
  if (const auto* build = replay.field("build"); !build || *build != base.build)
    hf::log("Replay: recorded by {}, played by {}; it may end elsewhere", build ? *build : "an unknown build",
            base.build.empty() ? "an unknown build" : base.build);
  return o;
}

// Writes only the keys the recording names; other values already in the store stay as they are.
void restoreStore(const hf::Replay& replay, hf::Prefs& store) {
  for (auto& [k, v] : replay.header) {
    if (k != "pref-int" && k != "pref-text") continue;
    // Only the first space separates, so a text value keeps its own: "name a b" restores "a b"
    // under "name".
    const auto space = v.find(' ');
    if (space == std::string::npos) continue;
    const std::string key = v.substr(0, space), value = v.substr(space + 1);
    if (k == "pref-text") {
      store.setString(key, value);
      continue;
    }
    std::int32_t i = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), i);
    // A number that does not parse in full or does not fit 32 bits is skipped without a message,
    // and the store keeps what it had for that key.
    if (ec == std::errc() && end == value.data() + value.size()) store.setInt(key, i);
  }
}

}  // namespace app
