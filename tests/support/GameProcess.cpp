/*
 * Starts the game as a child process, waits for it and hands back its exit code and output. SetUp
 * makes the folder in which startGame opens the two output files, so it has to run first; read()
 * is for after the process has ended. Each start truncates both files, so they hold the latest
 * run's output.
 */
#include "support/GameProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string_view>

extern char** environ;

namespace hf::test {

void GameProcessTest::SetUp() {
  dir = std::filesystem::temp_directory_path() /
        ("hf-game-" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
}

void GameProcessTest::TearDown() { std::filesystem::remove_all(dir); }

pid_t GameProcessTest::startGame(const std::string& binary, std::vector<std::string> args) {
  args.insert(args.begin(), binary);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change until posix_spawn has returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    bool keep = true;
    // Compares the whole name before the '=', so leaving out DISPLAY keeps a variable whose name
    // merely begins that way.
    for (const auto& name : unsetEnvironment) keep = keep && entry.substr(0, entry.find('=')) != name;
    if (keep) env.push_back(*e);
  }
  env.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << binary;
  return spawned == 0 ? pid : -1;
}

int GameProcessTest::waitGame(pid_t pid) {
  // Catches the -1 of a failed start; waitpid would take it to mean any child.
  if (pid <= 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A game ended by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int GameProcessTest::runGame(const std::string& binary, std::vector<std::string> args) {
  return waitGame(startGame(binary, std::move(args)));
}

std::string GameProcessTest::read(const char* name) const {
  // A file that cannot be opened reads as an empty string.
  std::ifstream f(dir / name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace hf::test
