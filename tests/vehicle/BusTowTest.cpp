// A heavy bus towed on its A-frame round the test track's right-angled bend: its front wheels
// trail the way they roll, so the tractor pulls it round at a walking pace instead of dragging its
// front tyres sideways.
#include "TrackFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/vehicle/TrailerWheels.h"

#include <limits>

namespace hf::test {
namespace {

class BusTowTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    seatPlayer();
    bus = busInPlaceOfTrailer(7000);  // the heaviest bus a level tows, nearly three times the tractor
    ASSERT_NE(bus, nullptr);
    wheels = bus->getComponent<TrailerWheels>();
    ASSERT_NE(wheels, nullptr);
    // Backed up to the bus's eye and hitched, as the attach button does.
    body->teleport({0, 0, scenes::track::kTrailerEyeZ + scenes::track::kTractorHitchOffset + 0.04f}, Quat(1, 0, 0, 0));
    frames(30);
    scenes::hitchTrailer(*bus, *tractor);
    advance(2.0);
    vc->startEngine();
  }
  GameObject* bus = nullptr;
  TrailerWheels* wheels = nullptr;
};

TEST_F(BusTowTest, TheFrontWheelsTrailIntoTheBendAndTheTractorPullsTheBusRound) {
  ASSERT_EQ(wheels->wheelCount(), 4);  // WheelFL, WheelFR, WheelRL, WheelRR
  float frontMost = 0, rearMost = 0, slowest = std::numeric_limits<float>::infinity();
  bool pulledAway = false;
  // Round the bend (right, from +Z to +X) and on to the foot of the slope.
  const double t = drive(40.0, [&](VehicleController& v) {
    followRoad(v, 4);
    frontMost = std::max({frontMost, wheels->castorAngle(0), wheels->castorAngle(1)});
    rearMost = std::max({rearMost, std::abs(wheels->castorAngle(2)), std::abs(wheels->castorAngle(3))});
    pulledAway = pulledAway || v.forwardSpeed() > 2;
    if (pulledAway) slowest = std::min(slowest, v.forwardSpeed());
    return pos().x < scenes::track::kRampStartX - 8;
  });
  EXPECT_LT(t, 40.0) << "stuck at x " << pos().x << " z " << pos().z;
  // The front wheels turned right into the bend, the back ones stayed straight.
  EXPECT_GT(frontMost, 10.0f);
  EXPECT_LE(frontMost, 45.0f);
  EXPECT_EQ(rearMost, 0.0f);
  // Once going, the tractor never crawled: through the bend it kept above a slow walk.
  EXPECT_GT(slowest, 1.0f);
  // The bus came round behind it, pointing along the new leg and still on its four wheels.
  EXPECT_NEAR(heading(*bus), 90.0f, 25.0f);
  EXPECT_EQ(wheels->groundedWheels(), 4);
  EXPECT_TRUE(bus->getComponent<ConfigurableJoint>()->isConnected());
}

}  // namespace
}  // namespace hf::test
