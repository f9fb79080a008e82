#include "app/App.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  app::AppOptions o;
  CLI::App cli{"Haulfield: drive the tractor, hitch the load, tow it home before the clock runs out."};
  cli.add_flag("--headless", o.headless, "No window or sound; a virtual clock that never sleeps");
  cli.add_option("--data-dir", o.dataDir, "Folder of the saved game (default $XDG_DATA_HOME/haulfield)");
  cli.add_option("--content-dir", o.contentDir, "Folder of the game's content (settings.json, levels)");
  cli.add_option("--seconds", o.seconds, "Stop cleanly after this many seconds of loop time");
  cli.add_option("--scene", o.scene, "Boot this scene instead of \"Loading\"");
  cli.add_option("--set", o.sets, "Override a setting of content/settings.json (KEY=VALUE, repeatable)");
  cli.add_option("--log-file", o.logFile, "Also write the log to this file");
  cli.add_option("--seed", o.seed, "Seed of the game's random numbers");
  CLI11_PARSE(cli, argc, argv);
  return app::run(o);
}
