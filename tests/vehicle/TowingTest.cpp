// Towing: the trailer jointed to the tractor through the bend and up the slope for 60 s.
#include "TrackFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/vehicle/TrailerWheels.h"
#include "scenes/Vehicles.h"

namespace hf::test {
namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class TowingTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    seatPlayer();
    trailer = w().find("Trailer");
    ASSERT_NE(trailer, nullptr);
    joint = trailer->getComponent<ConfigurableJoint>();
    // Backed up to the trailer's eye (the hitch test drives this part).
    body->teleport({0, 0, scenes::track::kTrailerEyeZ + scenes::track::kTractorHitchOffset + 0.04f}, Quat(1, 0, 0, 0));
    frames(30);
  }
  // What the attach button does, then 2 s later the pose fix with the tractor model's anchor.
  void hitch() {
    scenes::hitchTrailer(*trailer, *tractor);
    advance(2.0);
    joint->setAutoConfigureConnectedAnchor(false);
    joint->setConnectedAnchor(w().find("Tractor/TrailerProbe")->transform().localPosition);
    auto* rb = trailer->getComponent<RigidBody>();
    rb->setVelocity(Vec3(0));
    rb->setAngularVelocity(Vec3(0));
  }
  GameObject* trailer = nullptr;
  ConfigurableJoint* joint = nullptr;
};

TEST_F(TowingTest, HitchingMakesTheTrailerAChildOnItsOwnWheelsJointedToTheTractor) {
  // Before: held by its constraints, no wheels under it.
  EXPECT_EQ(trailer->getComponent<TrailerWheels>()->groundedWheels(), 0);
  EXPECT_EQ(trailer->getComponent<RigidBody>()->constraints(), RigidBody::FreezeAll);
  EXPECT_TRUE(trailer->findChild("PickPoint")->activeSelf());
  hitch();
  EXPECT_EQ(trailer->parent(), tractor);
  // The marker over the drawbar eye goes: the player sees that the trailer is on.
  EXPECT_FALSE(trailer->findChild("PickPoint")->activeSelf());
  EXPECT_TRUE(joint->isConnected());
  EXPECT_EQ(trailer->getComponent<RigidBody>()->constraints(), RigidBody::None);
  auto* wheels = trailer->getComponent<TrailerWheels>();
  EXPECT_EQ(wheels->wheelCount(), 4);
  EXPECT_EQ(wheels->groundedWheels(), 4);
  frames(30);
  // The anchor fix pulled the eye onto the tractor's hitch point.
  EXPECT_LT(glm::distance(joint->worldAnchor(), joint->worldConnectedAnchor()), 0.05f);
}

TEST_F(TowingTest, TowedThroughTheBendAndUpTheSlopeFor60sTheTrailerHolds) {
  hitch();
  vc->startEngine();
  float worstGap = 0, lowest = 1e9f, farthest = 0;
  GameObject* trailerDeck = trailer->findChild("DeckCollider");
  GameObject* tractorBody = tractor->findChild("ChassisCollider");
  bool allFinite = true;
  const float plateau = scenes::track::plateauHeight();
  drive(60.0, [&](VehicleController& v) {
    followRoad(v);
    // Park on the plateau, short of its far edge.
    if (pos().x > scenes::track::kRampEndX + 25) v.controls = {0, 0, 1, false};
    const Vec3 a = pos(), b = trailer->transform().position();
    allFinite = allFinite && finite(a) && finite(b) && finite(joint->worldAnchor());
    worstGap = std::max(worstGap, glm::distance(joint->worldAnchor(), joint->worldConnectedAnchor()));
    // The decks' centres above the surface below them: the ground, or the ramp and plateau.
    auto surface = [&](float x) {
      return x < scenes::track::kRampStartX ? 0.0f
             : x < scenes::track::kRampEndX
                 ? (x - scenes::track::kRampStartX) * std::tan(glm::radians(scenes::track::kSlopeDegrees))
                 : plateau;
    };
    for (GameObject* deck : {trailerDeck, tractorBody}) {
      const Vec3 c = deck->transform().position();
      lowest = std::min(lowest, c.y - surface(c.x));
    }
    farthest = std::max(farthest, glm::distance(a, b));
    return allFinite;
  });
  EXPECT_TRUE(allFinite);
  // The joint holds: the eye stays on the hitch, the trailer a drawbar's length away.
  EXPECT_LT(worstGap, 0.15f);
  EXPECT_LT(farthest, 7.0f);
  // Never sank into the ground, the ramp or the plateau: the decks ride about 1.1 m up.
  EXPECT_GT(lowest, 0.6f);
  // Both made it through the bend and up to the plateau.
  EXPECT_GT(pos().x, scenes::track::kRampEndX);
  EXPECT_NEAR(pos().y, plateau, 0.3f);
  EXPECT_GT(trailer->transform().position().y, plateau - 2.0f);
  EXPECT_TRUE(joint->isConnected());
}

