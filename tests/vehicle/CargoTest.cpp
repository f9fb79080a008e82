// Loose bodies in a level: cargo riding on the towed trailer, and landslide stones that fall and
// roll once their object is switched on.
#include "../physics/Recorder.h"
#include "TrackFixture.h"
#include "engine/vehicle/TrailerWheels.h"
#include "scenes/Vehicles.h"

namespace hf::test {
namespace {

class CargoTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    seatPlayer();
    trailer = w().find("Trailer");
    body->teleport({0, 0, scenes::track::kTrailerEyeZ + scenes::track::kTractorHitchOffset + 0.04f}, Quat(1, 0, 0, 0));
    frames(30);
  }
  RigidBody* crate(const std::string& name, GameObject* parent, Vec3 local, Vec3 size, float mass) {
    GameObject* o = addBox(w(), name, local, size, false, parent);
    o->setTag("Cargo");
    auto* rb = o->addComponent<RigidBody>();
    rb->setMass(mass);
    return rb;
  }
  GameObject* trailer = nullptr;
};

TEST_F(CargoTest, CargoRidesTheTowedTrailerThroughTheBend) {
  // Two loads on the bed (its top at 1.1 m), children of the trailer as a level would author them.
  RigidBody* front = crate("Bale1", trailer, {0, 1.65f, 1.2f}, {1.2f, 1.1f, 1.2f}, 150);
  RigidBody* back = crate("Bale2", trailer, {0, 1.65f, -1.2f}, {1.2f, 1.1f, 1.2f}, 150);
  frames(30);
  const Vec3 frontAt = trailer->transform().inverseTransformPoint(front->transform().position());
  const Vec3 backAt = trailer->transform().inverseTransformPoint(back->transform().position());
  scenes::hitchTrailer(*trailer, *tractor);
  frames(60);
  vc->startEngine();
  drive(25.0, [&](VehicleController& v) {
    followRoad(v, 5);
    return pos().x < scenes::track::kRampStartX - 5;
  });
  ASSERT_GT(pos().x, 10.0f);  // round the bend
  for (auto [rb, at] : {std::pair{front, frontAt}, std::pair{back, backAt}}) {
    const Vec3 now = trailer->transform().inverseTransformPoint(rb->transform().position());
    EXPECT_LT(glm::distance(now, at), 0.6f) << rb->gameObject().name();
  }
}

TEST_F(CargoTest, LandslideStonesFallRollAndHitTheTractor) {
  // "LandSlidingThings/Stones": bodies held back (inactive) near the top of the ramp.
  GameObject* slide = w().createObject("LandSlidingThings");
  GameObject* stones = w().createObject("Stones", slide);
  const float x = scenes::track::kRampEndX - 3;
  const float ground = (x - scenes::track::kRampStartX) * std::tan(glm::radians(scenes::track::kSlopeDegrees));
  for (int i = 0; i < 8; ++i) {
    GameObject* s = w().createObject("Stone", stones);
    s->transform().localPosition = {x, ground + 1.0f + i * 0.1f, scenes::track::kRoadZ - 3.5f + i};
    s->addComponent<SphereCollider>()->setRadius(0.45f);
    s->addComponent<RigidBody>()->setMass(60);
  }
  stones->setActive(false);
  // The tractor waits at the foot of the ramp, facing up it.
  body->teleport({scenes::track::kRampStartX - 4, 0, scenes::track::kRoadZ}, angleAxis(90, kUp));
  auto* log = tractor->addComponent<Recorder>();
  frames(60);
  const Vec3 held = stones->children()[0]->transform().position();
  stones->setActive(true);
  bool finiteAll = true;
  drive(12.0, [&](VehicleController&) {
    for (GameObject* s : stones->children()) {
      const Vec3 p = s->transform().position();
      finiteAll = finiteAll && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    return log->count("hit Stone") == 0;
  });
  EXPECT_TRUE(finiteAll);
  EXPECT_GE(log->count("hit Stone"), 1);
  EXPECT_LT(stones->children()[0]->transform().position().x, held.x - 10);  // rolled down
}

TEST_F(CargoTest, TrailerWheelsSwitchedOffSetTheTrailerOnItsDeck) {
  scenes::hitchTrailer(*trailer, *tractor);
  frames(60);
  auto* wheels = trailer->getComponent<TrailerWheels>();
  ASSERT_EQ(wheels->groundedWheels(), 4);
  const float riding = trailer->transform().position().y;
  wheels->setEnabled(false);
  advance(2.0);
  EXPECT_EQ(wheels->groundedWheels(), 0);
  EXPECT_LT(trailer->transform().position().y, riding - 0.3f);
  wheels->setEnabled(true);
  advance(2.0);
  EXPECT_EQ(wheels->groundedWheels(), 4);
  EXPECT_NEAR(trailer->transform().position().y, riding, 0.05f);
}

}  // namespace
}  // namespace hf::test
