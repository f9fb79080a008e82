// Coupling the load: the probe freezes the tractor once its ray finds the load in the hitch zone,
// the attach point joins the load, and 2 s of game time later fixes the joint's anchor, stills the
// load and sets the towing view. Also the tractor's camera views and view distance.
#include "TractorSideFixture.h"
#include "engine/nav/NavObstacle.h"
#include "engine/prefs/Prefs.h"

#include <algorithm>

#include <cmath>

namespace hf::test {
namespace {

class TractorHitchTest : public TractorSideTest {
 protected:
  // The tractor aligned in the zone, `gap` metres from the tow ball to the drawbar eye.
  void setUpHitch(float gap, float heading = 0, float zoneLength = 4) {
    addTrailer();
    zone = addZone("AttachingPointParking", {0, 1, coupledZ()}, {3, 2, zoneLength});
    addTractor(0, coupledZ() + gap, heading);
    gamePlay->StartEngine();
  }
  // Backs straight up, slowly, until the probe has found the load or `seconds` pass.
  bool reverseUntilFound(double seconds) {
    vc->changeGear(-1);
    for (int i = 0; i < int(seconds * 60) && !probe->IsAttached; ++i) {
      vc->controls.throttle = -vc->forwardSpeed() < 0.3f ? 0.4f : 0.0f;
      frames(1);
    }
    vc->controls = {};
    return probe->IsAttached;
  }
  // The attach button in the hitch view, as the interface presses it.
  void pressAttach() {
    if (!gamePlay->IsDirectionOk) return;
    attachPoint->AttachTrailer();
    gamePlay->ResumeTractor();
    gamePlay->ResumeEngineSound();
  }
  GameObject* zone = nullptr;
};

TEST_F(TractorHitchTest, TheProbeFreezesTheTractorOnceAtTheLoadAndOffersTheExit) {
  setUpHitch(1.0f);
  EXPECT_TRUE(gamePlay->IsInAttachingPointParking);
  EXPECT_TRUE(gamePlay->IsDirectionOk);
  EXPECT_FALSE(probe->IsAttached) << "a metre short of the eye, beyond the 0.1 m ray";
  ASSERT_TRUE(reverseUntilFound(15));
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(vc->enabled());
  EXPECT_TRUE(exitButton->activeSelf());
  EXPECT_FALSE(probe->gameObject().activeSelf()) << "the probe casts no more rays";
  EXPECT_EQ(Log::count("Trailer"), 1);

  // Frozen: the gas does nothing and the tractor stays where it stopped.
  const Vec3 at = tractor->transform().position();
  vc->controls.throttle = 1;
  advance(2);
  EXPECT_LT(glm::length(tractor->transform().position() - at), 0.001f);
  EXPECT_EQ(Log::count("Trailer"), 1);
}

TEST_F(TractorHitchTest, TheProbeLooksOnlyInTheZoneAndAligned) {
  // Misaligned in the zone, with the load right behind: no ray until the tractor has been aligned.
  setUpHitch(0.3f, 6);
  EXPECT_TRUE(gamePlay->IsInAttachingPointParking);
  EXPECT_FALSE(gamePlay->IsDirectionOk);
  vc->changeGear(-1);
  vc->controls.throttle = 0.5f;
  advance(4);
  vc->controls = {};
  EXPECT_FALSE(probe->IsAttached);
  EXPECT_FALSE(body->isKinematic());

  // Out of the zone and back in: leaving counts as aligned, so the probe now looks whatever the
  // heading.
  vc->changeGear(0);
  vc->controls.throttle = 0.6f;
  for (int i = 0; i < 600 && gamePlay->IsInAttachingPointParking; ++i) frames(1);
  vc->controls = {};
  EXPECT_FALSE(gamePlay->IsInAttachingPointParking);
  EXPECT_TRUE(gamePlay->IsDirectionOk);
  advance(1);
  EXPECT_TRUE(reverseUntilFound(20)) << "ended at " << tractor->transform().position().z;
}

TEST_F(TractorHitchTest, AttachJoinsTheLoadAndTwoSecondsOfGameTimeLaterFixesItsPose) {
  setUpHitch(0.6f);
  ASSERT_TRUE(reverseUntilFound(15));
  auto* joint = trailer->getComponent<ConfigurableJoint>();
  auto* trailerBody = trailer->getComponent<RigidBody>();
  ASSERT_NE(trailerBody->constraints(), unsigned(RigidBody::None));
  pressAttach();

  EXPECT_EQ(joint->connectedBody(), body);
  EXPECT_EQ(trailerBody->constraints(), unsigned(RigidBody::None));
  EXPECT_TRUE(trailer->findChild("WheelColliders")->activeSelf());
  EXPECT_TRUE(trailer->getComponent<TrailerWheels>()->enabled());
  EXPECT_EQ(trailer->parent(), tractor);
  EXPECT_TRUE(gamePlay->IsTrailerConnected);
  EXPECT_FALSE(trailer->findChild("PickPoint") != nullptr && trailer->findChild("PickPoint")->activeSelf());
  GameObject* chain = w().find("TractorChain");
  ASSERT_NE(chain, nullptr) << "the chain is a root object";
  EXPECT_EQ(chain->parent(), nullptr);
  EXPECT_TRUE(chain->activeSelf());
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(vc->enabled());
  EXPECT_TRUE(joint->autoConfigureConnectedAnchor());

  // A pause holds the pose fix back.
  advance(1);
  w().time().timeScale = 0;
  advance(5);
  EXPECT_TRUE(joint->autoConfigureConnectedAnchor());
  EXPECT_TRUE(attachPoint->gameObject().activeSelf());
  EXPECT_FALSE(level->IsStartingPointGateOpen);
  w().time().timeScale = 1;
  for (int i = 0; i < 120 && attachPoint->gameObject().activeSelf(); ++i) frames(1);
  EXPECT_FALSE(attachPoint->gameObject().activeSelf());
  // Still in the frame of the fix: the load is at rest.
  EXPECT_LT(glm::length(trailerBody->velocity()), 1e-4f);
  EXPECT_LT(glm::length(trailerBody->angularVelocity()), 1e-4f);
  EXPECT_FALSE(joint->autoConfigureConnectedAnchor());
  EXPECT_EQ(joint->connectedAnchor(), attachPoint->TractorConnectedAnchor);
  EXPECT_TRUE(level->IsStartingPointGateOpen);
  // The towing view: saved as the main view, then the body view applied.
  EXPECT_FLOAT_EQ(gamePlay->CurrentTpsDistance, 11);
  EXPECT_FLOAT_EQ(gamePlay->CurrentTpsHeight, 4);
  EXPECT_FLOAT_EQ(follow->distance, 14);
  EXPECT_FLOAT_EQ(follow->height, 5);
  EXPECT_TRUE(ui->IsBodyCameraOn);

  // Towing, after a while at rest (a player reading the screen): the eye stays on the tow ball.
  advance(5);
  vc->changeGear(0);
  vc->controls.throttle = 0.5f;
  advance(4);
  EXPECT_GT(tractor->transform().position().z, coupledZ() + 2);
  EXPECT_LT(glm::distance(joint->worldAnchor(), joint->worldConnectedAnchor()), 0.15f);
}

TEST_F(TractorHitchTest, AfterStandingAWhileOrBeingFrozenAndFreedTheTractorDrivesOff) {
  // Switched on where it stands (as a level does) and left while the player walks up to it.
  addTractor(0, 30);
  tractor->setActive(false);
  frames(2);
  tractor->setActive(true);
  advance(6);
  gamePlay->StartEngine();
  vc->controls.throttle = 1;
  advance(1.5);
  EXPECT_GT(vc->forwardSpeed(), 1) << "drives off after standing";
  vc->controls = {};
  advance(4);
  // Frozen at a load and freed again, then a pause before driving on.
  gamePlay->StopTractor();
  advance(1);
  gamePlay->ResumeTractor();
  advance(6);
  vc->controls.throttle = 1;
  advance(1.5);
  EXPECT_GT(vc->forwardSpeed(), 1) << "drives off after the hitch";
}

TEST_F(TractorHitchTest, AttachPressedTwiceKeepsTheLoadInTheTractorAndTheTractorWhereItIs) {
  setUpHitch(0.6f);
  ASSERT_TRUE(reverseUntilFound(15));
  pressAttach();
  frames(2);
  pressAttach();
  EXPECT_EQ(trailer->parent(), tractor);
  EXPECT_EQ(tractor->parent(), nullptr);
  EXPECT_FALSE(Log::contains("Cannot make")) << "no try to make the tractor a child of itself";
  advance(3);
  EXPECT_FALSE(attachPoint->gameObject().activeSelf());
  EXPECT_TRUE(gamePlay->IsTrailerConnected);
}

TEST_F(TractorHitchTest, AttachWhileMisalignedIsIgnored) {
  setUpHitch(0.3f, 6);
  pressAttach();
  EXPECT_FALSE(gamePlay->IsTrailerConnected);
  EXPECT_EQ(trailer->parent(), nullptr);
}

TEST_F(TractorHitchTest, TheBodyViewStandsBackAndUpForTheBusAndTheMainViewGetsBackWhatWasSaved) {
  for (const char* load : {"Trailer", "Bus1", "bus1"}) {
    SCOPED_TRACE(load);
    TearDown();
    SetUp();
    addTrailer(load);
    addTractor(0, 30);
    const float raise = std::string(load) == "Bus1" ? 2.0f : 0.0f;
    gamePlay->SetBodyCamera();
    EXPECT_FLOAT_EQ(gamePlay->CurrentTpsDistance, 8);
    EXPECT_FLOAT_EQ(gamePlay->CurrentTpsHeight, 3);
    EXPECT_FLOAT_EQ(follow->distance, 14 + raise);
    EXPECT_FLOAT_EQ(follow->height, 5 + raise);
    EXPECT_TRUE(ui->IsBodyCameraOn);
    EXPECT_TRUE(driveCamera->activeSelf());
    gamePlay->SetMainCamera();
    EXPECT_FLOAT_EQ(follow->distance, 8);
    EXPECT_FLOAT_EQ(follow->height, 3);
    // Twice without the main view between: the body view becomes the saved one.
    gamePlay->SetBodyCamera();
    gamePlay->SetBodyCamera();
    gamePlay->SetMainCamera();
    EXPECT_FLOAT_EQ(follow->distance, 14 + raise);
    EXPECT_FLOAT_EQ(follow->height, 5 + raise);
  }
}

TEST_F(TractorHitchTest, TheCameraButtonCyclesMainTopDriverBodyAndTheBodyViewOfTheBusIsRaised) {
  for (const char* load : {"Trailer", "Bus1"}) {
    SCOPED_TRACE(load);
    TearDown();
    SetUp();
    addTrailer(load);
    addTractor(0, 30);
    GameObject* top = gamePlay->TopCamera.get();
    GameObject* driver = gamePlay->DriverCamera.get();
    driveCamera->setActive(true);
    const float raise = std::string(load) == "Bus1" ? 2.0f : 0.0f;
    auto views = [&] {
      return std::string(driveCamera->activeSelf() ? "F" : "-") + (top->activeSelf() ? "T" : "-") +
             (driver->activeSelf() ? "D" : "-");
    };
    EXPECT_EQ(views(), "F--");
    ui->ChangeCamera();
    EXPECT_EQ(views(), "-T-");
    ui->ChangeCamera();
    EXPECT_EQ(views(), "--D");
    ui->ChangeCamera();
    EXPECT_EQ(views(), "F--");
    EXPECT_TRUE(ui->IsBodyCameraOn);
    EXPECT_FLOAT_EQ(follow->distance, 14 + raise);
    EXPECT_FLOAT_EQ(follow->height, 5 + raise);
    ui->ChangeCamera();
    EXPECT_EQ(views(), "F--");
    EXPECT_TRUE(ui->IsMainCameraOn);
    EXPECT_FLOAT_EQ(follow->distance, 8);
    EXPECT_FLOAT_EQ(follow->height, 3);
  }
}

TEST_F(TractorHitchTest, TheTractorCamerasTakeTheStoredViewDistanceAndTheHitchViewTurnsThemAllOff) {
  addTractor(0, 30);
  auto farOf = [](GameObject* camera) { return camera->getComponent<Camera>()->farClipPlane; };
  GameObject* driver = gamePlay->DriverCamera.get();
  GameObject* top = gamePlay->TopCamera.get();
  EXPECT_FLOAT_EQ(farOf(driver), 150) << "nothing stored";
  EXPECT_FLOAT_EQ(farOf(top), 150);
  prefs().setInt("CameraFar", 299);
  EXPECT_FLOAT_EQ(farOf(driver), 150) << "read only when asked";
  gamePlay->SetCameraFar();
  EXPECT_FLOAT_EQ(farOf(driver), 299);
  EXPECT_FLOAT_EQ(farOf(top), 299);

  driver->setActive(true);
  top->setActive(true);
  gamePlay->DisableAllCameras();
  EXPECT_FALSE(driver->activeSelf());
  EXPECT_FALSE(top->activeSelf());
  EXPECT_FALSE(driveCamera->activeSelf());
}

TEST_F(TractorHitchTest, TheEngineSoundsPlayThroughTheGameGroupOnlyWhileTheEngineIsMeantToBeHeard) {
  addTractor(0, 30);
  GameObject* sounds = tractor->findChild("All Audio Sources");
  auto* engine = sounds->findChild("EngineSound")->getComponent<AudioSource>();
  EXPECT_EQ(engine->output(), SoundManager::instance()->gameSound);
  EXPECT_FALSE(sounds->activeSelf()) << "silent until the engine starts";
  // The one log line: the number of sources in the group.
  const auto lines = Log::captured();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "1"), lines.end());
  EXPECT_FALSE(tractor->getComponent<NavObstacle>()->enabled()) << "traffic steers round it only in the city";
  gamePlay->StartEngine();
  EXPECT_TRUE(sounds->activeSelf());
  EXPECT_TRUE(vc->engineRunning());
  EXPECT_TRUE(playPanel->activeSelf());
  EXPECT_TRUE(ui->MinimapBG->activeSelf());
  EXPECT_TRUE(ui->MinimapObj->activeSelf());
  SoundManager::instance()->PlayReverseBeep();
  gamePlay->StopEngineSound();
  EXPECT_FALSE(sounds->activeSelf());
  EXPECT_FALSE(SoundManager::instance()->BeepSound->isPlaying());
  gamePlay->ResumeEngineSound();
  EXPECT_TRUE(sounds->activeSelf());
}

}  // namespace
}  // namespace hf::test
