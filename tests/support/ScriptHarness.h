#pragma once
// Automation scripts inside a test: the same commands as `haulfield --script`, in the test's world.
#include <string>
#include <string_view>

namespace hf {
class World;
}

namespace hf::test {

struct ScriptOutcome {
  bool finished = false;  // false: the time ran out first
  int exitCode = 0;       // as the program would exit: 0 passed, 1 a command failed, 2 it did not parse
  std::string failure;    // "script:LINE: ..." or empty
  int line = 0;           // the line the script stopped at
};

// Runs `source` in frames of 1/60 s until it finishes or `maxSeconds` of loop time have passed. The world
// goes on afterwards (the script's end does not ask it to quit).
ScriptOutcome runScript(World& world, std::string_view source, double maxSeconds = 600);

}  // namespace hf::test
