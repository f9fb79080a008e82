#pragma once
// The game program started by a test, as a player or a script would start it: its output goes to
// files in a folder of the test's own, removed afterwards.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hf::test {

class GameProcessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs `binary` with `args` until it exits; stdout and stderr go to dir/stdout.txt and dir/stderr.txt.
  // Returns its exit code, or 128 + the signal that ended it.
  int runGame(const std::string& binary, std::vector<std::string> args);
  // Starts it and returns at once (-1 when it cannot start); waitGame() gives its exit code as above.
  pid_t startGame(const std::string& binary, std::vector<std::string> args);
  static int waitGame(pid_t pid);
  // The contents of a file in `dir` ("stderr.txt").
  std::string read(const char* name) const;
  std::filesystem::path dir;
  // Variables left out of the game's environment (DISPLAY, to play where no display is).
  std::vector<std::string> unsetEnvironment;
};

}  // namespace hf::test
