// Whole levels played on the real scene by a player's input, one level of each mode: to completion
// (reward paid, next level unlocked in the store), to a fail by water or a hurdle, to the time-up.
// Also what the keys may and may not do, and how the scene's own buttons hide and show.
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/prefs/Prefs.h"
#include "engine/vehicle/VehicleController.h"
#include "frontend/MenuFocus.h"
#include "level/LevelData.h"
#include "scenes/GamePlayFixture.h"
#include "state/GameManager.h"
#include "vehicle/GamePlay.h"

namespace hf::test {
namespace {

struct Level {
  const char* mode;
  int number;
  const char* nextLockKey;  // the next level's lock key in the store
  Vec2 failAt;              // water or a hurdle the player drives into
  int seconds;              // the level's countdown
  const char* failTold;     // the fail panel's line for it
};

const Level kLevels[] = {
    {"hill", 1, "Level2IsLocked", {-28, -10}, 250, "The tractor drove into the water"},
    {"offroad", 1, "OffLevel2IsLocked", {-19, 20}, 250, "The tractor hit a hurdle"},
    {"city", 1, "CityLevel2IsLocked", {4, 10}, 150, "The tractor hit a hurdle"},
    {"bumpy", 1, "BumpyLevel2IsLocked", {8, 14}, 300, "The tractor hit a hurdle"},
};

class LevelFlowTest : public GamePlayTest, public ::testing::WithParamInterface<Level> {};

std::string levelName(const ::testing::TestParamInfo<Level>& info) { return info.param.mode; }

TEST_P(LevelFlowTest, PlayedToTheBayPaysTheRewardAndOpensTheNextLevel) {
  const Level& L = GetParam();
  open(L.mode, L.number);
  const int coins = GameManager::Instance()->Currency;
  EXPECT_EQ(prefs().getInt(L.nextLockKey, 1), 1);
  ASSERT_TRUE(walkIn());
  // The engine button is on the driving controls; the driving panel waits for the engine.
  EXPECT_TRUE(active("DriveCanvas/OnStartEngineClick"));
  EXPECT_FALSE(active("PlayUI/PlayPanel"));
  EXPECT_EQ(text("HintLayer/HintText"), "Start the engine");
  startEngine();
  EXPECT_TRUE(active("PlayUI/PlayPanel"));
  EXPECT_FALSE(active("DriveCanvas/OnStartEngineClick"));
  EXPECT_EQ(text("HintLayer/HintText"), "Reverse into the green zone");
  ASSERT_TRUE(reverseToLoad()) << "the tractor did not couple";
  ASSERT_TRUE(hitch());
  // The exit button went when it was pressed and stays away.
  EXPECT_FALSE(active("PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton"));
  EXPECT_EQ(text("HintLayer/HintText"), "Tow the load to the bay");
  ASSERT_TRUE(towToBay()) << "the level did not complete";
  EXPECT_EQ(text("PlayUI/LevelCompletePanel/Box/RewardText"), std::to_string(layout.reward));
  EXPECT_EQ(GameManager::Instance()->Currency, coins + layout.reward);
  EXPECT_EQ(prefs().getInt("Curreny", 0), coins + layout.reward);
  EXPECT_EQ(prefs().getInt(L.nextLockKey, 1), 0);
  EXPECT_EQ(world_->time().timeScale, 0);
  // The game stands still: no pause over the completion panel.
  play("key p down\nwait-real 0.1\nkey p up\nwait-real 0.1\n");
  EXPECT_FALSE(active("PlayUI/PausePanel"));
  EXPECT_EQ(text("HintLayer/HintText"), "");
}

TEST_P(LevelFlowTest, DrivingIntoWaterOrAHurdleFailsTheLevel) {
  const Level& L = GetParam();
  open(L.mode, L.number);
  ASSERT_TRUE(walkIn());
  startEngine();
  driveTo(L.failAt, 5, 0.5f, 40);
  play("wait-real 0.2\n");
  EXPECT_TRUE(active("PlayUI/LevelFailPanel"));
  EXPECT_FALSE(active("PlayUI/PlayPanel"));
  EXPECT_FALSE(active("PlayUI/LevelCompletePanel"));
  EXPECT_EQ(prefs().getInt(L.nextLockKey, 1), 1);
  // The panel says what ended it.
  EXPECT_EQ(text("PlayUI/LevelFailPanel/Box/Message"), L.failTold);
  // The advert over the panel closes with Escape (a gamepad's B); then Enter is the fail panel's
  // prompt: replay loads the level again.
  play("wait-real 1\nkey escape down\nwait-real 0.1\nkey escape up\nwait-real 1.5\n");
  play("key return down\nwait-real 0.1\nkey return up\nwait-real 0.3\n");
  EXPECT_TRUE(active("PlayUI/LevelIntroPanel"));
  EXPECT_FALSE(active("PlayUI/LevelFailPanel"));
}

TEST_P(LevelFlowTest, TheClockRunningOutEndsTheLevel) {
  const Level& L = GetParam();
  open(L.mode, L.number);
  ASSERT_TRUE(walkIn());
  startEngine();
  play("wait " + std::to_string(L.seconds - 2) + "\n");
  EXPECT_FALSE(active("PlayUI/TimesUpPanel"));
  // The time-up stops game time: the rest is waited in real time.
  play("wait-real 2.5\n");
  EXPECT_TRUE(active("PlayUI/TimesUpPanel"));
  EXPECT_EQ(text("PlayUI/PlayPanel/Clock/TimeLeft"), "00:00");
  EXPECT_EQ(world_->time().timeScale, 0);
  EXPECT_EQ(prefs().getInt(L.nextLockKey, 1), 1);
  // By keys (or a gamepad's D-pad and A) alone past the advert: the first arrow shows the focus on
  // the prompt (replay), the next moves it to home, and Enter goes home.
  play("wait-real 1\nkey escape down\nwait-real 0.1\nkey escape up\nwait-real 1.5\n");
  ASSERT_TRUE(active("PlayUI/TimesUpPanel"));
  play("key right down\nwait-real 0.1\nkey right up\nwait-real 0.1\n");
  EXPECT_TRUE(active("FocusCanvas/FocusFrame"));
  EXPECT_TRUE(active("PlayUI/TimesUpPanel")) << "the first arrow presses nothing";
  play("key right down\nwait-real 0.1\nkey right up\nwait-real 0.1\nkey return down\nwait-real 0.1\nkey return up\nwait-real 0.5\n");
  EXPECT_EQ(world_->activeSceneName(), "Loading");
}

INSTANTIATE_TEST_SUITE_P(Modes, LevelFlowTest, ::testing::ValuesIn(kLevels), levelName);

// The second level of each mode, played to its bay.
class SecondLevelTest : public GamePlayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SecondLevelTest, CanBePlayedToTheBay) {
  open(GetParam(), 2);
  ASSERT_TRUE(walkIn());
  startEngine();
  ASSERT_TRUE(reverseToLoad()) << "the tractor did not couple";
  ASSERT_TRUE(hitch());
  ASSERT_TRUE(towToBay()) << "the level did not complete";
  EXPECT_EQ(GameManager::Instance()->Currency, 100 + layout.reward);
}

INSTANTIATE_TEST_SUITE_P(Modes, SecondLevelTest, ::testing::Values("hill", "offroad", "city", "bumpy"));

class LevelKeysTest : public GamePlayTest {};

TEST_F(LevelKeysTest, AKeyPressesOnlyAButtonThePlayerCouldPress) {
  open("hill", 1);
  // E far from the tractor, and before the intro is gone, gets nobody in.
  play("key e down\nwait 0.1\nkey e up\nwait 0.1\n");
  EXPECT_FALSE(active("DriveCanvas"));
  // Enter presses the intro's start.
  play("key return down\nwait 0.1\nkey return up\nwait 4.3\n");
  EXPECT_FALSE(active("PlayUI/LevelIntroPanel"));
  EXPECT_TRUE(active("FirstPersonCharacter"));
  play("key e down\nwait 0.1\nkey e up\nwait 0.1\n");
  EXPECT_FALSE(active("DriveCanvas"));
  // Near the tractor E gets in.
  play("key w down\n");
  for (int i = 0; i < 600 && !active("FPCanvas/EnterButton"); ++i) frame();
  play("key w up\nkey e down\nwait 0.1\nkey e up\nwait 0.3\n");
  ASSERT_TRUE(active("DriveCanvas"));
  EXPECT_FALSE(active("FPCanvas"));
  // Pause waits for the driving panel; then P pauses, Escape (or the gamepad's B) resumes.
  play("key p down\nwait 0.1\nkey p up\nwait 0.1\n");
  EXPECT_FALSE(active("PlayUI/PausePanel"));
  play("key return down\nwait 0.1\nkey return up\nwait 0.5\n");
  ASSERT_TRUE(active("PlayUI/PlayPanel"));
  // E while driving, before the tractor stands at the load, leaves nobody out.
  play("key e down\nwait 0.1\nkey e up\nwait 2\n");
  EXPECT_FALSE(active("PlayUI/TractorAttachingPanel"));
  EXPECT_TRUE(active("PlayUI/PlayPanel"));
  play("key p down\nwait-real 0.1\nkey p up\nwait-real 0.2\n");
  EXPECT_TRUE(active("PlayUI/PausePanel"));
  EXPECT_EQ(world_->time().timeScale, 0);
  // No hint over the pause panel; it comes back with the game.
  EXPECT_EQ(text("HintLayer/HintText"), "");
  EXPECT_FALSE(active("HintLayer/HintBackdrop"));
  // The first Escape closes the pause's advert, the second resumes.
  play("wait-real 1\nkey escape down\nwait-real 0.1\nkey escape up\nwait-real 1.5\n");
  EXPECT_TRUE(active("PlayUI/PausePanel"));
  // The arrows (a gamepad's D-pad) reach the pause panel's other controls in the order they are seen:
  // the first shows the focus on Resume, then down to the view distance, Rate us and Replay, right to
  // Home, and up the same way back to Resume.
  play("key down down\nwait-real 0.1\nkey down up\nwait-real 0.1\n");
  auto* focus = find("PlayUI/PanelFocus")->getComponent<MenuFocus>();
  ASSERT_TRUE(focus->focused());
  EXPECT_EQ(focus->focused()->name(), "OnResumeClick");
  EXPECT_TRUE(active("FocusCanvas/FocusFrame"));
  std::vector<std::string> visited;
  for (const char* k : {"down", "down", "down", "right", "up", "up", "up", "down", "down", "down", "right"}) {
    play(std::string("key ") + k + " down\nwait-real 0.1\nkey " + k + " up\nwait-real 0.1\n");
    visited.push_back(focus->focused() ? focus->focused()->name() : "(none)");
  }
  const std::vector<std::string> seen{"CameraFarSlider", "RateUs",       "OnReplay",       "OnHomeClick",
                                      "RateUs",        "CameraFarSlider", "OnResumeClick",  "CameraFarSlider",
                                      "RateUs",        "OnReplay",        "OnHomeClick"};
  EXPECT_EQ(visited, seen);
  ASSERT_TRUE(focus->focused());
  EXPECT_EQ(focus->focused()->name(), "OnHomeClick");
  EXPECT_TRUE(active("PlayUI/PausePanel")) << "moving the focus presses nothing";
  play("key escape down\nwait-real 0.1\nkey escape up\nwait-real 0.2\n");
  EXPECT_FALSE(active("PlayUI/PausePanel"));
  EXPECT_EQ(world_->time().timeScale, 1);
  EXPECT_EQ(text("HintLayer/HintText"), "Reverse into the green zone");
  EXPECT_NE(text("HintLayer/HintKeys").find("S, Down"), std::string::npos) << "the keys that back up";
  EXPECT_TRUE(active("HintLayer/HintBackdrop"));
  // The steering-style button swaps the touch buttons for the wheel, and back.
  EXPECT_TRUE(active("DriveCanvas/SteerButtons"));
  play("click PlayUI/PlayPanel/SwitchBtweenArrowSteer\nwait 0.1\n");
  EXPECT_FALSE(active("DriveCanvas/SteerButtons"));
  EXPECT_TRUE(active("DriveCanvas/SteeringWheel"));
  EXPECT_TRUE(active("PlayUI/PlayPanel/SwitchBtweenArrowSteer/Arrow"));
  play("click PlayUI/PlayPanel/SwitchBtweenArrowSteer\nwait 0.1\n");
  EXPECT_TRUE(active("DriveCanvas/SteerButtons"));
  // H sounds the horn while it is held.
  auto* horn = find("PlayUI/PlayPanel/Horn")->getComponent<AudioSource>();
  play("key h down\nwait 0.2\n");
  EXPECT_TRUE(horn->isPlaying());
  play("key h up\nwait 0.1\n");
  EXPECT_FALSE(horn->isPlaying());
  // C changes the camera, L the headlights.
  play("key c down\nwait 0.1\nkey c up\nwait 0.1\nkey l down\nwait 0.1\nkey l up\nwait 0.1\n");
  EXPECT_FALSE(active("DriveMainCamera"));
  EXPECT_TRUE(find("Tractor1/TopCamera")->activeSelf());
  EXPECT_TRUE(find("Tractor1/Body/Headlights")->activeSelf());
}


// Backing up to the load, the main view looks back past the tractor at the load and the zone; in
// drive, and once the load is hitched (the gear still in reverse), it is behind the tractor.
class ReverseViewTest : public GamePlayTest {
 protected:
  struct Seen {
    float ahead;  // metres the camera stands ahead of the tractor's pivot, along its heading
    bool load;    // the load's middle is in the picture
  };
  Seen seen() {
    GameObject* cam = find("DriveMainCamera");
    const Transform& t = tractor()->transform();
    const Vec3 at = cam->transform().position();
    const Vec3 load{layout.load.x, t.position().y, layout.load.z};
    const Vec3 p = cam->getComponent<Camera>()->worldToScreenPoint(load, 1280, 720);
    return {glm::dot(at - t.position(), t.forward()), p.z > 0 && p.x > 0 && p.x < 1280 && p.y > 0 && p.y < 720};
  }
};

TEST_F(ReverseViewTest, TheMainViewLooksBackWhileBackingUpToTheLoad) {
  open("hill", 1);
  ASSERT_TRUE(walkIn());
  startEngine();
  Seen s = seen();
  EXPECT_LT(s.ahead, -3) << "in drive the camera follows from behind";
  EXPECT_FALSE(s.load) << "the load lies behind the tractor, out of a forward view";
  selectGear(1);
  play("wait 0.6\n");
  s = seen();
  EXPECT_GT(s.ahead, 3);
  EXPECT_TRUE(s.load);
  // Forwards again: behind the tractor; reverse once more: ahead.
  selectGear(0);
  play("wait 0.6\n");
  EXPECT_LT(seen().ahead, -3);
  ASSERT_TRUE(reverseToLoad());
  s = seen();
  EXPECT_GT(s.ahead, 3);
  EXPECT_TRUE(s.load);
  ASSERT_TRUE(hitch());
  ASSERT_LT(tractor()->currentGear(), 0) << "the hitch leaves the gear in reverse";
  s = seen();
  EXPECT_LT(s.ahead, -3) << "a towed rig is framed from behind";
  EXPECT_TRUE(s.load);
}

}  // namespace
}  // namespace hf::test
