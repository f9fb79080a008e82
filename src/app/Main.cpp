/*
 * Turns the command line into an AppOptions and hands it to app::run, whose result becomes the
 * exit code. Checks come in two stages: validators attached to single options run while CLI11
 * parses, and rules that span several options or several words of one option run afterwards. A
 * failure in either stage leaves through usageError before the game starts. A level given to
 * --autoplay goes through the same check as one given to --level and is moved to its own fields at
 * the end.
 */
#include "app/App.h"
#include "app/BuildInfo.h"
#include "engine/backend/RunWindowed.h"
#include "engine/core/Settings.h"
#include "engine/core/StartupTimeline.h"
#include "scenes/LevelFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// A command line the game cannot run ends here: the one line that says why, the hint every
// command-line tool gives, and exit code 2 (a usage error), before anything starts.
int usageError(const std::string& why) {
  std::fprintf(stderr, "haulfield: %s\nRun 'haulfield --help' to see every option and what it accepts.\n",
               why.c_str());
  return 2;
}

// A finite number at or above `min` (above it when `minIncluded` is false). NaN and infinities are
// refused: a run of NaN seconds would never end.
std::optional<double> finiteNumber(const std::string& text, double min, bool minIncluded) {
  // from_chars ignores the locale and stops at the first character it cannot use, so comparing
  // `end` with the end of the text refuses "5s". It does read "inf" and "nan", which is why
  // isfinite is needed as well.
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  // With a minimum of 0 that is not included, as --seconds uses it, "0" is refused and "0.5"
  // passes; --fps-cap includes the minimum, so 0 is accepted there.
  if (v < min || (!minIncluded && v == min)) return std::nullopt;
  return v;
}

// CLI11 takes an empty string from a validator as success and other text as the error message. The
// lambda captures by value because it is called during parsing, long after this function has
// returned. `accepts` serves twice, in the error and as the validator's description in the help.
CLI::Validator finiteAtLeast(double min, bool minIncluded, std::string accepts) {
  return CLI::Validator(
      [=](std::string& text) {
        return finiteNumber(text, min, minIncluded) ? std::string() : "expected " + accepts + ", found '" + text + "'";
      },
      accepts);
}

const CLI::Validator kWindowSize(
    [](std::string& text) {
      // The parsed numbers are dropped: this only checks the form, and the option itself stays
      // text.
      int w = 0, h = 0;
      return hf::parseWindowSize(text, w, h) ? std::string() : "expected WxH in pixels, such as 1280x720, found '" + text + "'";
    },
    "WxH");

// A seed is a whole number that fits 64 bits; "-3" or one too large would silently become another.
const CLI::Validator kWholeNumber(
    [](std::string& text) {
      std::uint64_t v = 0;
      // For an unsigned type from_chars takes no minus sign, and it reports a number too large as
      // an error instead of wrapping, so both end in the message below.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      const bool whole = ec == std::errc() && end == text.data() + text.size();
      return whole ? std::string() : "expected a whole number from 0 to 2^64 - 1, found '" + text + "'";
    },
    "N");

