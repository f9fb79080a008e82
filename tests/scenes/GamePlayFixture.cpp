#include "scenes/GamePlayFixture.h"

#include "app/App.h"
#include "engine/prefs/Prefs.h"
#include "scenes/Scenes.h"
#include "state/GameUtils.h"

#include <cstdlib>

namespace hf::test {

void GamePlayTest::open(const std::string& mode, int number, int tractor) {
  scenes::registerScenes();
  auto& store = world_->provide<Prefs>(std::make_unique<Prefs>());
  if (tractor) store.setInt(GameUtils::SELECTED_TRUCK, tractor);
  const char* env = std::getenv("HF_CONTENT_DIR");
  world_->emplace<scenes::ContentFolder>(scenes::ContentFolder{env ? env : "content"});
  ASSERT_TRUE(app::bootIntoLevel(*world_, mode, number));
  frames(1);
}

void GamePlayTest::play(const std::string& script, double maxSeconds) {
  const ScriptOutcome out = runScript(*world_, script, maxSeconds);
  EXPECT_TRUE(out.finished) << "the script ran out of time at line " << out.line;
  EXPECT_EQ(out.exitCode, 0) << out.failure;
}

bool GamePlayTest::active(const char* path) const {
  GameObject* o = find(path);
  return o && o->activeInHierarchy();
}

}  // namespace hf::test
