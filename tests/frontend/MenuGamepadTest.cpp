// A game controller works the boot screen and the menu through the window's events: the D-pad moves
// the focus, A presses, B goes back (a virtual controller, SDL's own).
#include "engine/backend/SdlEvents.h"
#include "engine/core/Settings.h"
#include "engine/prefs/Prefs.h"
#include "frontend/MainMenu.h"
#include "frontend/MenuFocus.h"
#include "render/WindowTestSupport.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace hf::test {
namespace {

class MenuGamepadTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Settings::clear();
    Settings::set("promo.host", "http://127.0.0.1:9");
    scenes::registerScenes();
    // SDL passes controller input only to a focused window unless told otherwise; the test window is hidden.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    events_.reset();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    Settings::clear();
    WindowTest::TearDown();
  }
  float x(const char* path) { return w().find(path)->transform().localPosition.x; }

  // A virtual controller, attached and opened (until the test ends), and the window's events that
  // carry it to the game.
  void attachPad() {
    events_ = std::make_unique<SdlEvents>(*window_);
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    settle();
    pad_ = SDL_JoystickOpen(index_);
    ASSERT_NE(pad_, nullptr);
  }
  void settle(int n = 3) {
    for (int i = 0; i < n; ++i) {
      events_->pump(w());
      frames(1);
    }
  }
  void press(SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(pad_, button, 1);
    settle();
    SDL_JoystickSetVirtualButton(pad_, button, 0);
    settle();
  }
  // Frames of a twentieth of a second (the window's events pumped) until `done`, for at most `seconds`.
  bool until(const std::function<bool()>& done, double seconds) {
    const double end = w().time().realtimeSinceStartup + seconds;
    while (!done()) {
      if (w().time().realtimeSinceStartup > end) return false;
      events_->pump(w());
      w().step(0.05);
    }
    return true;
  }
  // A presses the focused button, whose panel has slid in a second later.
  void pressAToSlideIn(const char* panel) {
    press(SDL_CONTROLLER_BUTTON_A);
    wait(1);
    EXPECT_EQ(x(panel), 0) << panel;
  }
  void wait(double seconds) { until([] { return false; }, seconds); }
  std::string focused(const char* focusPath) {
    GameObject* f = w().find(focusPath)->getComponent<MenuFocus>()->focused();
    return f ? f->name() : "(none)";
  }

  std::unique_ptr<SdlEvents> events_;
  int index_ = -1;
  SDL_Joystick* pad_ = nullptr;
};

TEST_F(MenuGamepadTest, TheDPadAAndBWorkTheMenu) {
  prefs().setInt("OneTime", 1);
  w().loadSceneNow("Loading");
  frames(1);
  w().loadSceneNow("MainMenu");
  attachPad();
  settle();
  auto* focus = w().find("MenuFocus")->getComponent<MenuFocus>();

  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_NE(focus->focused(), nullptr);
  EXPECT_EQ(focus->focused()->name(), "OnPlayClick");
  press(SDL_CONTROLLER_BUTTON_A);
  settle(60);
  EXPECT_EQ(x("Canvas/TruckSelectionPanel"), 0);
  press(SDL_CONTROLLER_BUTTON_B);
  settle(60);
  EXPECT_EQ(x("Canvas/MainMenuPanel"), 0) << "B is the garage's back button";
  EXPECT_TRUE(w().find("AnimatedCamera")->activeSelf());
}

// A new player with a controller alone: the consent, the bar, a video for the last coins, a
// tractor bought at its price, a mode and a level, and the level's scene.
TEST_F(MenuGamepadTest, FromTheFirstStartToTheLevelWithTheControllerAlone) {
  prefs().setInt("Curreny", 2900);
  w().loadSceneNow("Loading");
  frames(1);
  attachPad();
  ASSERT_TRUE(w().find("Canvas/GdprPanel")->activeInHierarchy());
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused("Canvas/ConsentFocus"), "ShowRelevant");
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(prefs().getString("Gdpr"), "ShowRelevant");
  ASSERT_TRUE(until([&] { return w().activeSceneName() == "MainMenu"; }, 10));

  GameManager& game = *GameManager::Instance();
  wait(1);  // the stand is set and the video loaded
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused("MenuFocus"), "WatchAdButton");
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(until([&] { return game.Currency == 3000; }, 8)) << "the video pays when it ends";
  wait(0.5);

  press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focused("MenuFocus"), "OnPlayClick");
  pressAToSlideIn("Canvas/TruckSelectionPanel");
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focused("MenuFocus"), "OnTruckSelectionRightArrowButtonClicked");
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(game.SelectedTractor->Name, "Tractor2");
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused("MenuFocus"), "BuyButtonOnTruckSelection");
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(game.Currency, 0);
  EXPECT_EQ(prefs().getInt("Tractor2IsLocked", 1), 0);
  EXPECT_TRUE(w().find("Canvas/TruckSelectionPanel/PlayButtonOnTruckSelection")->activeSelf());

  // The Buy button went; the next press shows the focus on Play.
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused("MenuFocus"), "PlayButtonOnTruckSelection");
  pressAToSlideIn("Canvas/ModeSelectionPanel");
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(focused("MenuFocus"), "OffroadModeButton");
  pressAToSlideIn("Canvas/OffroadLevelsPanel");
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused("MenuFocus"), "OnLevelSelectionPlayButtonClick");
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(until([&] { return w().activeSceneName() == "GamePlay"; }, 10));
  EXPECT_TRUE(game.IsOffroadMode);
  EXPECT_EQ(game.SelectedOffroadLevel->Name, "OffLevel1");
  EXPECT_EQ(game.SelectedTractor->Name, "Tractor2");
}

}  // namespace
}  // namespace hf::test
