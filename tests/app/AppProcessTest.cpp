// The game program as a player or a script starts it.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

#include "support/GameProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct AppProcessTest : hf::test::GameProcessTest {
  void SetUp() override {
    GameProcessTest::SetUp();
    hf::Log::setStderr(false);
  }
  void TearDown() override {
    GameProcessTest::TearDown();
    hf::Log::setStderr(true);
  }
  pid_t start(std::vector<std::string> args) { return startGame(HF_GAME_BINARY, std::move(args)); }
  static int exitCode(pid_t pid) { return waitGame(pid); }
  int run(std::vector<std::string> args) { return runGame(HF_GAME_BINARY, std::move(args)); }
  std::string stdoutText() { return read("stdout.txt"); }
  std::string stderrText() { return read("stderr.txt"); }
  int stored(const char* key) {
    hf::World w;  // the store reads on its own; the world only gives it a log
    return hf::Prefs::open(dir / "data")->getInt(key, -1);
  }
};

}  // namespace

TEST_F(AppProcessTest, HeadlessRunsBootTheGameAndKeepTheSavedGame) {
  const std::string data = (dir / "data").string();
  ASSERT_EQ(run({"--headless", "--seconds", "10", "--data-dir", data}), 0) << stderrText();
  EXPECT_EQ(stored("GameStartCount"), 1);
  EXPECT_EQ(stored("Curreny"), 100);
  ASSERT_EQ(run({"--headless", "--seconds", "1", "--data-dir", data}), 0) << stderrText();
  EXPECT_EQ(stored("GameStartCount"), 2);
}

TEST_F(AppProcessTest, UnknownSceneIsRefusedWithTheKnownOnes) {
  EXPECT_EQ(run({"--headless", "--seconds", "1", "--scene", "Nowhere", "--data-dir", (dir / "data").string()}), 2);
  EXPECT_NE(stderrText().find("Loading"), std::string::npos);
}

TEST_F(AppProcessTest, TerminationIsACleanQuit) {
  const pid_t pid = start({"--headless", "--data-dir", (dir / "data").string(), "--log-file",
                           (dir / "log.txt").string()});
  // The game runs until told to stop; wait for its store to exist, then ask it to.
  for (int i = 0; i < 3000 && stored("GameStartCount") != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGTERM);
  EXPECT_EQ(exitCode(pid), 0);
  EXPECT_EQ(stored("GameStartCount"), 1);
}

TEST_F(AppProcessTest, EveryCleanQuitFlushesWhatWasNotSaved) {
  // A player well into every mode, with coins: start-up then saves nothing explicitly, so only the
  // quit's flush keeps the new start count.
  {
    hf::World w;
    auto p = hf::Prefs::open(dir / "data");
    for (const char* key : {"Level2IsLocked", "OffLevel2IsLocked", "CityLevel2IsLocked", "BumpyLevel2IsLocked"})
      p->setInt(key, 0);
    p->setInt("Curreny", 500);
    p->setInt("GameStartCount", 7);
    p->setString("Gdpr", "ShowRelevant");
    ASSERT_TRUE(p->save());
  }
  const std::string data = (dir / "data").string();
  ASSERT_EQ(run({"--headless", "--seconds", "1", "--data-dir", data}), 0) << stderrText();
  EXPECT_EQ(stored("GameStartCount"), 8) << "the end of --seconds";

  // A signal while a script waits: the tree it prints tells that the game is in its loop.
  const fs::path script = dir / "wait.hfs";
  std::ofstream(script) << "wait 0.1\ndump-tree\nwait-real 3600\n";
  int expected = 8;
  for (int sig : {SIGTERM, SIGINT}) {
    const pid_t pid = start({"--headless", "--script", script.string(), "--data-dir", data});
    for (int i = 0; i < 3000 && stdoutText().find("GameManager") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, sig);
    EXPECT_EQ(exitCode(pid), 1) << "the script was cut short: " << stderrText();
    EXPECT_EQ(stored("GameStartCount"), ++expected) << "signal " << sig;
  }
}

TEST_F(AppProcessTest, ShippedScriptsPassOnAFirstRun) {
  for (const char* name : {"smoke.hfs", "first_run.hfs"}) {
    const std::string script = std::string(HF_SOURCE_DIR) + "/tests/scripts/" + name;
    fs::remove_all(dir / "data");
    EXPECT_EQ(run({"--headless", "--script", script, "--data-dir", (dir / "data").string()}), 0)
        << name << "\n" << stderrText();
  }
}

TEST_F(AppProcessTest, FrameStatsAreReportedAtExitAndWrittenFrameByFrame) {
  const std::string data = (dir / "data").string(), file = (dir / "frames.txt").string();
  ASSERT_EQ(run({"--headless", "--seconds", "3", "--data-dir", data, "--frame-stats", file}), 0) << stderrText();
  const std::string err = stderrText();
  const auto at = err.find("Frame stats: frames ");
  ASSERT_NE(at, std::string::npos) << err;
  // Three virtual seconds at 60 frames a second, the first one left out.
  const int frames = std::stoi(err.substr(at + 20));
  EXPECT_GE(frames, 119);
  EXPECT_LE(frames, 121);
  EXPECT_NE(err.find("99th"), std::string::npos);
  std::ifstream in(file);
  int lines = 0, warmUp = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    ++lines;
    if (l.find(" w") != std::string::npos) ++warmUp;
  }
  EXPECT_EQ(lines, frames + warmUp);
  EXPECT_GE(warmUp, 59);
  // Without the option nothing is reported; a quality out of range is refused before the game starts.
  ASSERT_EQ(run({"--headless", "--seconds", "1", "--data-dir", data}), 0);
  EXPECT_EQ(stderrText().find("Frame stats"), std::string::npos);
  EXPECT_NE(run({"--headless", "--seconds", "1", "--data-dir", data, "--quality", "3"}), 0);
  EXPECT_EQ(run({"--headless", "--seconds", "1", "--data-dir", data, "--quality", "0", "--fps-cap", "0"}), 0);
}
