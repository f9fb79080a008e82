// Script paths with ** and the rule that a path names exactly one object.
#include "app/script/PathMatch.h"
#include "support/ScriptHarness.h"
#include "support/TestWorld.h"

namespace hf::test {
namespace {

// Builds a small tree with the same level names under two panels, so that a path can fit no
// object, one or two. The first test checks the matcher's list of objects, the second what a
// script command makes of it: exactly one match lets it go on, none or several end the script with
// exit code 1.
class ScriptPathTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Canvas/{Hill,City}LevelsPanel/Levels/Level{1..3}/Glow, Canvas/HillLevelsPanel/OnBackClick
    GameObject* canvas = w().createObject("Canvas");
    for (const char* panel : {"HillLevelsPanel", "CityLevelsPanel"}) {
      GameObject* p = w().createObject(panel, canvas);
      GameObject* levels = w().createObject("Levels", p);
      for (const char* level : {"Level1", "Level2", "Level3"})
        w().createObject("Glow", w().createObject(level, levels));
    }
    w().createObject("OnBackClick", w().find("Canvas/HillLevelsPanel"))->setActive(false);
    w().createObject("GdprPanel");
  }
  // Gives the full paths in the order found, so comparing lists also catches a wrong order or an
  // object listed twice.
  std::vector<std::string> paths(const char* path) {
    std::vector<std::string> out;
    for (GameObject* o : app::matchPath(w(), path)) out.push_back(o->path());
    return out;
  }
};

TEST_F(ScriptPathTest, TwoStarsStandForAnyNumberOfLevels) {
  using V = std::vector<std::string>;
  EXPECT_EQ(paths("**/GdprPanel"), V{"GdprPanel"}) << "zero levels";
  EXPECT_EQ(paths("**/HillLevelsPanel/**/Level3"), V{"Canvas/HillLevelsPanel/Levels/Level3"});
  EXPECT_EQ(paths("Canvas/**/Level2/Glow"),
            (V{"Canvas/HillLevelsPanel/Levels/Level2/Glow", "Canvas/CityLevelsPanel/Levels/Level2/Glow"}));
  // The two wildcards can share out the levels Canvas and HillLevelsPanel in three ways, yet the
  // object must come out once.
  EXPECT_EQ(paths("**/**/OnBackClick"), V{"Canvas/HillLevelsPanel/OnBackClick"}) << "each object once, inactive too";
  EXPECT_EQ(paths("Canvas/HillLevelsPanel/Levels/Level1"), V{"Canvas/HillLevelsPanel/Levels/Level1"});
  EXPECT_TRUE(paths("**/Level4").empty());
  EXPECT_TRUE(paths("Levels/Level1").empty()) << "a path starts at a root";
}

TEST_F(ScriptPathTest, AScriptCommandFailsNamingWhatItFound) {
  // An empty failure text marks a command that must succeed; otherwise the text has to appear
  // within the script's message.
  const struct {
    const char* command;
    const char* failure;
  } cases[] = {
      {"expect-active **/Level3", "expected one object at **/Level3, found 2: Canvas/HillLevelsPanel/Levels/Level3, "
                                  "Canvas/CityLevelsPanel/Levels/Level3"},
      {"expect-active **/Level9", "expected an object at **/Level9, found none"},
      {"expect-inactive **/OnBackClick", ""},
      {"expect-active **/CityLevelsPanel/**/Level3/Glow", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ScriptOutcome out = runScript(w(), std::string(c.command) + "\n", 5);
    EXPECT_EQ(out.exitCode, *c.failure ? 1 : 0) << out.failure;
    if (*c.failure) {
      EXPECT_NE(out.failure.find(c.failure), std::string::npos) << out.failure;
    }
  }
}

}  // namespace
}  // namespace hf::test
