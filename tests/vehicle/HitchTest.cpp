// Backing the tractor into the hitch zone by its controls, in line with the zone, until the rear
// probe's 0.1 m ray reaches the trailer's hitch; then the tractor is frozen as the game does.
#include "TrackFixture.h"
#include "engine/physics/ConfigurableJoint.h"

namespace hf::test {
namespace {

class HitchTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    seatPlayer();
    zone = w().find("HitchZone");
    probe = tractor->findChild("TrailerProbe");
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(probe, nullptr);
  }
  // The pivot strictly inside the zone's bounds on X and Z, and the headings within the
  // dot-product threshold.
  bool inZoneAndAligned() const {
    const Bounds b = zone->getComponent<BoxCollider>()->bounds();
    const Vec3 p = pos();
    const bool inside = b.min.x < p.x && b.min.z < p.z && b.max.x > p.x && b.max.z > p.z;
    return inside && glm::dot(tractor->transform().forward(), zone->transform().forward()) > 0.999f;
  }
  std::optional<RaycastHit> probeRay() {
    return PhysicsWorld::of(w()).raycast(probe->transform().position(), -probe->transform().forward(), 0.1f);
  }
  GameObject* zone = nullptr;
  GameObject* probe = nullptr;
};

// The automatic driver: reverse towards the zone's centre line, steering the heading onto it, and
// creep the last metres.
bool reverseInto(VehicleController& v, const GameObject& tractor, const GameObject& zone, float eyeZ) {
  const Vec3 p = tractor.transform().position();
  const Vec3 f = tractor.transform().forward();
  const float heading = glm::degrees(std::atan2(f.x, f.z));
  const float offset = p.x - zone.transform().position().x;
  // Backing up, a heading turned right (+) carries the tractor to the left (-X).
  const float wantHeading = std::clamp(offset * 12.0f, -15.0f, 15.0f);
  const float err = wantHeading - heading;
  // Backing up, steering right turns the heading left.
  v.controls.steer = std::clamp(-err * 0.15f, -1.0f, 1.0f);
  const float gap = (p.z - scenes::track::kTractorHitchOffset) - eyeZ;  // metres from the hitch point to the trailer's eye
  const float want = gap > 3 ? 1.6f : 0.25f;  // m/s backwards
  const float speed = -v.forwardSpeed();
  v.controls.throttle = std::clamp((want - speed) * 1.5f, 0.0f, 0.7f);
  v.controls.brake = speed > want + 0.3f ? 0.6f : 0.0f;
  return true;
}

struct Start {
  float x, z, heading;  // metres, degrees
  bool buttons;         // steer and throttle all or nothing, as with the on-screen touch buttons
};
class ScriptedReverse : public HitchTest, public ::testing::WithParamInterface<Start> {};

