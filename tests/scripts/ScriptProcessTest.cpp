// The game program run with --script and --dump-tree, as a developer or CI runs it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

class ScriptProcessTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("hf-script-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the game headless with `args`; stdout and stderr go to files in `dir`.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), {HF_GAME_BINARY, "--headless", "--data-dir", (dir / "data").string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, HF_GAME_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string script(const std::string& text) {
    const fs::path p = dir / "walk.txt";
    std::ofstream(p) << text;
    return p.string();
  }
  std::string read(const char* name) {
    std::ifstream f(dir / name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  fs::path dir;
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
