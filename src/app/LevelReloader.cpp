#include "app/LevelReloader.h"

#include "engine/core/Log.h"
#include "scenes/LevelFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace app {

LevelReloader::LevelReloader(std::string path, double intervalSeconds)
    : path_(std::move(path)), interval_(intervalSeconds), seen_(stamp()) {
  hf::log("Level file {} reloads when it is saved", path_);
}

LevelReloader::Stamp LevelReloader::stamp() const {
  std::error_code ec;
  Stamp s;
  s.time = std::filesystem::last_write_time(path_, ec);
  if (ec) return {};
  s.size = std::filesystem::file_size(path_, ec);
  if (ec) return {};
  s.exists = true;
  return s;
}

void LevelReloader::onFrameEnd(hf::World& world) {
  const double now = world.time().realtimeSinceStartup;
  if (now < nextLook_) return;
  nextLook_ = now + interval_;
  const Stamp s = stamp();
  // A file being saved may be gone for a moment: wait until it is back, then reload what it holds.
  if (!s.exists || s == seen_) return;
  seen_ = s;
  // Only the level being played reloads; a designer who went on to the menu stays there.
  if (world.activeSceneName() != "GamePlay") return;
  std::stringstream text;
  text << std::ifstream(path_, std::ios::binary).rdbuf();
  std::string field, what;
  if (!levels::parseLevel(text.str(), &field, &what)) {
    hf::log("Level file {}: {}: {}; the level plays on as it was until the next save", path_, field, what);
    ++refused_;
    return;
  }
  hf::log("Level file {} changed: reloading the level", path_);
  ++reloads_;
  world.loadScene("GamePlay");
}

}  // namespace app
