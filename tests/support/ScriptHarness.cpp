/*
 * Parses a script, steps the given world until the script's runner has finished or the time is up,
 * and copies the result into a ScriptOutcome.
 */
#include "support/ScriptHarness.h"

#include "app/script/ScriptRunner.h"
#include "engine/core/World.h"

#include <memory>

namespace hf::test {

ScriptOutcome runScript(World& world, std::string_view source, double maxSeconds) {
  ScriptOutcome out;
  std::string error;
  auto script = app::Script::parse(source, "script", &error);
  if (!script) {
    out.finished = true;
    out.exitCode = 2;
    out.failure = error;
    return out;
  }
  auto& runner = world.provide<app::ScriptRunner>(std::make_unique<app::ScriptRunner>(std::move(*script), false));
  // Unscaled time also runs while the game is paused, so the limit still ends a script whose wait
  // cannot finish.
  const double end = world.time().unscaledTime + maxSeconds;
  while (!runner.finished() && world.time().unscaledTime < end) world.step(1.0 / 60.0);
  out.finished = runner.finished();
  // A script that ran out of time counts as failed.
  out.exitCode = out.finished ? runner.exitCode() : 1;
  out.failure = runner.failure();
  out.line = runner.currentLine();
  return out;
}

}  // namespace hf::test
