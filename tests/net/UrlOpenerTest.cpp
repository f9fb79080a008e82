/*
 * Checks which links UrlOpener::allowed() lets through and what openUrl() then does with them. The
 * rule is first tried alone on a table of links; after that, links go through openUrl() to the
 * world's opener, which is a recording one or the system one. For the system opener a script takes
 * the place of xdg-open at the front of PATH and reports the arguments it received.
 */
#include "engine/platform/UrlOpener.h"
#include "support/TestWorld.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace hf::test {
namespace {

using UrlOpenerTest = WorldTest;

TEST(UrlOpenerScheme, OpensOnlyWebAndStoreLinks) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://store.example/app?id=1", true},
      {"http://store.example/app", true},
      {"market://details?id=com.example.game", true},
      {"HTTPS://STORE.EXAMPLE", true},
      {"  https://store.example/app  ", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan#Intent;end", false},
      {"-h", false},
      {"--help https://x", false},
      {"store.example/app", false},
      {"", false},
      {"https://store.example/\nfile:///etc/passwd", false},
      {"https ://store.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlOpener::allowed(c.url), c.allowed) << c.url;
}

TEST_F(UrlOpenerTest, RecordsAllowedLinksAsTheyAreAndLogsRefusals) {
  auto& opener = RecordingUrlOpener::install(w());
  EXPECT_TRUE(openUrl("  market://details?id=a  "));
  EXPECT_FALSE(openUrl("file:///etc/passwd"));
  // The blanks that allowed() tolerates are not trimmed: the opener receives the link exactly as
  // the caller gave it.
  EXPECT_EQ(opener.opened(), (std::vector<std::string>{"  market://details?id=a  "}));
  EXPECT_TRUE(Log::contains("Refused to open link 'file:///etc/passwd'"));
}

TEST_F(UrlOpenerTest, AWorldWithoutAnOpenerOnlyRecords) {
  EXPECT_TRUE(openUrl("https://store.example/a"));
  auto* recording = dynamic_cast<RecordingUrlOpener*>(&UrlOpener::of(w()));
  ASSERT_NE(recording, nullptr);
  EXPECT_EQ(recording->opened(), (std::vector<std::string>{"https://store.example/a"}));
}

// The system opener hands the link to xdg-open as its single argument, with no shell in between:
// a stand-in xdg-open on PATH writes down what it was given.
TEST_F(UrlOpenerTest, SystemOpenerPassesTheLinkAsOneArgumentWithoutAShell) {
  const auto dir = std::filesystem::temp_directory_path() / ("hf-opener-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto out = dir / "args";
  const auto marker = dir / "shell-ran";
  {
    std::ofstream script(dir / "xdg-open");
    // Writes the argument count, a bar and the first argument, so a link split at its blank would
    // begin with "2|". The final mv makes the file appear only once it is complete.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << out.string() << ".tmp\"\nmv \"" << out.string()
           << ".tmp\" \"" << out.string() << "\"\n";
  }
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  // Copied into a string because setenv() may invalidate the pointer getenv() returned; the copy
  // is put back after the wait.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  w().provide<UrlOpener>(std::make_unique<SystemUrlOpener>());
  // The blank would split an unquoted argument, and the semicolon and $(...) would each make a
  // shell run touch. The marker file therefore exists only if a shell read the link.
  const std::string link = "https://store.example/a b?x=1;touch " + marker.string() + ";$(touch " + marker.string() + ")";
  EXPECT_TRUE(openUrl(link));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::setenv("PATH", oldPath.c_str(), 1);

  std::stringstream got;
  got << std::ifstream(out).rdbuf();
  EXPECT_EQ(got.str(), "1|" + link);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(openUrl("file:///etc/passwd"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hf::test
