// A level of each mode played to the bay by one pair of hands at a time: the keyboard alone, the
// mouse alone on the on-screen controls, and a game controller alone (a virtual one, SDL's own,
// through a hidden window's events); a drive into the water by each, to the fail panel; and the cargo
// thrown off the bumpy level's load by swerving flat out.
#include "engine/backend/SdlEvents.h"
#include "engine/backend/Window.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "level/LevelFail.h"
#include "scenes/GamePlayFixture.h"
#include "state/GameManager.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

namespace hf::test {
namespace {

struct Play {
  const char* mode;
  Hands hands;
};

std::string playName(const ::testing::TestParamInfo<Play>& info) {
  static const char* names[] = {"controls", "keys", "mouse", "gamepad"};
  return std::string(info.param.mode) + "_" + names[static_cast<int>(info.param.hands)];
}

class HandsFlowTest : public GamePlayTest, public ::testing::WithParamInterface<Play> {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    hands = GetParam().hands;
    if (hands != Hands::Gamepad) return;
    // SDL passes controller input only to a focused window unless told otherwise; this one is hidden.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.hidden = true;
    std::string error;
    window_ = Window::open(o, &error);
    if (!window_) GTEST_SKIP() << error;
    events_ = std::make_unique<SdlEvents>(*window_);
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index_);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
    feed = [this] { events_->pump(*world_); };
    // A virtual controller's triggers run over the whole axis, -32768 (let go) to 32767 (pulled).
    padAxis = [this](int axis, float v) {
      const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      const float raw = trigger ? -32768.0f + std::clamp(v, 0.0f, 1.0f) * 65535.0f : std::clamp(v, -1.0f, 1.0f) * 32767.0f;
      SDL_JoystickSetVirtualAxis(pad_, axis, static_cast<Sint16>(raw));
    };
    padButton = [this](int button, bool down) { SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0); };
    padAxis(kPadLeftTrigger, 0);
    padAxis(kPadRightTrigger, 0);
    for (int i = 0; i < 3; ++i) events_->pump(*world_);
  }
  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    events_.reset();
    window_.reset();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    GamePlayTest::TearDown();
  }
  std::unique_ptr<Window> window_;
  std::unique_ptr<SdlEvents> events_;
  int index_ = -1;
  SDL_Joystick* pad_ = nullptr;
};

TEST_P(HandsFlowTest, PlayedToTheBay) {
  open(GetParam().mode, 1);
  const int coins = GameManager::Instance()->Currency;
  ASSERT_TRUE(walkIn()) << "did not get in";
  startEngine();
  ASSERT_TRUE(active("PlayUI/PlayPanel")) << "the engine did not start";
  ASSERT_TRUE(reverseToLoad()) << "the tractor did not couple";
  ASSERT_TRUE(hitch()) << "the load was not hitched";
  ASSERT_TRUE(towToBay()) << "the level did not complete";
  EXPECT_EQ(GameManager::Instance()->Currency, coins + layout.reward);
}

// The first levels with water beside the road (hill): driven into it by each pair of hands.
class HandsIntoWaterTest : public HandsFlowTest {};

TEST_P(HandsIntoWaterTest, DrivenIntoTheWater) {
  open(GetParam().mode, 1);
  ASSERT_FALSE(layout.water.empty()) << GetParam().mode << " 1 has no water to drive into";
  ASSERT_TRUE(walkIn());
  startEngine();
  driveTo({layout.water[0].x, layout.water[0].z}, 5, 0.5f, 40);
  play("wait-real 0.2\n");
  EXPECT_TRUE(active("PlayUI/LevelFailPanel"));
}

INSTANTIATE_TEST_SUITE_P(Levels, HandsFlowTest,
                         ::testing::Values(Play{"hill", Hands::Keys}, Play{"hill", Hands::Pointer}, Play{"hill", Hands::Gamepad},
                                           Play{"offroad", Hands::Keys}, Play{"offroad", Hands::Pointer},
                                           Play{"offroad", Hands::Gamepad}, Play{"city", Hands::Keys},
                                           Play{"city", Hands::Pointer}, Play{"city", Hands::Gamepad},
                                           Play{"bumpy", Hands::Keys}, Play{"bumpy", Hands::Pointer},
                                           Play{"bumpy", Hands::Gamepad}),
                         playName);
INSTANTIATE_TEST_SUITE_P(Levels, HandsIntoWaterTest,
                         ::testing::Values(Play{"hill", Hands::Keys}, Play{"hill", Hands::Pointer}, Play{"hill", Hands::Gamepad}),
                         playName);

// Taken flat out and swerving, the load throws its cargo: the driving panel goes at the landing,
// the fail panel 3 s later; the player did it with the keyboard alone.
class CargoDropTest : public GamePlayTest {};

TEST_F(CargoDropTest, SwervingFlatOutThrowsTheCargoAndFailsTheLevel) {
  hands = Hands::Keys;
  open("bumpy", 1);
  ASSERT_GT(layout.load.cargo, 0);
  ASSERT_TRUE(walkIn());
  startEngine();
  ASSERT_TRUE(reverseToLoad());
  ASSERT_TRUE(hitch());
  driveTo({0, 40}, 30, 3, 40);
  for (Vec2 to : {Vec2(40, 45), Vec2(-40, 60), Vec2(40, 75)})
    if (!ended()) driveTo(to, 30, 3, 8);
  bool landed = false;
  for (LevelFail* f : world_->findObjectsOfType<LevelFail>()) landed = landed || f->HasCargoLanded();
  EXPECT_TRUE(landed) << "no cargo reached the ground";
  play("wait-real 3.5\n");
  EXPECT_TRUE(active("PlayUI/LevelFailPanel"));
  EXPECT_FALSE(active("PlayUI/LevelCompletePanel"));
  EXPECT_EQ(text("PlayUI/LevelFailPanel/Box/Message"), "The cargo fell off the load");
}

}  // namespace
}  // namespace hf::test
