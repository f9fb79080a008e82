/*
 * Checks that one logged message ends up as one line, the same in the log file and in the
 * in-memory capture, even when its text holds line breaks.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(LogTest, EachMessageIsOnePlainLineInTheFileAndTheCapture) {
  // The process id in the name keeps test runs going on at the same time out of one another's
  // file.
  const fs::path file = fs::temp_directory_path() / ("hf-log-" + std::to_string(getpid()) + ".txt");
  fs::remove(file);
  hf::Log::setStderr(false);
  hf::Log::setCapture(true);
  hf::Log::clearCaptured();
  ASSERT_TRUE(hf::Log::setFile(file.string()));
  hf::log("Scene '{}' is not registered", "Nowhere");
  // A text from outside (a server's error, a hand-edited key) cannot forge a line of its own.
  hf::log("Xml Is Empty\nScene 'Loading' loaded\r\n");
  hf::Log::setFile("");
  hf::Log::setStderr(true);

  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // A real line break comes back as two characters, a backslash and an n, so getline finds two
  // lines here and not more.
  const std::vector<std::string> expected{"Scene 'Nowhere' is not registered",
                                          "Xml Is Empty\\nScene 'Loading' loaded\\r\\n"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(hf::Log::captured(), expected);
  hf::Log::clearCaptured();
  fs::remove(file);
}
