// The automated driver plays levels through the player's own controls: each level it finishes is
// completed with at least a quarter of its countdown to spare, and the recorded regression replays
// (one per mode, tests/autoplay/replays) still end in their recorded state and outcome.
#include "app/App.h"
#include "app/Autoplay.h"
#include "autoplay/Driver.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Input.h"
#include "engine/vehicle/DrivingControls.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/Scenes.h"

#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct AutoplayTest : hf::test::GameProcessTest {
  int run(std::vector<std::string> args) { return runGame(HF_GAME_BINARY, std::move(args)); }
};

struct Level {
  const char* mode;
  int number;
};

int seconds(const std::string& clock) {
  return std::stoi(clock.substr(0, clock.find(':'))) * 60 + std::stoi(clock.substr(clock.find(':') + 1));
}

// Levels the driver does not finish yet, each with what ends it (see the note of the autoplay
// work); their rows are printed with the others. None now: every level must be completed.
const std::set<std::string> kNotYet = {};

#ifndef HF_SANITIZED
// One process plays every level, as `haulfield --autoplay all` does for a player: the table goes
// into the test's output.
TEST_F(AutoplayTest, EveryLevelIsCompletedWithAQuarterOfItsCountdownToSpare) {
  const int code = run({"--headless", "--autoplay", "all"});
  const std::string out = read("stdout.txt");
  std::printf("%s", out.c_str());
  const std::regex row("(hill|offroad|city|bumpy) +([0-9]+) +([0-9]+:[0-9]{2}) +([0-9:-]+) +([0-9:-]+)  (.*)");
  int rows = 0, completed = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), row); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    ++rows;
    const std::string level = m[1].str() + ' ' + m[2].str();
    if (kNotYet.count(level)) continue;
    EXPECT_EQ(m[6].str(), "completed") << level;
    if (m[6].str() != "completed") continue;
    ++completed;
    const int countdown = seconds(m[3].str()), left = seconds(m[5].str());
    EXPECT_GE(left * 4, countdown) << level << ": " << m[5].str() << " to spare of " << m[3].str();
  }
  EXPECT_EQ(rows, 60) << out << read("stderr.txt");
  EXPECT_EQ(completed, 60 - static_cast<int>(kNotYet.size()));
  EXPECT_EQ(code, kNotYet.empty() ? 0 : 1);
}
#endif

// One level of each mode on its own, with its phase lines (the sanitizer build plays only these).
const Level kOnePerMode[] = {{"hill", 2}, {"offroad", 3}, {"city", 1}, {"bumpy", 4}};

struct LevelAutoplay : AutoplayTest, ::testing::WithParamInterface<Level> {};

TEST_P(LevelAutoplay, PrintsItsPhasesAndIsCompletedWithAQuarterOfItsCountdownToSpare) {
  const Level l = GetParam();
  const int code = run({"--headless", "--autoplay", l.mode, std::to_string(l.number)});
  const std::string out = read("stdout.txt");
  std::printf("%s %d:\n%s", l.mode, l.number, out.c_str());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("Outcome: (.*); countdown ([0-9]+:[0-9]{2}), time left ([0-9]+:[0-9]{2})")))
      << out << read("stderr.txt");
  EXPECT_EQ(m[1].str(), "completed");
  EXPECT_EQ(code, 0);
  const int countdown = seconds(m[2].str()), left = seconds(m[3].str());
  EXPECT_GT(countdown, 0);
  EXPECT_GE(left * 4, countdown) << "time left " << m[3].str() << " of " << m[2].str();
  // One line a phase, in the order a player plays them (backing up may be tried again).
  EXPECT_TRUE(std::regex_search(
      out, std::regex("start\\n.*walk\\n.*enter\\n.*engine\\n(.*approach\\n.*reverse\\n)+.*exit\\n.*attach\\n.*tow\\n")))
      << out;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelAutoplay, ::testing::ValuesIn(kOnePerMode),
                         [](const auto& info) { return std::string(info.param.mode) + std::to_string(info.param.number); });

// A level that fails says what ended it on the outcome line, as the player saw it: the fail
// trigger and the object it fired on, the game time, and where the tractor and the load stood.
// Level 1 of the hill with a barrier, or the pond, moved onto the tow up the lane.
struct FailCase {
  const char* name;
  const char* from;
  const char* to;
  const char* cause;
  float x, z;   // where the barrier or the pond now lies
  float reach;  // how far from there the tractor's pivot stands as it touches it (m)
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

const FailCase kFails[] = {
    {"Hurdle", "{ \"kind\": \"barrier\", \"x\": 7, \"z\": 30,", "{ \"kind\": \"barrier\", \"x\": 0, \"z\": 30,",
     "the tractor hit the hurdle \"Barrier1\"", 0, 30, 6},
    {"Water", "\"water\": [{ \"x\": -28, \"z\": -10,", "\"water\": [{ \"x\": 0, \"z\": 26,",
     "the tractor drove into the water \"Water1\"", 0, 26, 16},
};

struct FailedLevel : AutoplayTest, ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedLevel, NamesWhatEndedItWhenAndWhereTheRigStood) {
  const FailCase& c = GetParam();
  const fs::path content = dir / "content";
  fs::create_directories(content / "levels" / "hill");
  fs::copy_file(fs::path(HF_CONTENT_DIR) / "settings.json", content / "settings.json");
  std::stringstream text;
  text << std::ifstream(fs::path(HF_CONTENT_DIR) / "levels" / "hill" / "01.json").rdbuf();
  std::string level = text.str();
  const auto at = level.find(c.from);
  ASSERT_NE(at, std::string::npos) << "hill level 1 no longer has " << c.from;
  level.replace(at, std::string(c.from).size(), c.to);
  std::ofstream(content / "levels" / "hill" / "01.json") << level;

