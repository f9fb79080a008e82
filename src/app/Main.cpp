#include "app/App.h"
#include "app/BuildInfo.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  app::AppOptions o;
  CLI::App cli{"Haulfield: drive the tractor, hitch the load, tow it home before the clock runs out."};
  cli.set_version_flag("--version", app::versionLine(), "Print the name, version and build, then exit");
  cli.add_flag("--headless", o.headless, "No window or sound; a virtual clock that never sleeps");
  cli.add_option("--data-dir", o.dataDir, "Folder of the saved game (default $XDG_DATA_HOME/haulfield)");
  cli.add_option("--content-dir", o.contentDir, "Folder of the game's content (settings.json, levels)");
  cli.add_option("--seconds", o.seconds, "Stop cleanly after this many seconds of loop time");
  cli.add_option("--scene", o.scene, "Boot this scene instead of \"Loading\"");
  cli.add_option("--set", o.sets, "Override a setting of content/settings.json (KEY=VALUE, repeatable)");
  cli.add_option("--log-file", o.logFile, "Also write the log to this file");
  cli.add_option("--seed", o.seed, "Seed of the game's random numbers");
  cli.add_option("--window", o.windowSize, "Window size in pixels, WxH (default 1280x720)");
  cli.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
  cli.add_flag("--mute", o.mute, "No sound device");
  cli.add_option("--record-audio", o.recordAudio,
                 "Write the run's sound (the stereo mix, 48 kHz) to this WAV file at exit, up to 10 minutes");
  cli.add_option("--script", o.script, "Run an automation script; exits non-zero when an expectation fails");
  cli.add_flag("--dump-tree", o.dumpTree, "Print the hierarchy (paths, active flags, components) when the run ends");
  cli.add_option("--frame-stats", o.frameStatsFile,
                 "At exit, print the frame count and the median, 95th and 99th percentile frame times; "
                 "with FILE, also write every frame time there")
      ->expected(0, 1);
  cli.add_option("--fps-cap", o.fpsCap, "Frame limiter of the window, frames a second (0: none; default 60)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--quality", o.quality, "Draw at this quality level (0, 1 or 2) whatever the saved game holds")
      ->check(CLI::Range(0, 2));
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
      "  XDG_DATA_HOME   where the folder of the saved game is made");
  CLI11_PARSE(cli, argc, argv);
  o.frameStats = cli.count("--frame-stats") > 0;
  if (shot.size() == 2) {
    try {
      o.screenshotAfter = std::stod(shot[0]);
      o.screenshotFile = shot[1];
    } catch (const std::exception&) {
      std::fprintf(stderr, "--screenshot-after: '%s' is not a number of seconds\n", shot[0].c_str());
      return 2;
    }
  }
  return app::run(o);
}