TEST_P(ScriptedReverse, StopsAlignedWithTheProbeOnTheTrailer) {
  const Start s = GetParam();
  body->teleport({s.x, 0, s.z}, angleAxis(s.heading, kUp));
  frames(30);
  // The game's way: semi-automatic gears, reverse selected on the gear slider.
  vc->semiAutomaticGear = true;
  vc->startEngine();
  vc->changeGear(-1);
  bool aligned = false;
  float hitDistance = -1;
  std::string hitTag;
  const double t = drive(60.0, [&](VehicleController& v) {
    reverseInto(v, *tractor, *zone, scenes::track::kTrailerEyeZ);
    if (s.buttons) {
      // A thumb on the buttons: a press or nothing.
      v.controls.steer = v.controls.steer > 0.25f ? 1.0f : v.controls.steer < -0.25f ? -1.0f : 0.0f;
      v.controls.throttle = v.controls.throttle > 0.2f ? 1.0f : 0.0f;
      v.controls.brake = v.controls.brake > 0 ? 1.0f : 0.0f;
    }
    aligned = inZoneAndAligned();
    if (aligned) {
      if (auto hit = probeRay()) {
        hitTag = hit->gameObject().tag();
        hitDistance = hit->distance;
        if (hitTag == "Trailer") return false;
      }
    }
    return true;
  });
  ASSERT_LT(t, 60.0) << "never reached the trailer; ended at " << pos().x << ", " << pos().z;
  EXPECT_EQ(hitTag, "Trailer");
  EXPECT_LE(hitDistance, 0.1f);
  const float angle = glm::degrees(std::acos(std::min(1.0f, glm::dot(tractor->transform().forward(),
                                                                      zone->transform().forward()))));
  EXPECT_LT(angle, 2.5f);

  // Frozen as when the probe finds the trailer: kinematic, controller off.
  body->setKinematic(true);
  vc->setEnabled(false);
  const Vec3 stop = pos();
  drive(3.0, [](VehicleController& v) {
    v.controls.throttle = 1;
    return true;
  });
  EXPECT_EQ(pos(), stop);
  // The trailer was reached, not shoved: it still stands where it was put.
  EXPECT_LT(glm::distance(w().find("Trailer")->transform().position(), scenes::track::kTrailerPosition), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(FromSeveralStarts, ScriptedReverse,
                         ::testing::Values(Start{1.2f, -12, 6, false}, Start{-1.5f, -10, -10, false},
                                           Start{0, -16, 0, false}, Start{2.5f, -8, 15, false},
                                           Start{1.2f, -12, 6, true}, Start{-1.5f, -10, -10, true}),
                         [](const ::testing::TestParamInfo<Start>& i) {
                           return "start" + std::to_string(i.index) + (i.param.buttons ? "Buttons" : "Smooth");
                         });

TEST_F(HitchTest, TheProbeFindsNothingWhileTheTrailerIsFartherThanItsRay) {
  vc->semiAutomaticGear = true;
  vc->startEngine();
  vc->changeGear(-1);
  // Back up until the hitch point is 0.3 m from the eye and hold there.
  drive(60.0, [&](VehicleController& v) {
    reverseInto(v, *tractor, *zone, scenes::track::kTrailerEyeZ);
    return (pos().z - scenes::track::kTractorHitchOffset) - scenes::track::kTrailerEyeZ > 0.3f;
  });
  drive(2.0, [](VehicleController& v) {
    v.controls = {};
    v.controls.brake = 1;
    return true;
  });
  EXPECT_TRUE(inZoneAndAligned());
  EXPECT_FALSE(probeRay());
  // A longer ray (an authored RayCastDistance of 0.5) does reach it.
  auto longer = PhysicsWorld::of(w()).raycast(probe->transform().position(), -probe->transform().forward(), 0.5f);
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->gameObject().tag(), "Trailer");
}

TEST_F(HitchTest, BackingUpUntilTheTractorStopsAtTheDrawbarLeavesTheTrailerInReachOfTheProbe) {
  // In line with the trailer, gas held in reverse until the tractor stands against the drawbar's eye.
  body->teleport({0, 0, -16}, Quat(1, 0, 0, 0));
  frames(30);
  vc->semiAutomaticGear = true;
  vc->startEngine();
  vc->changeGear(-1);
  // Full gas backwards, straight, for a while and then until the tractor stands still.
  float stopBelow = -1;  // km/h; below 0: never stops early
  const auto fullGas = [&](VehicleController& v) {
    v.controls = {0, 1, 0, false};
    return v.speed() > stopBelow;
  };
  drive(4.0, fullGas);
  ASSERT_GT(-vc->forwardSpeed(), 1.5f);
  stopBelow = 0.05f;
  ASSERT_LT(drive(20.0, fullGas), 20.0) << "never stopped";
  stopBelow = -1;
  drive(1.0, fullGas);
  EXPECT_LT(vc->speed(), 0.05f);
  EXPECT_TRUE(inZoneAndAligned());
  // The tow ball stopped short of the eye, not inside the drawbar where the probe sees nothing.
  auto hit = probeRay();
  ASSERT_TRUE(hit) << "tow ball " << (pos().z - scenes::track::kTractorHitchOffset) - scenes::track::kTrailerEyeZ
                   << " m from the eye";
  EXPECT_EQ(hit->gameObject().tag(), "Trailer");
  EXPECT_LT(glm::distance(w().find("Trailer")->transform().position(), scenes::track::kTrailerPosition), 0.01f);
}

TEST_F(HitchTest, OnTheTrackTheTrailerIsHitchedWhenTheProbeFindsItAndThenFollows) {
  hitchFlow(true);
  vc->semiAutomaticGear = true;
  vc->startEngine();
  vc->changeGear(-1);
  drive(60.0, [&](VehicleController& v) {
    reverseInto(v, *tractor, *zone, scenes::track::kTrailerEyeZ);
    return !Log::contains("Trailer");
  });
  // The probe froze the tractor; the attach button is pressed on the next frame.
  EXPECT_TRUE(body->isKinematic() || sandboxHitch->hitched);
  frames(2);
  ASSERT_TRUE(sandboxHitch->hitched);
  EXPECT_FALSE(body->isKinematic());
  GameObject* trailer = w().find("Tractor/Trailer");
  ASSERT_NE(trailer, nullptr);
  auto* joint = trailer->getComponent<ConfigurableJoint>();
  drive(2.5, [](VehicleController& v) {
    v.controls = {0, 0, 1, false};
    return true;
  });
  EXPECT_TRUE(joint->isConnected());
  EXPECT_FALSE(joint->autoConfigureConnectedAnchor());
  // Forward now: the trailer comes along, eye on the ball.
  vc->changeGear(0);
  const Vec3 t0 = trailer->transform().position();
  drive(5.0, [](VehicleController& v) {
    v.controls = {0, 0.5f, 0, false};
    return true;
  });
  EXPECT_GT(trailer->transform().position().z - t0.z, 5.0f);
  EXPECT_LT(glm::distance(joint->worldAnchor(), joint->worldConnectedAnchor()), 0.1f);
  EXPECT_EQ(Log::count("Trailer"), 1);
}

}  // namespace
}  // namespace hf::test
