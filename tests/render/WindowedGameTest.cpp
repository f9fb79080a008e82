// The game program opened in a window: a script's screenshot and --screenshot-after write PNGs of
// what the window shows, and the run ends cleanly.
#include "support/GameProcess.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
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
  // The mean colour of each of 12 bands down the left tenth of a PNG (clear of the boot screen's
  // panel and title); empty when it does not load.
  static std::vector<std::array<double, 3>> leftBands(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    if (!data) return {};
    constexpr int kBands = 12;
    std::vector<std::array<double, 3>> bands(kBands, {0, 0, 0});
    std::vector<int> counts(kBands, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 10; ++x) {
        const int b = y * kBands / h;
        for (int c = 0; c < 3; ++c) bands[b][c] += data[(y * w + x) * 4 + c];
        ++counts[b];
      }
    stbi_image_free(data);
    for (int b = 0; b < kBands; ++b)
      for (int c = 0; c < 3; ++c) bands[b][c] /= std::max(counts[b], 1);
    return bands;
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

TEST_F(WindowedGameTest, AnUnknownSceneIsRefusedBeforeAnyWindowOpens) {
  EXPECT_EQ(run({"--scene", "Nowhere", "--mute", "--seconds", "0.3", "--data-dir", (dir / "data").string()}), 2);
  EXPECT_NE(log().find("Scene 'Nowhere' is not registered"), std::string::npos) << log();
  EXPECT_EQ(log().find("Renderer:"), std::string::npos) << log();
}

// The stages of the "Start-up:" line: each name with its end in ms after main.
std::vector<std::pair<std::string, double>> startupStages(const std::string& log) {
  std::vector<std::pair<std::string, double>> stages;
  const auto at = log.find("Start-up: main at ");
  if (at == std::string::npos) return stages;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  const auto semi = line.find("; ");
  for (std::size_t pos = semi == std::string::npos ? line.size() : semi + 2; pos < line.size();) {
    const auto end = std::min(line.find(", ", pos), line.size());
    const std::string part = line.substr(pos, end - pos);
    if (const auto plus = part.rfind(" +"); plus != std::string::npos)
      stages.emplace_back(part.substr(0, plus), std::atof(part.c_str() + plus + 2));
    pos = end + 2;
  }
  return stages;
}

TEST_F(WindowedGameTest, AFirstStartShowsTheConsentPanelInItsFirstFrameAndTellsWhereTheStartWent) {
  // Taken at the first frame: the panel is there from the start, with its yellow choice.
  const fs::path first = dir / "first.png";
  ASSERT_EQ(run({"--window", "640x360", "--mute", "--seconds", "1", "--data-dir", (dir / "data").string(),
                 "--frame-stats", "--screenshot-after", "0", first.string(), "--set", "promo.host=http://127.0.0.1:9"}),
            0)
      << log();
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(first.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr) << log();
  int yellow = 0;
  for (int i = 0; i < w * h; ++i)
    yellow += std::abs(data[i * 4] - 252) < 8 && std::abs(data[i * 4 + 1] - 199) < 8 && std::abs(data[i * 4 + 2] - 41) < 10;
  stbi_image_free(data);
  EXPECT_GT(yellow, 2000) << "the consent panel's yellow button is not in the first frame";

  const std::string text = log();
  const auto shown = text.find("First frame shown"), timeline = text.find("Start-up: main at ");
  ASSERT_NE(shown, std::string::npos) << text;
  ASSERT_NE(timeline, std::string::npos) << text;
  EXPECT_LT(shown, timeline);
  // The world's start and the window's run side by side, both before the first frame; each side's
  // stages come in their order.
  std::map<std::string, double> at;
  for (const auto& [name, ms] : startupStages(text)) at[name] = ms;
  for (const char* stage : {"settings", "store", "scene built", "SDL video", "window", "GL context", "renderer",
                            "first frame: 3D", "first frame: interface", "first swap"})
    EXPECT_TRUE(at.count(stage)) << stage << " missing in: " << text.substr(timeline, 600);
  const std::vector<std::vector<const char*>> orders = {
      {"settings", "store", "scene built", "first frame: 3D"},
      {"settings", "SDL video", "window", "GL context", "renderer", "first frame: 3D", "first frame: interface",
       "first swap"}};
  for (const auto& order : orders)
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LE(at[order[i - 1]], at[order[i]]) << order[i];

  // The first frame shows the farm's backdrop, which fades into the 3D farm: beside the panel, the
  // two look the same, band by band down the screen.
  const fs::path later = dir / "later.png", script = dir / "later.script";
  std::ofstream(script) << "wait 2\nexpect-inactive Canvas/Backdrop\nscreenshot " << later.string() << "\nquit\n";
  ASSERT_EQ(run({"--window", "640x360", "--mute", "--data-dir", (dir / "data2").string(), "--script", script.string(),
                 "--set", "promo.host=http://127.0.0.1:9"}),
            0)
      << log();
  const auto before = leftBands(first), after = leftBands(later);
  ASSERT_EQ(before.size(), after.size());
  ASSERT_FALSE(before.empty());
  for (std::size_t band = 0; band < before.size(); ++band)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(before[band][c], after[band][c], 8) << "band " << band << " of " << before.size() << ", channel " << c;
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
