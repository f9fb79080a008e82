/*
 * Checks how the world changes scenes: recipes are registered by name, loadSceneNow builds one at
 * once, and loadScene waits for the end of the frame. Objects marked to survive stay, the others
 * go.
 */
#include "support/TestWorld.h"

using namespace hf;
using hf::test::WorldTest;

namespace {
struct Keeper : Component {
  // Marks its object as soon as it is created, so it is already protected when the next load
  // comes.
  void onCreate() override { world().dontDestroyOnLoad(&gameObject()); }
};
}  // namespace

using SceneTest = WorldTest;

TEST_F(SceneTest, LoadsAtFrameEndAndKeepsSurvivors) {
  SceneRegistry::add("TestA", [](World& w) {
    w.createObject("Keep")->addComponent<Keeper>();
    w.createObject("Plain");
  });
  SceneRegistry::add("TestB", [](World& w) { w.createObject("BThing"); });
  ASSERT_TRUE(w().loadSceneNow("TestA"));
  EXPECT_EQ(w().activeSceneName(), "TestA");
  // A Ref, because the object is freed by the load and a raw pointer could not be tested
  // afterwards.
  Ref<GameObject> plain(w().find("Plain"));
  ASSERT_TRUE(w().loadScene("TestB"));
  EXPECT_TRUE(plain) << "a load waits for the end of the frame";
  EXPECT_EQ(w().activeSceneName(), "TestA");
  frames(1);
  EXPECT_FALSE(plain);
  EXPECT_NE(w().find("Keep"), nullptr);
  EXPECT_NE(w().find("BThing"), nullptr);
  EXPECT_EQ(w().activeSceneName(), "TestB");
}

TEST_F(SceneTest, UnknownSceneLogsOneLineAndChangesNothing) {
  SceneRegistry::add("TestC", [](World& w) { w.createObject("C"); });
  w().loadSceneNow("TestC");
  EXPECT_FALSE(w().loadScene("NoSuchScene"));
  frames(1);
  EXPECT_EQ(w().activeSceneName(), "TestC");
  EXPECT_NE(w().find("C"), nullptr);
  // Counted after a frame has run, so a refused load is not tried and reported again later.
  EXPECT_EQ(Log::count("NoSuchScene"), 1);
}
