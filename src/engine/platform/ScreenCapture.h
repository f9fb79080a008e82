#pragma once
// Saving what is on the screen to a picture file, for scripts and players. The windowed backend
// provides it as a world service under this interface type:
//   world.provide<hf::ScreenCapture>(std::make_unique<MyCapture>(...));
// A headless world has none; callers log one line and go on.
#include <string>

namespace hf {

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Writes the frame drawn last to `path` as a PNG. False (and one log line) when it cannot.
  virtual bool capture(const std::string& path) = 0;
};

}  // namespace hf
