// The game program records a run and plays it back: a scripted drive on the test track, recorded
// headless or in a window, plays back headless to the same final poses; a replay whose level file
// changed is refused with one line.
#include "engine/core/Log.h"

#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ReplayProcessTest : hf::test::GameProcessTest {
  int run(std::vector<std::string> args) { return runGame(HF_GAME_BINARY, std::move(args)); }
  std::string err() { return read("stderr.txt"); }
  // The hash of "... final poses HASH" in the last run's log.
  std::string finalPoses() {
    std::smatch m;
    const std::string log = err();
    return std::regex_search(log, m, std::regex("final poses ([0-9a-f]{16})")) ? m[1].str() : "";
  }
  std::string file(const char* name) { return (dir / name).string(); }
};

const std::string kDrive = std::string(HF_SOURCE_DIR) + "/tests/autoplay/drive_test_track.hfs";

TEST_F(ReplayProcessTest, AScriptedDriveOnTheTestTrackReplaysHeadlessToTheSamePoses) {
  ASSERT_EQ(run({"--headless", "--data-dir", file("data"), "--scene", "TestTrack", "--script", kDrive, "--record",
                 file("drive.replay")}),
            0)
      << err();
  const std::string recorded = finalPoses();
  ASSERT_FALSE(recorded.empty()) << err();

  // Standing still ends elsewhere: the hash sees the drive.
  std::ofstream(file("idle.hfs")) << "wait 6\nquit\n";
  ASSERT_EQ(run({"--headless", "--data-dir", file("data2"), "--scene", "TestTrack", "--script", file("idle.hfs"),
                 "--record", file("idle.replay")}),
            0);
  EXPECT_NE(finalPoses(), recorded);

  ASSERT_EQ(run({"--headless", "--replay", file("drive.replay")}), 0) << err();
  EXPECT_EQ(finalPoses(), recorded) << err();
  EXPECT_NE(err().find(", as recorded"), std::string::npos) << err();

  // The same file with its steering taken out ends elsewhere, and says so with exit code 1.
  std::ifstream in(file("drive.replay"));
  std::ofstream out(file("straight.replay"));
  for (std::string line; std::getline(in, line);)
    if (!(line.rfind("i ", 0) == 0 && line.ends_with(" d"))) out << line << '\n';
  out.close();
  EXPECT_EQ(run({"--headless", "--replay", file("straight.replay")}), 1) << err();
  EXPECT_NE(finalPoses(), recorded);
  EXPECT_NE(err().find("it ended elsewhere"), std::string::npos) << err();
}

TEST_F(ReplayProcessTest, ADriveRecordedInAWindowReplaysHeadlessToTheSamePoses) {
  ASSERT_EQ(run({"--mute", "--window", "320x180", "--quality", "0", "--data-dir", file("data"), "--scene", "TestTrack",
                 "--script", kDrive, "--record", file("window.replay")}),
            0)
      << err();
  const std::string recorded = finalPoses();
  ASSERT_FALSE(recorded.empty()) << err();
  ASSERT_EQ(run({"--headless", "--replay", file("window.replay")}), 0) << err();
  EXPECT_EQ(finalPoses(), recorded) << err();
}

TEST_F(ReplayProcessTest, AReplayWhoseLevelFileChangedIsRefusedWithOneLine) {
  const fs::path content = dir / "content";
  fs::copy(HF_CONTENT_DIR, content, fs::copy_options::recursive);
  ASSERT_EQ(run({"--headless", "--content-dir", content.string(), "--data-dir", file("data"), "--level", "hill", "1",
                 "--seconds", "1", "--record", file("level.replay")}),
            0)
      << err();
  ASSERT_EQ(run({"--headless", "--content-dir", content.string(), "--replay", file("level.replay")}), 0) << err();

  std::ofstream(content / "levels/hill/01.json", std::ios::app) << "\n";
  EXPECT_EQ(run({"--headless", "--content-dir", content.string(), "--replay", file("level.replay")}), 2);
  const std::string log = err();
  EXPECT_NE(log.find("Cannot play the replay " + file("level.replay") + ": the level file"), std::string::npos) << log;
  EXPECT_NE(log.find("changed since it was recorded"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace
