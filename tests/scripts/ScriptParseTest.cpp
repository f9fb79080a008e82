/*
 * Checks the script parser by itself: source text and a file name go in, and either a list of
 * commands with line numbers and split arguments or an error message comes out. Good input is
 * compared command by command, bad input by the message and the line it names. Numbers at the
 * limits of their types are compared by the value numberValue gives back. No world or game process
 * is started here.
 */
#include "app/script/Script.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ScriptParse, CommentsBlankLinesQuotesAndTextsToTheEndOfTheLine) {
  std::string error;
  auto s = Script::parse(
      "# menu walk\n"
      "\n"
      "wait 1.5\n"
      "  click Canvas/MainMenuPanel/PlayButton\n"
      "press \"Root/All Audio Sources/Horn\"\n"
      "expect-text Canvas/Coins \"1 250 coins\"\r\n"
      "expect-log Exit\n"
      "expect-pref Sfx -12\n"
      "key space down\n"
      "drag Canvas/Look -40 12.5",
      "menu.txt", &error);
  ASSERT_TRUE(s) << error;
  ASSERT_EQ(s->commands.size(), 8u);
  EXPECT_EQ(s->commands[0].line, 3);
  EXPECT_EQ(s->commands[2].args, (std::vector<std::string>{"Root/All Audio Sources/Horn"}));
  // This source line ends in \r\n, and the carriage return must not end up in the argument.
  EXPECT_EQ(s->commands[3].args, (std::vector<std::string>{"Canvas/Coins", "1 250 coins"}));
  EXPECT_EQ(s->commands[4].args, (std::vector<std::string>{"Exit"}));
  EXPECT_EQ(s->commands[5].args, (std::vector<std::string>{"Sfx", "-12"}));
  EXPECT_EQ(s->commands[7].line, 10);
  EXPECT_EQ(s->commands[7].args, (std::vector<std::string>{"Canvas/Look", "-40", "12.5"}));
}

TEST(ScriptParse, ABadLineIsReportedWithItsNumberBeforeAnythingRuns) {
  struct Case {
    const char* line;
    const char* why;
  };
  // 1e39 fits a double but lies above the largest float, about 3.4e38, so drag and slider have to
  // refuse it.
  const Case cases[] = {
      {"jump Canvas/Play", "unknown command 'jump'"},
      {"wait", "expected wait SECONDS"},
      {"wait soon", "SECONDS must be a number"},
      {"wait -1", "SECONDS must be a number"},
      {"wait nan", "SECONDS must be a number"},
      {"click", "expected click PATH"},
      {"click Canvas/A Canvas/B", "found more after it"},
      {"click \"Canvas/A", "a quote is not closed"},
      {"drag Canvas/A 10", "expected drag PATH DX DY"},
      {"drag Canvas/A 10 far", "DX and DY must be numbers"},
      {"drag Canvas/A 1e39 0", "DX and DY must be numbers"},
      {"key space sideways", "down or up"},
      {"key upp down", "unknown key 'upp' (did you mean 'up'?)"},
      {"key \"left shfit\" down", "unknown key 'left shfit' (did you mean 'left shift'?)"},
      {"key jump down", "unknown key 'jump'"},
      {"slider Canvas/S loud", "VALUE must be a number"},
      {"slider Canvas/S -1e39", "VALUE must be a number"},
      {"expect-log", "TEXT must not be empty"},
      {"quit now", "found more after it"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The bad line is the third, behind a valid command and a comment, so the error has to count
    // the comment to arrive at 3.
    auto s = Script::parse(std::string("wait 1\n# fine so far\n") + c.line + "\nquit\n", "bad.txt", &error);
    EXPECT_FALSE(s) << c.line;
    EXPECT_NE(error.find("bad.txt:3: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " -> " << error;
  }
}

TEST(ScriptParse, NumbersAtTheEdgesOfTheirRangeAreAcceptedWithTheirValue) {
  std::string error;
  auto s = Script::parse("wait 1e-320\ndrag Canvas/A 1e-45 -3e38\nslider Canvas/S 3.4e38\n", "edge.txt", &error);
  ASSERT_TRUE(s) << error;
  // 1e-320 is a subnormal double: it must be accepted and must not be flushed to zero.
  EXPECT_GT(numberValue(s->commands[0].args[0]), 0.0);
  EXPECT_DOUBLE_EQ(numberValue(s->commands[1].args[2]), -3e38);
  EXPECT_DOUBLE_EQ(numberValue(s->commands[2].args[1]), 3.4e38);
}

TEST(ScriptParse, AMissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(Script::load("/nonexistent/walk.txt", &error));
  EXPECT_NE(error.find("/nonexistent/walk.txt"), std::string::npos);
}

}  // namespace
}  // namespace app
