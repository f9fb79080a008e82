// What a mistaken command line gets from the game program: one line that says what is wrong, and
// the exit code a command-line tool gives (2: a usage error, before the game starts; 1: a script
// that fails on the way).
#include "support/GameProcess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts the game binary as a child process with mistaken or unusual arguments, then judges it
// from outside: by exit code, by the captured stdout.txt and stderr.txt, and by the files it
// leaves in the test's folder. A usage error prints its own line and then this hint, while a
// refused script prints its line alone. An absent data folder shows that a run was refused before
// the game started.
const char* const kHelpHint = "Run 'haulfield --help' to see every option and what it accepts.";

struct CommandLineTest : hf::test::GameProcessTest {
  int run(std::vector<std::string> args) { return runGame(HF_GAME_BINARY, std::move(args)); }
  // Splits the captured text so that a test can compare the whole output: one message too many
  // fails as surely as a wrong one. The newline at the end adds no empty line.
  std::vector<std::string> stderrLines() {
    std::vector<std::string> lines;
    std::istringstream in(read("stderr.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string file(const char* name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // game is started on it.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};

TEST_F(CommandLineTest, UsageErrorsAreOneLineAndTheHelpHintWithCodeTwo) {
  const std::string data = (dir / "data").string();
  // Each row holds the arguments added after --headless and --data-dir, and the one line expected
  // for them. The values sit just outside what is accepted, such as level 16 of 15, or 2^64 for a
  // seed that may reach 2^64 - 1.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--seconds", "nan"}, "haulfield: --seconds: expected a number of seconds above 0, found 'nan'"},
      {{"--seconds", "-1"}, "haulfield: --seconds: expected a number of seconds above 0, found '-1'"},
      {{"--seconds", "0"}, "haulfield: --seconds: expected a number of seconds above 0, found '0'"},
      {{"--seconds", "inf"}, "haulfield: --seconds: expected a number of seconds above 0, found 'inf'"},
      {{"--seconds", "ten"}, "haulfield: --seconds: expected a number of seconds above 0, found 'ten'"},
      {{"--seconds", "1", "--fps-cap", "nan"},
       "haulfield: --fps-cap: expected a number of frames a second, 0 or more, found 'nan'"},
      {{"--window", "wide"}, "haulfield: --window: expected WxH in pixels, such as 1280x720, found 'wide'"},
      {{"--seconds", "1", "--seed", "-3"}, "haulfield: --seed: expected a whole number from 0 to 2^64 - 1, found '-3'"},
      {{"--seconds", "1", "--seed", "18446744073709551616"},
       "haulfield: --seed: expected a whole number from 0 to 2^64 - 1, found '18446744073709551616'"},
      {{"--seconds", "1", "--level", "farm", "1"},
       "haulfield: --level: expected a mode (hill, offroad, city or bumpy) and a level number 1 to 15, found 'farm 1'"},
      {{"--seconds", "1", "--level", "hill", "x"},
       "haulfield: --level: expected a mode (hill, offroad, city or bumpy) and a level number 1 to 15, found 'hill x'"},
      {{"--seconds", "1", "--level", "city", "16"},
       "haulfield: --level: expected a mode (hill, offroad, city or bumpy) and a level number 1 to 15, found 'city 16'"},
      {{"--seconds", "1", "--bogus"}, "haulfield: The following argument was not expected: --bogus"},
      {{"--seconds", "1", "stray"}, "haulfield: The following argument was not expected: stray"},
      {{"--seconds", "1", "--screenshot-after", "soon", "shot.png"},
       "haulfield: --screenshot-after: expected a number of seconds, 0 or more, found 'soon'"},
      {{"--seconds", "1", "--screenshot-after", "0.5", "shot.png"},
       "haulfield: --screenshot-after: headless runs draw nothing, so no picture would be written; leave out "
       "--headless to take one"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--headless", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string given;
    // Names the row by its own arguments when an expectation below fails.
    for (const auto& a : c.args) given += a + " ";
    SCOPED_TRACE(given);
    EXPECT_EQ(run(args), 2);
    EXPECT_EQ(stderrLines(), (std::vector<std::string>{c.line, kHelpHint}));
    // The rows share this path, so a single run that got as far as creating it would fail the
    // later rows too.
    EXPECT_FALSE(fs::exists(dir / "data")) << "refused before the game starts";
  }
}

TEST_F(CommandLineTest, ScriptsThatCannotRunAreRefusedBeforeTheGameStarts) {
  // A folder with a script's name: it exists, so it needs a message other than the one for a
  // missing file.
  fs::create_directories(dir / "folder.hfs");
  const std::string empty = file("empty.hfs", "");
  const std::string comments = file("comments.hfs", "# nothing to do\n\n");
  const std::string typo = file("typo.hfs", "wait 1\nkey upp down\n");
  const std::string unreadable = file("unreadable.hfs", "wait 1\n");
  // Takes away all permissions once the text is written, so the file exists but cannot be opened
  // by an ordinary user.
  chmod(unreadable.c_str(), 0);
  const struct {
    std::string script;
    std::string line;
    bool skip;
  } cases[] = {
      {(dir / "folder.hfs").string(), "Cannot run the script " + (dir / "folder.hfs").string() + ": it is a folder, not a file", false},
      {empty, "Cannot run the script " + empty + ": it is empty", false},
      {comments, "Cannot run the script " + comments + ": it has no commands", false},
      {(dir / "none.hfs").string(), "Cannot run the script " + (dir / "none.hfs").string() + ": No such file or directory", false},
      {typo, typo + ":2: unknown key 'upp' (did you mean 'up'?)", false},
      // Nothing is unreadable to the superuser.
      {unreadable, "Cannot run the script " + unreadable + ": Permission denied", geteuid() == 0},
  };
  for (const auto& c : cases) {
    if (c.skip) continue;
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run({"--headless", "--data-dir", (dir / "data").string(), "--script", c.script}), 2);
    // No help hint follows here, although the exit code is the same 2 as for a usage error.
    EXPECT_EQ(stderrLines(), std::vector<std::string>{c.line});
    EXPECT_FALSE(fs::exists(dir / "data"));
  }
}

TEST_F(CommandLineTest, AHeadlessScriptThatWantsAPictureFails) {
  // The picture is asked for on the second line, hence the ":2:" in the message. This shows up
  // only while the script runs, so the code is 1 and not 2.
  const std::string script = file("shot.hfs", "wait 0.5\nscreenshot shot.png\nexpect-active GameManager\n");
  EXPECT_EQ(run({"--headless", "--data-dir", (dir / "data").string(), "--script", script}), 1);
  const std::string err = read("stderr.txt");
  EXPECT_NE(err.find(script + ":2: screenshot shot.png: headless runs draw nothing, so no picture is written to shot.png"),
            std::string::npos)
      << err;
  EXPECT_FALSE(fs::exists("shot.png"));
}

TEST_F(CommandLineTest, HelpSaysWhatEachOptionAcceptsAndThatAHeadlessRunGoesOnUntilInterrupted) {
  EXPECT_EQ(run({"--help"}), 0);
  const std::string out = read("stdout.txt");
  for (const char* text : {"a number of seconds above 0", "until interrupted", "WxH", "--script",
                           "ads.fill_rate  a number from 0 to 1, default 1: "})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
}

TEST_F(CommandLineTest, SettingsThatFitNoDeclarationAreOneLineEachAndTheRunGoesOnWithoutThem) {
  const std::string data = (dir / "data").string();
  // The shipped settings are all declared and of their type: a plain run says nothing about them.
  ASSERT_EQ(run({"--headless", "--seconds", "0.5", "--data-dir", data}), 0);
  // Leaving out the first letter matches both "Setting '" and "Unknown setting '".
  EXPECT_EQ(read("stderr.txt").find("etting '"), std::string::npos) << read("stderr.txt");

  // One misspelt name, one value out of range and one good setting. The first two are reported and
  // left out, and the run still ends with 0.
  ASSERT_EQ(run({"--headless", "--seconds", "0.5", "--data-dir", data, "--set", "ads.fil_rate=0.5", "--set",
                 "ads.fill_rate=2", "--set", "ads.load_delay=0.25"}),
            0);
  const std::string err = read("stderr.txt");
  EXPECT_NE(err.find("Unknown setting 'ads.fil_rate' (did you mean 'ads.fill_rate'?)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Setting 'ads.fill_rate' = '2' is not a number from 0 to 1; keeping 1\n"), std::string::npos) << err;
  // The good setting must not be mentioned, even next to two bad ones.
  EXPECT_EQ(err.find("ads.load_delay"), std::string::npos) << err;

  // The same for the content's own settings file.
  fs::create_directories(dir / "content");
  const std::string file = (dir / "content" / "settings.json").string();
  // The same kinds of mistake from a file: an unknown name and a value of the wrong type.
  std::ofstream(file) << R"({"promo.hots": "https://promo.example", "ads.fill_rate": "lots", "ads.provider": "none"})";
  ASSERT_EQ(run({"--headless", "--seconds", "0.5", "--data-dir", data, "--content-dir", (dir / "content").string()}), 0);
  const std::string fromFile = read("stderr.txt");
  EXPECT_NE(fromFile.find(file + ": Unknown setting 'promo.hots' (did you mean 'promo.host'?)\n"), std::string::npos)
      << fromFile;
  // Messages about the file start with its path and quote the value as JSON, so a string keeps its
  // double quotes, where the command line gives '2'.
  EXPECT_NE(fromFile.find(file + ": Setting 'ads.fill_rate' = \"lots\" is not a number from 0 to 1; keeping 1\n"),
            std::string::npos)
      << fromFile;
}

TEST_F(CommandLineTest, RecordAudioWritesWhatTheRunSoundedLikeOrFailsSayingSo) {
  const std::string data = (dir / "data").string();
  const std::string wav = (dir / "run.wav").string();
  ASSERT_EQ(run({"--headless", "--seconds", "1", "--data-dir", data, "--record-audio", wav}), 0) << read("stderr.txt");
  std::ifstream in(wav, std::ios::binary);
  // A plain WAV header takes 44 bytes: "RIFF" at 0, "WAVE" at 8, and the channel count from byte
  // 22, low byte first.
  std::string head(44, '\0');
  ASSERT_TRUE(in.read(head.data(), 44));
  EXPECT_EQ(head.substr(0, 4), "RIFF");
  EXPECT_EQ(head.substr(8, 4), "WAVE");
  EXPECT_EQ(static_cast<unsigned char>(head[22]), 2u) << "stereo";
  // One second of the 48 kHz stereo mix at 16 bits, give or take a frame of the virtual clock.
  const auto bytes = static_cast<double>(fs::file_size(wav)) - 44;
  // 48000 samples of 2 channels at 2 bytes each are 192000 bytes for the second. The tolerance is
  // a thirtieth of that, 6400 bytes.
  EXPECT_NEAR(bytes, 48000.0 * 4, 48000.0 * 4 / 30);

  // The parent folder does not exist, so the file cannot be created. The arguments themselves are
  // well formed, which is why the code is 1 and not 2.
  const std::string nowhere = (dir / "no-such-folder" / "run.wav").string();
  EXPECT_EQ(run({"--headless", "--seconds", "1", "--data-dir", data, "--record-audio", nowhere}), 1);
  EXPECT_NE(read("stderr.txt").find("WAV " + nowhere + ": cannot be written"), std::string::npos) << read("stderr.txt");
}

TEST_F(CommandLineTest, WithoutADisplayTheWindowedGameSaysItRendersOffScreen) {
  // Set before the run, so the child starts without these variables even when the tests run in a
  // desktop session.
  unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  // No --headless here: the windowed path has to cope with the missing display and still end with
  // 0.
  EXPECT_EQ(run({"--seconds", "0.5", "--mute", "--data-dir", (dir / "data").string()}), 0) << read("stderr.txt");
  const std::string err = read("stderr.txt");
  EXPECT_NE(err.find("No display found (DISPLAY and WAYLAND_DISPLAY are not set): the game renders off-screen and "
                     "shows no window; start it in a desktop session, or set DISPLAY or WAYLAND_DISPLAY to one, to "
                     "get a window"),
            std::string::npos)
      << err;
}

}  // namespace
