// Driving the tractor by its controls: engine, gears, throttle, brake, steering, enabling.
#include "../physics/Recorder.h"
#include "TrackFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/effects/Animator.h"

namespace hf::test {
namespace {

class DrivingTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    seatPlayer();
  }
};

TEST_F(DrivingTest, TheTractorStandsOnItsWheelsAndGoesNowhereWithTheEngineOff) {
  const Vec3 start = pos();
  EXPECT_NEAR(start.y, 0.0f, 0.15f);
  for (int i = 0; i < vc->wheelCount(); ++i) EXPECT_TRUE(vc->wheelGrounded(i)) << i;
  drive(2.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_LT(glm::distance(pos(), start), 0.05f);
  EXPECT_FLOAT_EQ(vc->throttleInput(), 0.0f);
  EXPECT_FALSE(vc->engineRunning());
  // Silent until the engine starts; then it sounds, and stops with the engine.
  auto* sound = tractor->findChild("All Audio Sources/EngineSound")->getComponent<AudioSource>();
  EXPECT_FALSE(sound->isPlaying());
  vc->startEngine();
  frames(1);
  EXPECT_TRUE(sound->isPlaying());
  vc->killEngine();
  frames(1);
  EXPECT_FALSE(sound->isPlaying());
}

TEST_F(DrivingTest, ThrottleDrivesForwardUpToTheTopSpeedAndSteeringRightTurnsRight) {
  vc->startEngine();
  const Vec3 start = pos();
  drive(6.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_GT(pos().z - start.z, 20.0f);
  EXPECT_LT(vc->speed(), vc->tuning.maxForwardSpeed + 1);
  EXPECT_GT(vc->speed(), vc->tuning.maxForwardSpeed * 0.8f);
  EXPECT_FLOAT_EQ(vc->throttleInput(), 1.0f);
  // The engine note has risen with the engine speed.
  EXPECT_GT(tractor->findChild("All Audio Sources/EngineSound")->getComponent<AudioSource>()->pitch(), 1.5f);
  const float before = heading(*tractor);
  drive(1.5, [](VehicleController& v) {
    v.controls.throttle = 0.5f;
    v.controls.steer = 1;
    return true;
  });
  EXPECT_GT(heading(*tractor) - before, 20.0f);
  EXPECT_GT(vc->steerAngle(), 5.0f);
  // The brake stops it, and holding it at a standstill backs it up (gears are automatic here).
  drive(3.0, [](VehicleController& v) {
    v.controls = {};
    v.controls.brake = 1;
    return std::fabs(v.forwardSpeed()) > 0.05f;
  });
  EXPECT_LT(vc->speed(), 0.5f);
  drive(4.0, [](VehicleController& v) {
    v.controls = {};
    v.controls.brake = 1;
    return true;
  });
  EXPECT_EQ(vc->currentGear(), -1);
  EXPECT_LT(vc->forwardSpeed(), -1.0f);
  EXPECT_LT(vc->speed(), vc->tuning.maxReverseSpeed + 0.5f);
}

TEST_F(DrivingTest, SemiAutomaticGearsChangeOnlyWhenAskedAfterTheShiftTime) {
  vc->semiAutomaticGear = true;
  vc->startEngine();
  vc->changeGear(-1);
  EXPECT_TRUE(vc->changingGear());
  EXPECT_EQ(vc->currentGear(), 0);
  frames(int(vc->tuning.gearShiftSeconds * 60) + 2);
  EXPECT_EQ(vc->currentGear(), -1);
  const float z0 = pos().z;
  drive(3.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_LT(pos().z, z0 - 2.0f);
  // The brake only brakes: no change to forward.
  drive(3.0, [](VehicleController& v) {
    v.controls = {};
    v.controls.brake = 1;
    return true;
  });
  EXPECT_EQ(vc->currentGear(), -1);
  EXPECT_LT(vc->speed(), 0.3f);
  // In neutral the engine revs but does not push.
  vc->setNeutral(true);
  const Vec3 p = pos();
  drive(2.0, [](VehicleController& v) {
    v.controls = {};
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_LT(glm::distance(pos(), p), 0.05f);
  EXPECT_FLOAT_EQ(vc->throttleInput(), 1.0f);
  EXPECT_GT(vc->engineRpm(), vc->tuning.idleRpm);
  vc->changeGear(3);
  EXPECT_TRUE(Log::contains("no gear 3"));
}

TEST_F(DrivingTest, APostMetByAWheelIsAHit) {
  // A hurdle 0.8 m high in line with the right-hand wheels, clear of the chassis.
  const Vec3 p = pos();
  GameObject* post = addBox(w(), "Cone", p + tractor->transform().right() * 0.85f + tractor->transform().forward() * 6.0f + Vec3(0, 0.4f, 0),
                            {0.3f, 0.8f, 0.3f});
  post->setTag("Hurdle");
  auto* log = tractor->addComponent<Recorder>();
  vc->startEngine();
  drive(4.0, [&](VehicleController& v) {
    v.controls = {0, 0.4f, 0, false};
    return log->count("hit Cone") == 0;
  });
  ASSERT_EQ(log->count("hit Cone"), 1);
  EXPECT_EQ(log->hits[0].gameObject->tag(), "Hurdle");
}

TEST_F(DrivingTest, TheTrackGateOpensForTheRunningTractorAndClosesBehindIt) {
  GameObject* gate = w().find("Gate");
  auto* anim = gate->getComponent<Animator>();
  const Vec3 g = gate->transform().position();
  // Engine off, parked in the gate: it stays shut.
  body->teleport({g.x, 0, g.z}, Quat(1, 0, 0, 0));
  frames(60);
  EXPECT_FALSE(anim->getBool("GateOpen"));
  vc->startEngine();
  frames(90);
  EXPECT_TRUE(anim->getBool("GateOpen"));
  EXPECT_GT(anim->progress("GateArmOpen"), 0.9f);
  // Driven out, it closes.
  drive(4.0, [](VehicleController& v) {
    v.controls = {0, 0.6f, 0, false};
    return true;
  });
  EXPECT_FALSE(anim->getBool("GateOpen"));
  advance(2.0);
  EXPECT_LT(anim->progress("GateArmOpen"), 0.05f);
}

TEST_F(DrivingTest, LettingGoOfTheGasInReverseStopsTheTractorWithinAFewMetres) {
  vc->semiAutomaticGear = true;
  vc->startEngine();
  vc->changeGear(-1);
  drive(5.0, [](VehicleController& v) {
    v.controls = {0, 1, 0, false};
    return true;
  });
  EXPECT_NEAR(vc->speed(), vc->tuning.maxReverseSpeed, 1.0f);
  const float z = pos().z;
  const double t = drive(6.0, [](VehicleController& v) {
    v.controls = {};
    return v.speed() > 0.05f;
  });
  EXPECT_LT(t, 4.0);
  EXPECT_LT(std::fabs(pos().z - z), 3.0f);
}

TEST_F(DrivingTest, ADisabledControllerTakesNoInputAndHoldsTheTractor) {
  vc->startEngine();
  drive(1.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  ASSERT_GT(vc->speed(), 3.0f);
  vc->setEnabled(false);
  drive(4.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_LT(vc->speed(), 0.2f);
  EXPECT_FLOAT_EQ(vc->throttleInput(), 0.0f);
  // Still on its wheels, not on its belly.
  EXPECT_NEAR(pos().y, 0.0f, 0.15f);
  vc->setEnabled(true);
  const float z = pos().z;
  drive(2.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_GT(pos().z, z + 2.0f);
}

TEST_F(DrivingTest, KinematicFreezeStopsTheTractorWhereItStands) {
  vc->startEngine();
  drive(2.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  body->setKinematic(true);
  vc->setEnabled(false);
  const Vec3 p = pos();
  const Quat q = tractor->transform().rotation();
  drive(3.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_EQ(pos(), p);
  EXPECT_EQ(tractor->transform().rotation(), q);
  // Frozen and disabled, the engine gets no throttle (the exhaust reads this), though the gas is held.
  EXPECT_FLOAT_EQ(vc->throttleInput(), 0.0f);
  EXPECT_FLOAT_EQ(vc->engineRpm(), vc->tuning.idleRpm);
  body->setKinematic(false);
  vc->setEnabled(true);
  drive(2.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_GT(glm::distance(pos(), p), 2.0f);
}

TEST_F(DrivingTest, TheTractorClimbsTheSlopeToThePlateau) {
  vc->startEngine();
  // Along the road: forward to the bend, then right and up the 12 degree ramp.
  const float plateau = scenes::track::plateauHeight();
  const double t = drive(60.0, [&](VehicleController& v) {
    followRoad(v, 12);
    return pos().x < scenes::track::kRampEndX + 15;
  });
  EXPECT_LT(t, 60.0);
  EXPECT_NEAR(pos().y, plateau, 0.3f);
}

TEST_F(DrivingTest, TheTractorCrossesTheRollingTerrainOnItsWheels) {
  // The hills start at x = -60 and run 120 m along +Z from z = 40.
  body->teleport({-50, 8, 42}, Quat(1, 0, 0, 0));
  frames(60);
  vc->startEngine();
  float lowestUp = 1;
  drive(25.0, [&](VehicleController& v) {
    v.controls = {std::clamp((-50 - pos().x) * 0.3f, -1.0f, 1.0f), 0.8f, 0, false};
    lowestUp = std::min(lowestUp, tractor->transform().up().y);
    return pos().z < 150;
  });
  EXPECT_GT(pos().z, 140.0f);
  EXPECT_GT(lowestUp, 0.7f);  // never tipped past about 45 degrees
  auto* terrain = w().find("Hills")->getComponent<TerrainCollider>();
  // On the ground, not sunk into it: the wheels carry it at about its ride height.
  drive(1.0, [](VehicleController& v) {
    v.controls = {0, 0, 1, false};
    return true;
  });
  EXPECT_NEAR(pos().y, terrain->sampleHeight(pos()), 0.5f);
}

// The same input, frame by frame, gives the same drive: a recorded run replays exactly.
TEST(DrivingReplayTest, TheSameInputEndsInTheSameState) {
  auto run = [] {
    Log::setStderr(false);
    World world;
    world.build([&] { scenes::buildTestTrack(world); });
    auto* vc = world.find("Tractor")->getComponent<VehicleController>();
    vc->startEngine();
    for (int f = 0; f < 600; ++f) {
      vc->controls = {std::sin(f * 0.02f), f < 400 ? 1.0f : 0.0f, f < 400 ? 0.0f : 0.5f, false};
      world.step(1.0 / 60.0);
    }
    const Transform& t = world.find("Tractor")->transform();
    return std::pair{t.position(), t.rotation()};
  };
  const auto a = run(), b = run();
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_GT(glm::length(a.first - scenes::track::kTractorStart), 10.0f);
}

}  // namespace
}  // namespace hf::test
