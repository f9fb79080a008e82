// The game program in a window: a new player's way from the first start to the menu's exit button,
// which closes the window, keeps the settings and ends with exit code 0.
#include "engine/prefs/Prefs.h"
#include "support/GameProcess.h"

#include <fstream>

namespace hf::test {
namespace {

class MenuProcessTest : public GameProcessTest {};

TEST_F(MenuProcessTest, TheExitButtonClosesTheWindowAndKeepsTheSettings) {
  const auto script = dir / "exit.hfs";
  std::ofstream(script) << R"(click **/gdprinstructionsholder/ShowRelevant
# The bar and its pauses take 6.6 s; a loaded machine draws its frames slowly.
wait-real 12
expect-active **/MainMenuPanel
click **/OnSettingsClick
wait 0.5
slider **/SfxSlider -20
click **/SettingsPanel/**/OnBackClick
click **/MainMenuPanel/OnExitClick
)";
  const int code = runGame(HF_GAME_BINARY, {"--window", "854x480", "--mute", "--data-dir", (dir / "data").string(),
                                            "--set", "promo.host=http://127.0.0.1:9", "--script", script.string()});
  EXPECT_EQ(code, 0) << read("stderr.txt");
  EXPECT_NE(read("stderr.txt").find("Exit"), std::string::npos);
  auto stored = Prefs::open(dir / "data");
  EXPECT_EQ(stored->getInt("Sfx", 0), -20) << "written without a save of its own, flushed at the exit";
  EXPECT_EQ(stored->getString("Gdpr"), "ShowRelevant");
  EXPECT_EQ(stored->getInt("OneTime", 0), 1);
}

}  // namespace
}  // namespace hf::test
