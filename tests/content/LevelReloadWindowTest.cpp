// A designer's run: `haulfield --level MODE N` in a window, the level file saved while it plays.
#include "scenes/LevelFile.h"
#include "support/GameProcess.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class LevelReloadWindowTest : public hf::test::GameProcessTest {
 protected:
  // The game's log so far (it goes to stderr).
  std::string log() const { return read("stdout.txt") + read("stderr.txt"); }
  // Waits for a log line holding `text`, after `from` characters of the log; generous, since a
  // loaded machine may take long to open a window. Gives where it was found, or npos.
  std::size_t waitFor(const std::string& text, std::size_t from = 0) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
      const std::string now = log();
      const auto at = now.find(text, from);
      if (at != std::string::npos) return at;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::string::npos;
  }
  // Writes the level file anew; its time moves on by `later` so that the change shows whatever the
  // file system's clock resolution.
  void save(const std::string& text, int later) {
    const auto before = fs::last_write_time(level);
    std::ofstream(level, std::ios::trunc) << text;
    fs::last_write_time(level, before + std::chrono::seconds(later));
  }
  std::string level;
};

TEST_F(LevelReloadWindowTest, SavingTheLevelFileReloadsItAndABrokenSaveLeavesTheLevelPlaying) {
  const fs::path content = dir / "content";
  fs::create_directories(content / "levels" / "hill");
  const char* shipped = std::getenv("HF_CONTENT_DIR");
  ASSERT_NE(shipped, nullptr);
  fs::copy_file(fs::path(shipped) / "settings.json", content / "settings.json");
  level = levels::levelFilePath(content.string(), levels::Mode::Hill, 1);
  fs::copy_file(levels::levelFilePath(shipped, levels::Mode::Hill, 1), level);
  std::stringstream original;
  original << std::ifstream(level).rdbuf();

  const pid_t game = startGame(HF_GAME_BINARY, {"--level", "hill", "1", "--content-dir", content.string(), "--data-dir",
                                                (dir / "data").string(), "--mute", "--window", "640x360"});
  ASSERT_GT(game, 0);
  auto at = waitFor("reloads when it is saved");
  ASSERT_NE(at, std::string::npos) << log();

  // Half a file: named in the log, and the level plays on.
  save("{ \"number\": \"Level 1\", \"descr", 2);
  at = waitFor("the level plays on as it was", at);
  EXPECT_NE(at, std::string::npos) << log();

  // The finished edit reloads the level.
  std::string edited = original.str();
  const auto description = edited.find("\"description\": \"");
  ASSERT_NE(description, std::string::npos);
  edited.insert(description + 16, "Edited: ");
  save(edited, 4);
  at = waitFor("changed: reloading the level", at);
  EXPECT_NE(at, std::string::npos) << log();

  kill(game, SIGTERM);
  EXPECT_EQ(waitGame(game), 0) << log();
  EXPECT_EQ(log().find("playing an empty field"), std::string::npos) << "the broken save was not played:\n" << log();
}

}  // namespace