// Steeper hills than the track's: a ramp of `degrees` rising along +Z from z = 0, off to the west.
void steepRamp(World& w, float degrees, float x) {
  const float len = 30, h = len * std::tan(glm::radians(degrees));
  GameObject* ramp = w.createObject("SteepRamp");
  ramp->addComponent<MeshCollider>()->setMesh(
      {{x - 5, 0, 0}, {x + 5, 0, 0}, {x - 5, h, len}, {x + 5, h, len}, {x - 5, h, len + 20}, {x + 5, h, len + 20}},
      {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5});
}

struct Climb {
  float degrees;
  bool towing;
};
class SteepClimb : public TowingTest, public ::testing::WithParamInterface<Climb> {};

TEST_P(SteepClimb, TheTractorGetsUpTheHill) {
  const Climb c = GetParam();
  const float x = -100;
  steepRamp(w(), c.degrees, x);
  body->teleport({x, 0, -15}, Quat(1, 0, 0, 0));
  frames(30);
  if (c.towing) {
    trailer->getComponent<RigidBody>()->teleport({x, 0, -15 - scenes::track::kTractorHitchOffset - 0.04f -
                                                             scenes::trailerEyeOffset(scenes::TrailerKind::Flatbed)},
                                                 Quat(1, 0, 0, 0));
    frames(5);
    hitch();
  }
  vc->startEngine();
  const float top = 30 * std::tan(glm::radians(c.degrees));
  const double t = drive(40.0, [&](VehicleController& v) {
    v.controls = {std::clamp((x - pos().x) * 0.3f, -1.0f, 1.0f), 1, 0, false};
    return pos().z < 40;
  });
  EXPECT_LT(t, 40.0) << "stuck at z " << pos().z << " y " << pos().y;
  EXPECT_NEAR(pos().y, top, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Hills, SteepClimb,
                         ::testing::Values(Climb{25, false}, Climb{18, true}, Climb{12, true}),
                         [](const ::testing::TestParamInfo<Climb>& i) {
                           return std::to_string(int(i.param.degrees)) + (i.param.towing ? "DegreesTowing" : "Degrees");
                         });

TEST_F(TowingTest, TimeScaleZeroFreezesTractorAndTrailerMidTow) {
  hitch();
  vc->startEngine();
  drive(5.0, [&](VehicleController& v) { return followRoad(v); });
  ASSERT_GT(vc->speed(), 5.0f);
  const Vec3 a = pos(), b = trailer->transform().position();
  w().time().timeScale = 0;
  drive(3.0, [&](VehicleController& v) { return followRoad(v); });
  EXPECT_EQ(pos(), a);
  EXPECT_EQ(trailer->transform().position(), b);
  w().time().timeScale = 1;
  drive(1.0, [&](VehicleController& v) { return followRoad(v); });
  EXPECT_GT(glm::distance(pos(), a), 2.0f);
}

TEST_F(TowingTest, DefinitionsWithBadValuesBuildNothing) {
  scenes::TractorDef t;
  t.mass = -5;
  EXPECT_EQ(scenes::buildDrivableTractor(w(), t), nullptr);
  t = {};
  t.position.x = std::nanf("");
  EXPECT_EQ(scenes::buildDrivableTractor(w(), t), nullptr);
  scenes::TrailerDef d;
  d.mass = 0;
  EXPECT_EQ(scenes::buildTowedTrailer(w(), d), nullptr);
  EXPECT_EQ(Log::count("bad definition"), 3);
}

}  // namespace
}  // namespace hf::test
