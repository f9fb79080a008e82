#pragma once
// Live reload for level designers: while `haulfield --level MODE N` plays in a window, an edit to
// that level's file reloads the "GamePlay" scene, so the change shows at once. The file's modification
// time and size are looked at once a second of real time; a headless run never installs it. A save
// that does not parse (a file half written, a typing slip) is named in the log and the level plays
// on as it was until the next save.
#include "engine/core/World.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace app {

class LevelReloader : public hf::Subsystem {
 public:
  // `path` is the level file the scene plays; it is looked at every `intervalSeconds` of the
  // world's real time (unscaled, so a paused or finished level reloads too).
  explicit LevelReloader(std::string path, double intervalSeconds = 1.0);

  void onFrameEnd(hf::World& world) override;

  const std::string& path() const { return path_; }
  int reloads() const { return reloads_; }
  // Saves that were not reloaded because the file did not parse.
  int refused() const { return refused_; }

 private:
  struct Stamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp stamp() const;

  std::string path_;
  double interval_;
  double nextLook_ = 0;
  Stamp seen_;
  int reloads_ = 0;
  int refused_ = 0;
};

}  // namespace app
