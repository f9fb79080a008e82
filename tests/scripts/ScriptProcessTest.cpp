// The game program run with --script and --dump-tree, as a developer or CI runs it.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ScriptProcessTest : public hf::test::GameProcessTest {
 public:
  // Runs the game headless with `args`; stdout and stderr go to files in `dir`.
  int run(std::vector<std::string> args) {
    // These go in front of the test's own arguments. The data directory lies inside the test's
    // folder, so it is removed with it.
    args.insert(args.begin(), {"--headless", "--data-dir", (dir / "data").string()});
    return runGame(HF_GAME_BINARY, std::move(args));
  }
  std::string script(const std::string& text) {
    const fs::path p = dir / "walk.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game is started. A second call in the same test overwrites walk.txt.
    std::ofstream(p) << text;
    return p.string();
  }
};

TEST_F(ScriptProcessTest, APassingScriptExitsZeroAndAFailingOneNamesItsLine) {
  EXPECT_EQ(run({"--script", script("# boot\nwait 0.5\nexpect-active GameManager\nwait-real 0.1\n")}), 0)
      << read("stderr.txt");
  EXPECT_EQ(run({"--script", script("wait 0.1\n\nexpect-inactive GameManager\nquit\n")}), 1);
  const std::string err = read("stderr.txt");
  EXPECT_NE(err.find("walk.txt:3: expect-inactive GameManager: expected GameManager to be inactive, found it active"),
            std::string::npos)
      << err;
}

TEST_F(ScriptProcessTest, AScriptThatDoesNotParseStopsBeforeTheGameWithCodeTwo) {
  EXPECT_EQ(run({"--script", script("wait 1\nfly away\n")}), 2);
  EXPECT_NE(read("stderr.txt").find("walk.txt:2: unknown command 'fly'"), std::string::npos) << read("stderr.txt");
  // A script file that does not exist gives the same code as one that does not parse.
  EXPECT_EQ(run({"--script", (dir / "none.txt").string()}), 2);
}

TEST_F(ScriptProcessTest, ARunCutShortBeforeTheScriptsEndFails) {
  EXPECT_EQ(run({"--seconds", "1", "--script", script("wait 0.2\nwait 30\nquit\n")}), 1);
  EXPECT_NE(read("stderr.txt").find("walk.txt:2: the run stopped before the script's end"), std::string::npos)
      << read("stderr.txt");
}

TEST_F(ScriptProcessTest, DumpTreePrintsPathsFlagsAndComponents) {
  EXPECT_EQ(run({"--dump-tree"}), 0);
  const std::string out = read("stdout.txt");
  EXPECT_NE(out.find("GameManager  active  GameManager\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SoundManager/BackgroundMusic  active  AudioSource"), std::string::npos) << out;
}

}  // namespace
