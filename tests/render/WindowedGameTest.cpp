// The game program opened in a window: a script's screenshot and --screenshot-after write PNGs of
// what the window shows, and the run ends cleanly.
#include "support/GameProcess.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WindowedGameTest : public hf::test::GameProcessTest {
 protected:
  int run(std::vector<std::string> args) { return runGame(HF_GAME_BINARY, std::move(args)); }
  std::string log() const { return read("stderr.txt"); }
  // Width, height and how many distinct colours a PNG has (0, 0, 0 when it does not load).
  static std::tuple<int, int, std::size_t> inspect(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    if (!data) return {0, 0, 0};
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < w * h; i += 97)
      colours.push_back(static_cast<std::uint32_t>(data[i * 4]) << 16 | data[i * 4 + 1] << 8 | data[i * 4 + 2]);
    stbi_image_free(data);
    std::sort(colours.begin(), colours.end());
    return {w, h, static_cast<std::size_t>(std::unique(colours.begin(), colours.end()) - colours.begin())};
  }
};

TEST_F(WindowedGameTest, ScriptAndTimedScreenshotsShowTheScene) {
  const fs::path script = dir / "look.script", scripted = dir / "scripted.png", timed = dir / "timed.png";
  std::ofstream(script) << "wait-real 0.5\nscreenshot " << scripted.string() << "\nwait-real 0.3\nquit\n";
  const int code = run({"--scene", "ModelShowroom", "--window", "400x300", "--mute", "--data-dir", (dir / "data").string(),
                        "--script", script.string(), "--screenshot-after", "0.2", timed.string()});
  ASSERT_EQ(code, 0) << log();
  for (const auto& png : {scripted, timed}) {
    const auto [w, h, colours] = inspect(png);
    EXPECT_EQ(w, 400) << png << "\n" << log();
    EXPECT_EQ(h, 300) << png;
    EXPECT_GT(colours, 20u) << png << ": sky, field and models, not a blank window";
  }
}

TEST_F(WindowedGameTest, ABadWindowSizeIsAUsageErrorBeforeAnyWindowOpens) {
  const int code = run({"--scene", "ModelShowroom", "--window", "huge", "--mute", "--seconds", "0.3", "--data-dir",
                        (dir / "data").string()});
  EXPECT_EQ(code, 2) << log();
  EXPECT_NE(log().find("--window: expected WxH in pixels, such as 1280x720, found 'huge'"), std::string::npos) << log();
  EXPECT_EQ(log().find("Renderer:"), std::string::npos) << log();
}

// Sets an environment variable (or removes it) for the programs a test starts, and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(WindowedGameTest, ADisplayThatCannotBeReachedEndsTheRunInsteadOfPlayingUnseen) {
  const ScopedEnv display("DISPLAY", ":4093"), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
  const int code = run({"--mute", "--seconds", "2", "--data-dir", (dir / "data").string()});
  EXPECT_EQ(code, 3) << log();
  EXPECT_NE(log().find("Cannot open the window"), std::string::npos) << log();
}

}  // namespace
