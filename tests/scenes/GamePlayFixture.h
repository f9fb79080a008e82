#pragma once
// The real "GamePlay" scene in a test's world, opened as `haulfield --level MODE N` opens it: the boot
// managers' start-up on a store in memory, the menu's selection, then the recipe. Driven by scripts
// (clicks, keys, waits) and frames like a player.
#include "engine/core/GameObject.h"
#include "support/ScriptHarness.h"
#include "support/TestWorld.h"

#include <string>

namespace hf::test {

class GamePlayTest : public WorldTest {
 protected:
  // Opens level `number` of `mode` with the tractor of garage index `tractor` remembered.
  void open(const std::string& mode, int number, int tractor = 0);
  // Runs a script in this world; fails the test with the script's line when a command fails.
  void play(const std::string& script, double maxSeconds = 900);
  GameObject* find(const char* path) const { return world_->find(path); }
  bool active(const char* path) const;
};

}  // namespace hf::test
