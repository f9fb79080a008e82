// A game controller works the menu through the window's events: the D-pad moves the focus, A presses,
// B goes back (a virtual controller, SDL's own).
#include "engine/backend/SdlEvents.h"
#include "engine/core/Settings.h"
#include "engine/prefs/Prefs.h"
#include "frontend/MainMenu.h"
#include "frontend/MenuFocus.h"
#include "render/WindowTestSupport.h"
#include "scenes/Scenes.h"

#include <SDL.h>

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
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    Settings::clear();
    WindowTest::TearDown();
  }
  float x(const char* path) { return w().find(path)->transform().localPosition.x; }
};

TEST_F(MenuGamepadTest, TheDPadAAndBWorkTheMenu) {
  prefs().setInt("OneTime", 1);
  w().loadSceneNow("Loading");
  frames(1);
  w().loadSceneNow("MainMenu");
  SdlEvents events(*window_);
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  auto settle = [&](int n = 3) {
    for (int i = 0; i < n; ++i) {
      events.pump(w());
      frames(1);
    }
  };
  settle();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  auto press = [&](SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(pad, button, 1);
    settle();
    SDL_JoystickSetVirtualButton(pad, button, 0);
    settle();
  };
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

  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  settle();
}

}  // namespace
}  // namespace hf::test
