// The start and hitch sequence: the phases' timings behind the fade, the markers they use, the
// bumpy mode leaving the player and the tractor where they stand, and the city arrow.
#include "LevelScene.h"

namespace hf::test {
namespace {

class LevelSequenceTest : public LevelSceneTest {
 protected:
  // Seconds of game time after `mark` (taken by `now()`), reached in frames of 1/60 s.
  void until(double mark, double seconds) { advance(mark + seconds - w().time().time); }
  double now() const { return world_->time().time; }
  bool fadeCanvasOn() { return lm()->FadeInOutCanvas->activeSelf(); }
  float fadeAlpha() { return lm()->FadeInOutImage->alpha(); }
  GameObject* walker() { return lm()->FirstPersonCharacter.get(); }
  LevelData* data() { return LevelData::Instance; }
};

TEST_F(LevelSequenceTest, StartWalksThePlayerOnAtTheStartMarkerBehindTheFade) {
  load(Mode::Offroad, 5, 2);
  const double t0 = now();
  ui()->OnStartLevelClick();
  // The reward of the level object that is active, the attach point of the chosen tractor only.
  EXPECT_EQ(lm()->RewardAmount, 500);
  for (int t = 0; t < 3; ++t) EXPECT_EQ(data()->CarAttachPoints[static_cast<std::size_t>(t)]->activeSelf(), t == 1);
  EXPECT_TRUE(fadeCanvasOn());
  until(t0, 1.9);
  EXPECT_FALSE(walker()->activeSelf());
  EXPECT_TRUE(data()->AnimatedCamera->activeSelf());
  EXPECT_GT(fadeAlpha(), 0.8f);
  until(t0, 2.05);
  EXPECT_TRUE(walker()->activeSelf());
  EXPECT_TRUE(lm()->FirstPersonControls->activeSelf());
  EXPECT_FALSE(data()->AnimatedCamera->activeSelf());
  EXPECT_NEAR(glm::distance(walker()->transform().position(), markerPosition(Mode::Offroad, 4, 1)), 0, 1e-4);
  EXPECT_NEAR(walker()->transform().eulerAngles().y, markerYaw(4, 1), 1e-3);
  EXPECT_TRUE(fadeCanvasOn());
  until(t0, 3.0);
  EXPECT_LT(fadeAlpha(), 0.9f);  // lifting
  EXPECT_TRUE(fadeCanvasOn());
  until(t0, 4.05);
  EXPECT_FALSE(fadeCanvasOn());
  EXPECT_FLOAT_EQ(fadeAlpha(), 0);
}

TEST_F(LevelSequenceTest, TheHitchViewTakesOverAtOneAndAHalfSecondsAndTheFadeIsGoneAtThreeAndAHalf) {
  load(Mode::Hill, 6, 3);
  ui()->OnStartLevelClick();
  advance(4.1);
  GamePlay* gp = GamePlay::Instance;
  ASSERT_NE(gp, nullptr);
  gp->DriverCamera->setActive(true);
  ui()->PlayPanel->setActive(true);
  GameObject* marker = lm()->TractorParkingPositionHillLevels[5].get();
  const double t0 = now();
  ui()->OnExitVehicle();
  until(t0, 1.45);
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_FALSE(data()->AttachingPointCamera->activeSelf());
  EXPECT_TRUE(ui()->PlayPanel->activeSelf());
  until(t0, 1.55);
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_NEAR(glm::distance(tractor(3)->transform().position(), markerPosition(Mode::Hill, 5, 2)), 0, 1e-4);
  EXPECT_NEAR(tractor(3)->transform().eulerAngles().y, markerYaw(5, 2), 1e-3);
  EXPECT_FALSE(gp->DriverCamera->activeSelf());
  EXPECT_FALSE(gp->TopCamera->activeSelf());
  EXPECT_FALSE(ui()->DriveMainCamera->activeSelf());
  EXPECT_TRUE(data()->AttachingPointCamera->activeSelf());
  EXPECT_TRUE(lm()->TractorAttachingPanel->activeSelf());
  EXPECT_FALSE(ui()->PlayPanel->activeSelf());
  EXPECT_TRUE(fadeCanvasOn());
  until(t0, 3.45);
  EXPECT_TRUE(fadeCanvasOn());
  until(t0, 3.55);
  EXPECT_FALSE(fadeCanvasOn());
  EXPECT_FLOAT_EQ(fadeAlpha(), 0);
  EXPECT_FALSE(ui()->PlayPanel->activeSelf());
}

TEST_F(LevelSequenceTest, BackToDrivingTwoSecondsAfterTheHitchAndTheCityArrowPointsTwoSecondsLater) {
  for (Mode mode : {Mode::City, Mode::Hill}) {
    SCOPED_TRACE(mode == Mode::City ? "city" : "hill");
    load(mode, 4);
    data()->AttachingPointCamera->setActive(true);
    lm()->TractorAttachingPanel->setActive(true);
    auto* arrow = lm()->Arrow->getComponent<ArrowFollow>();
    const double t0 = now();
    lm()->SetCarControlsAfterAttachment();
    EXPECT_TRUE(fadeCanvasOn());
    until(t0, 1.95);
    EXPECT_TRUE(data()->AttachingPointCamera->activeSelf());
    EXPECT_FALSE(ui()->PlayPanel->activeSelf());
    until(t0, 2.05);
    EXPECT_FALSE(data()->AttachingPointCamera->activeSelf());
    EXPECT_FALSE(lm()->TractorAttachingPanel->activeSelf());
    EXPECT_TRUE(ui()->PlayPanel->activeSelf());
    EXPECT_EQ(lm()->Arrow->activeSelf(), mode == Mode::City);
    until(t0, 3.95);
    EXPECT_FALSE(arrow->ArrowLookAtTarget);
    EXPECT_TRUE(fadeCanvasOn());
    until(t0, 4.05);
    EXPECT_FALSE(fadeCanvasOn());
    if (mode == Mode::City) {
      EXPECT_TRUE(arrow->ArrowLookAtTarget);
      EXPECT_EQ(arrow->ArrowTarget.get(), level(Mode::City, 4)->findChild("ParkingPoint"));
    } else {
      EXPECT_FALSE(arrow->ArrowLookAtTarget);
      EXPECT_FALSE(lm()->Arrow->activeSelf());
    }
  }
}

TEST_F(LevelSequenceTest, InTheBumpyModeThePlayerAndTheTractorStayWhereTheyAreAuthored) {
  load(Mode::Bumpy, 2);
  // The scene authors the bumpy level's content itself; here a level object switched on by hand.
  GameObject* bumpy = level(Mode::Hill, 1);
  bumpy->setActive(true);
  ui()->OnStartLevelClick();
  advance(2.1);
  EXPECT_TRUE(walker()->activeSelf());
  EXPECT_NEAR(glm::distance(walker()->transform().position(), kAuthoredWalkerPosition), 0, 1e-5);
  EXPECT_FALSE(data()->AnimatedCamera->activeSelf());
  advance(2);
  EXPECT_FALSE(fadeCanvasOn());
  const Vec3 tractorAt = tractor(1)->transform().position();
  ui()->OnExitVehicle();
  advance(1.6);
  EXPECT_NEAR(glm::distance(tractor(1)->transform().position(), tractorAt), 0, 1e-5);
  EXPECT_TRUE(lm()->TractorParkingPositionHillLevels[0]->activeSelf());
  EXPECT_TRUE(data()->AttachingPointCamera->activeSelf());
  EXPECT_TRUE(lm()->TractorAttachingPanel->activeSelf());
  advance(2);
  EXPECT_FALSE(fadeCanvasOn());
}

TEST_F(LevelSequenceTest, APauseDuringAFadeDelaysTheRestOfThePhaseByItsLength) {
  load(Mode::Hill, 1);
  const double t0 = now();
  ui()->OnStartLevelClick();
  advance(1);
  ui()->OnPauseClick();
  advance(10);  // real time; game time stands still
  ui()->OnResumeClick();
  until(t0, 1.95);
  EXPECT_FALSE(walker()->activeSelf());
  until(t0, 2.05);
  EXPECT_TRUE(walker()->activeSelf());
}

TEST_F(LevelSequenceTest, AFadeStartedWhileAnotherLiftsKeepsTheCanvasUntilItsOwnEnd) {
  // The attach button pressed while the hitch view's fade still lifts: the fade to black of the
  // way back to driving must not lose its canvas when the older fade ends.
  load(Mode::Hill, 1);
  const double t0 = now();
  ui()->OnExitVehicle();
  until(t0, 2.5);  // the fade out of the hitch view runs from 1.5 to 3.5
  lm()->SetCarControlsAfterAttachment();
  until(t0, 3.6);
  EXPECT_TRUE(fadeCanvasOn());
  EXPECT_GT(fadeAlpha(), 0.4f);
  until(t0, 4.45);
  EXPECT_GT(fadeAlpha(), 0.95f);
  until(t0, 6.55);  // the way back's fade out ran from 4.5 to 6.5
  EXPECT_FALSE(fadeCanvasOn());
}

}  // namespace
}  // namespace hf::test