  EXPECT_EQ(run({"--headless", "--content-dir", content.string(), "--autoplay", "hill", "1"}), 1);
  const std::string out = read("stdout.txt");
  const std::string number = "(-?[0-9]+\\.[0-9])";
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m,
                                std::regex("Outcome: failed at " + number + " s: (.*); tractor \\(" + number + ", " + number +
                                           "\\), load \\(" + number + ", " + number + "\\); countdown")))
      << out << read("stderr.txt");
  EXPECT_EQ(m[2].str(), c.cause);
  // On the tow, after the walk, the backing up and the hitch; the tractor at the barrier or in the
  // pond, its load behind it on the lane.
  const float t = std::stof(m[1].str()), tx = std::stof(m[3].str()), tz = std::stof(m[4].str());
  const float lx = std::stof(m[5].str()), lz = std::stof(m[6].str());
  EXPECT_GT(t, 15) << out;
  EXPECT_LT(std::hypot(tx - c.x, tz - c.z), c.reach) << out;
  EXPECT_LT(lz, tz) << out;
  EXPECT_LT(std::abs(lx), 4) << out;
  EXPECT_NE(out.find("tow\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(OnTheTow, FailedLevel, ::testing::ValuesIn(kFails),
                         [](const auto& info) { return std::string(info.param.name); });

struct RecordedReplay : AutoplayTest, ::testing::WithParamInterface<std::string> {};

TEST_P(RecordedReplay, EndsInItsRecordedStateAndOutcome) {
  const std::string file = std::string(HF_SOURCE_DIR) + "/tests/autoplay/replays/" + GetParam() + ".replay";
  const int code = run({"--headless", "--content-dir", HF_CONTENT_DIR, "--replay", file});
  const std::string log = read("stderr.txt");
  EXPECT_EQ(code, 0) << log << "\nAfter a change to its level file or to how the tractor drives, record the replays "
                              "again with tools/autoplay/rerecord-replays.sh and commit them with the change.";
  EXPECT_NE(log.find(", as recorded"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordedReplay, ::testing::Values("hill-01", "offroad-01", "city-01", "bumpy-01"));

struct DriverRecording {
  std::vector<std::string> args;
  const char* name;
};

void PrintTo(const DriverRecording& r, std::ostream* os) { *os << r.name; }

struct RecordedDrive : AutoplayTest, ::testing::WithParamInterface<DriverRecording> {};

// Headless, a whole level; in a small window, the start and the walk to the tractor (the window
// runs in real time): the presses were made on a screen of the window's size, and played back
// headless they land on the same buttons.
TEST_P(RecordedDrive, PlaysBackHeadlessWithoutTheDriverToTheSameEnd) {
  const std::string file = (dir / "drive.replay").string();
  std::vector<std::string> args = GetParam().args;
  for (const char* a : {"--data-dir", "", "--record", ""}) args.push_back(a);
  args[args.size() - 3] = (dir / "data").string();
  args.back() = file;
  ASSERT_EQ(run(args), 0) << read("stderr.txt");
  std::smatch m;
  std::string log = read("stderr.txt");
  ASSERT_TRUE(std::regex_search(log, m, std::regex("final poses ([0-9a-f]{16})"))) << log;
  const std::string recorded = m[1].str();
  ASSERT_EQ(run({"--headless", "--replay", file}), 0) << read("stderr.txt");
  log = read("stderr.txt");
  EXPECT_NE(log.find("final poses " + recorded + ", as recorded"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordedDrive,
    ::testing::Values(DriverRecording{{"--headless", "--autoplay", "hill", "2"}, "Headless"},
                      DriverRecording{{"--mute", "--window", "320x180", "--quality", "0", "--seconds", "12", "--autoplay",
                                       "hill", "1"},
                                      "InAWindow"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// In a window the driver is a demonstration: the player's first press of their own takes the
// tractor over, and the driver writes nothing from then on.
TEST(DriverDemonstration, ThePlayersOwnKeyHandsTheTractorOver) {
  hf::Log::setStderr(false);
  hf::World world;
  app::AppOptions options;
  options.headless = true;
  options.contentDir = HF_CONTENT_DIR;
  options.autoplayMode = "hill";
  options.autoplayNumber = 1;
  scenes::registerScenes();
  app::installServices(world, options);
  ASSERT_TRUE(app::bootIntoLevel(world, "hill", 1));
  auto& driver = world.provide<autoplay::Driver>(
      std::make_unique<autoplay::Driver>(world, app::autoplayLayout(HF_CONTENT_DIR, "hill", 1)));
  driver.yieldToPlayer = true;
  for (int i = 0; i < 60 * 60 && driver.phase() != autoplay::Phase::Approach; ++i) world.step(1.0 / 60);
  ASSERT_EQ(driver.phase(), autoplay::Phase::Approach) << autoplay::outcomeName(driver.outcome());
  for (int i = 0; i < 60; ++i) world.step(1.0 / 60);
  hf::VehicleController* tractor = hf::DrivingControls::playerVehicle(world);
  ASSERT_NE(tractor, nullptr);
  EXPECT_GT(tractor->controls.throttle, 0) << "the driver drives off";

  hf::Input::of(world).keyDown("space");
  world.step(1.0 / 60);
  world.step(1.0 / 60);
  EXPECT_EQ(driver.outcome(), autoplay::Outcome::TakenOver);
  // The player's brake holds; the driver's throttle is gone.
  EXPECT_EQ(tractor->controls.throttle, 0);
  EXPECT_GT(tractor->controls.brake, 0);
  hf::Input::of(world).keyUp("space");
  hf::Log::setStderr(true);
}

}  // namespace