// Every setting --set and settings.json may name, with what it accepts and its default.
std::string settingsHelp() {
  // Sorted by key so that the help does not depend on the order in which the settings are
  // declared.
  auto settings = hf::Settings::declarations();
  std::sort(settings.begin(), settings.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  std::string text = "Settings (--set KEY=VALUE, or content/settings.json):";
  for (const auto& d : settings)
    text += "\n  " + d.key + "  " + hf::Settings::accepts(d) + ", default " +
            (d.defaultText.empty() ? "empty" : d.defaultText) + ": " + d.meaning;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Marked before anything else, so that the command line's own setup and parsing fall into the
  // stage that ends at the "command line" mark below.
  hf::startup::mark("main");
  app::AppOptions o;
  CLI::App cli{"Haulfield: drive the tractor, hitch the load, tow it home before the clock runs out."};
  cli.set_version_flag("--version", app::versionLine(), "Print the name, version and build, then exit");
  cli.add_flag("--headless", o.headless,
               "No window or sound; a virtual clock that never sleeps. Without --seconds or --script the run "
               "goes on until interrupted (Ctrl+C)");
  cli.add_option("--data-dir", o.dataDir, "Folder of the saved game (default $XDG_DATA_HOME/haulfield)");
  cli.add_option("--content-dir", o.contentDir, "Folder of the game's content (settings.json, levels)");
  cli.add_option("--seconds", o.seconds, "Stop cleanly after this many seconds of loop time")
      ->check(finiteAtLeast(0, false, "a number of seconds above 0"));
  cli.add_option("--scene", o.scene, "Boot this scene instead of \"Loading\"");
  cli.add_option("--set", o.sets, "Override a setting of content/settings.json (KEY=VALUE, repeatable)");
  cli.add_option("--log-file", o.logFile, "Also write the log to this file");
  // The seed is an optional, so leaving the option out stays distinct from asking for seed 0.
  cli.add_option("--seed", o.seed, "Seed of the game's random numbers")->check(kWholeNumber);
  cli.add_option("--window", o.windowSize, "Window size in pixels, WxH (default 1280x720)")->check(kWindowSize);
  cli.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
  cli.add_flag("--mute", o.mute, "No sound device");
  cli.add_option("--record-audio", o.recordAudio,
                 "Write the run's sound (the stereo mix, 48 kHz) to this WAV file at exit, up to 10 minutes");
  cli.add_option("--script", o.script, "Run an automation script; exits non-zero when an expectation fails");
  cli.add_flag("--dump-tree", o.dumpTree, "Print the hierarchy (paths, active flags, components) when the run ends");
  // The file name may be left out, so an empty frameStatsFile does not tell whether the option was
  // given; the count taken after parsing does.
  cli.add_option("--frame-stats", o.frameStatsFile,
                 "At exit, print the frame count and the median, 95th and 99th percentile frame times; "
                 "with FILE, also write every frame time there. In a window, also print after the first frame "
                 "where the start-up went (each stage's end after main)")
      ->expected(0, 1);
  cli.add_option("--fps-cap", o.fpsCap, "Frame limiter of the window, frames a second (0: none; default 60)")
      ->check(finiteAtLeast(0, true, "a number of frames a second, 0 or more"));
  cli.add_option("--quality", o.quality, "Draw at this quality level (0, 1 or 2) whatever the saved game holds")
      ->check(CLI::Range(0, 2));
  // Both words are collected as text because they differ in kind; the mode and the number are
  // checked together after parsing. --autoplay with a level fills this same vector later.
  std::vector<std::string> level;
  cli.add_option("--level", level, "Open a level directly: MODE N (mode hill, offroad, city or bumpy; N 1..15)")
      ->expected(2);
  cli.add_option("--record", o.recordFile,
                 "Write the run frame by frame to FILE (time steps, input, controls, what was run and on what), "
                 "to be played back with --replay");
  cli.add_option("--replay", o.replayFile,
                 "Play a recorded run back on a virtual clock, headless or in a window, and say whether it ended "
                 "in its recorded state");
  std::vector<std::string> autoplayLevel;
  // One or two words are let through here, since "all" stands alone while a level needs a mode and
  // a number. Which of the two it is gets settled after parsing.
  cli.add_option("--autoplay", autoplayLevel,
                 "The automated driver plays level MODE N through the player's controls (headless: a line a phase, "
                 "then the outcome; in a window a demonstration the player takes over by touching the controls), "
                 "or 'all' levels headless with a table; exits non-zero when a level is not completed")
      ->expected(1, 2)
      ->type_name("MODE N|all");
  std::vector<std::string> shot;
  cli.add_option("--screenshot-after", shot, "Write a PNG of the window after S seconds")
      ->expected(2)
      ->type_name("S FILE");
  // The manual page is made from this help, footer included.
  cli.footer(
      "Files:\n"
      "  $XDG_DATA_HOME/haulfield/prefs.sqlite  the saved game (usually ~/.local/share/haulfield)\n"
      "  PREFIX/share/haulfield                 the game's content, found from the program's own folder\n"
      "\n"
      "Environment:\n"
      "  HF_CONTENT_DIR  folder of the game's content, as --content-dir\n"
      "  XDG_DATA_HOME   where the folder of the saved game is made\n"
      "\n" +
      settingsHelp());
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help (and the like) end here too, with their own output and code 0.
    if (e.get_exit_code() == 0) return cli.exit(e);
    // Parse errors, including those from the validators, end with this program's own message and
    // code 2 instead of CLI11's output and codes.
    return usageError(e.what());
  }
  hf::startup::mark("command line");
  o.frameStats = cli.count("--frame-stats") > 0;
  o.build = app::versionLine();
  // The test is whether an option was given, not what it holds, so even "--scene Loading", which
  // repeats the default, is refused beside --replay.
  if (!o.replayFile.empty()) {
    // A replay brings its own input, level, settings and seed.
    for (const char* other : {"--record", "--script", "--level", "--scene", "--set", "--seed"})
      if (cli.count(other) > 0) return usageError(std::string("--replay plays what it recorded: leave out ") + other);
  }
  // The vector is empty when the option is absent and otherwise holds the seconds and the file.
  // The seconds arrive as text and are checked here; 0 is allowed, while screenshotAfter keeps its
  // negative default when no picture is wanted.
  if (shot.size() == 2) {
    const auto after = finiteNumber(shot[0], 0, true);
    if (!after) return usageError("--screenshot-after: expected a number of seconds, 0 or more, found '" + shot[0] + "'");
    if (o.headless)
      return usageError("--screenshot-after: headless runs draw nothing, so no picture would be written; "
                        "leave out --headless to take one");
    o.screenshotAfter = *after;
    o.screenshotFile = shot[1];
  }
  // Other ways of choosing what runs are refused first, so `level` is certain to be empty at this
  // point and can be filled from --autoplay below.
  if (!autoplayLevel.empty()) {
    if (cli.count("--level") || cli.count("--scene") || cli.count("--script") || cli.count("--replay"))
      return usageError("--autoplay opens its own level: leave out --level, --scene, --script and --replay");
    if (autoplayLevel.size() == 1 && autoplayLevel[0] == "all") {
      if (cli.count("--record")) return usageError("--autoplay all records nothing: record one level at a time");
      o.autoplayMode = "all";
    } else if (autoplayLevel.size() == 2) {
      // Handing the pair to `level` puts it through the same mode and number check as --level;
      // only the option's name in the error differs.
      level = autoplayLevel;
    } else {
      return usageError("--autoplay: expected MODE N or all, found '" + autoplayLevel[0] + "'");
    }
  }
  // Skipped for "--autoplay all", which leaves `level` empty.
  if (level.size() == 2) {
    int number = 0;
    const auto [end, ec] = std::from_chars(level[1].data(), level[1].data() + level[1].size(), number);
    // The whole word has to be used up: "7x" parses as 7 but stops before the x and is refused. An
    // empty word fails through `ec`.
    const bool whole = ec == std::errc() && end == level[1].data() + level[1].size();
    if (!levels::modeFromName(level[0]) || !whole || number < 1 || number > 15)
      return usageError(std::string(autoplayLevel.empty() ? "--level" : "--autoplay") +
                        ": expected a mode (hill, offroad, city or bumpy) and a level number 1 to 15, found '" +
                        level[0] + " " + level[1] + "'");
    o.levelMode = level[0];
    o.levelNumber = number;
    // exchange moves the values over and resets the level fields in one step, so "--autoplay hill
    // 7" leaves here with autoplayMode "hill", autoplayNumber 7, levelMode empty and levelNumber
    // 0. Without the reset the options would also read as a plain --level run.
    if (!autoplayLevel.empty()) {
      o.autoplayMode = std::exchange(o.levelMode, {});
      o.autoplayNumber = std::exchange(o.levelNumber, 0);
    }
  }
  return app::run(o);
}
