// The fail triggers: dropped cargo fails the level 3 s of real time after its contact (also while
// the game stands still), a hurdle at once; other contacts do nothing.
#include "LevelScene.h"

#include "engine/physics/Collision.h"
#include "level/GameFail.h"
#include "level/LevelFail.h"

namespace hf::test {
namespace {

class FailTriggerTest : public LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    load(Mode::Hill, 1);
    ui()->PlayPanel->setActive(true);
    w().build([&] {
      GameObject* ground = w().createObject("Ground");
      cargoCatcher = ground->addComponent<LevelFail>();
      cargoCatcher->PlayPanel = ui()->PlayPanel;
      cargoCatcher->Temp = ui();
      bumper = w().createObject("Bumper")->addComponent<GameFail>();
      cargo = w().createObject("Bale");
      cargo->setTag("Cargo");
      hurdle = w().createObject("Cone");
      hurdle->setTag("Hurdle");
      other = w().createObject("Fence");
      other->setTag("Untagged");
    });
  }
  static Collision with(GameObject* o) {
    Collision c;
    c.gameObject = o;
    return c;
  }
  // The engine on and the countdown running for `seconds`.
  void driveFor(double seconds) {
    ui()->OnStartEngineClick();
    advance(seconds);
  }
  LevelFail* cargoCatcher = nullptr;
  GameFail* bumper = nullptr;
  GameObject *cargo = nullptr, *hurdle = nullptr, *other = nullptr;
};

TEST_F(FailTriggerTest, DroppedCargoHidesTheDrivingPanelStopsTheClockAndFailsThreeRealSecondsLater) {
  driveFor(5.02);
  const std::string shownAtContact = ui()->TimeLeft->text;
  cargo->transform().setPosition({4, 0, -7});
  const double contact = w().time().time;
  cargoCatcher->onCollisionEnter(with(cargo));
  EXPECT_FALSE(ui()->PlayPanel->activeSelf());
  EXPECT_FALSE(ui()->LevelFailPanel->activeSelf());
  advance(2.9);
  EXPECT_FALSE(ui()->LevelFailPanel->activeSelf());
  EXPECT_EQ(ui()->TimeLeft->text, shownAtContact);  // the countdown stopped
  // A second bale within the 3 s makes no second fail.
  cargoCatcher->onCollisionEnter(with(cargo));
  advance(0.15);
  EXPECT_TRUE(ui()->LevelFailPanel->activeSelf());
  EXPECT_TRUE(game->IsGameEnded);
  EXPECT_FLOAT_EQ(sfxDb(), -80);
  EXPECT_EQ(w().time().timeScale, 0);
  // The fail names the piece, where it fell and when: at the first contact, not 3 s on.
  EXPECT_EQ(ui()->endCause().what, "the cargo \"Bale\" fell onto the \"Ground\" at (4.0, -7.0)");
  EXPECT_DOUBLE_EQ(ui()->endCause().gameTime, contact);
  advance(10);
  EXPECT_EQ(interstitialShows(), 1);
}

TEST_F(FailTriggerTest, TheCargoDelayRunsInRealTimeWhileTheGameIsPaused) {
  driveFor(1);
  cargoCatcher->onCollisionEnter(with(cargo));
  ui()->OnPauseClick();
  ASSERT_EQ(w().time().timeScale, 0);
  advance(3.1);
  EXPECT_TRUE(ui()->LevelFailPanel->activeSelf());
  EXPECT_TRUE(game->IsGameEnded);
}

TEST_F(FailTriggerTest, ACompletionWithinTheCargoDelayWinsAndTheDelayedFailIsIgnored) {
  driveFor(1);
  cargoCatcher->onCollisionEnter(with(cargo));
  advance(1);
  ui()->LevelComplete();
  advance(5);
  EXPECT_TRUE(ui()->LevelCompletePanel->activeSelf());
  EXPECT_FALSE(ui()->LevelFailPanel->activeSelf());
}

TEST_F(FailTriggerTest, AHurdleFailsAtOnceAndTheClockStopsAtTheValueShown) {
  driveFor(3.02);
  const std::string shown = ui()->TimeLeft->text;
  bumper->onCollisionEnter(with(hurdle));
  EXPECT_TRUE(ui()->LevelFailPanel->activeSelf());
  EXPECT_EQ(w().time().timeScale, 0);
  EXPECT_EQ(ui()->endCause().what, "the \"Bumper\" hit the hurdle \"Cone\"");
  w().time().timeScale = 1;  // even if the game ran on, the countdown is gone
  advance(3);
  EXPECT_EQ(ui()->TimeLeft->text, shown);
  // Repeated contacts change nothing.
  bumper->onCollisionEnter(with(hurdle));
  EXPECT_EQ(ui()->LevelFailPanel->activeSelf() + ui()->TimesUpPanel->activeSelf() +
                ui()->LevelCompletePanel->activeSelf(),
            1);
}

TEST_F(FailTriggerTest, ContactsWithOtherObjectsDoNothing) {
  driveFor(2.02);
  for (GameObject* o : {other, hurdle}) cargoCatcher->onCollisionEnter(with(o));
  for (GameObject* o : {other, cargo}) bumper->onCollisionEnter(with(o));
  advance(4);
  EXPECT_FALSE(game->IsGameEnded);
  EXPECT_EQ(ui()->endCause().what, "");
  EXPECT_TRUE(ui()->PlayPanel->activeSelf());
  EXPECT_EQ(ui()->TimeLeft->text, "04:04");  // hill level 1 has 250 s; 6 s have passed
}

}  // namespace
}  // namespace hf::test
