// Cargo carried loose on a towed trailer's deck: it stays where it was loaded through a long climb
// at a steady tow, and a crash still throws it off.
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/Vehicles.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hf::test {
namespace {

constexpr float kGrade = 7.5f;  // degrees

class CargoOnTheDeckTest : public WorldTest {
 protected:
  // Terrain as the levels have it, flat up to z = 0 and then a straight climb along +Z; the
  // tractor with a 1.5 t flatbed carrying two crates side by side mid-deck, loaded as a level
  // loads them, hitched on the flat, the trailer's pivot at z = `trailerZ`, both facing +Z.
  void build(float trailerZ) {
    PhysicsWorld::of(w());
    w().build([&] {
      constexpr int kAcross = 9, kAlong = 701;  // samples 5 m apart across, 1 m along
      constexpr float kStartZ = -260;
      std::vector<float> heights;
      for (int k = 0; k < kAlong; ++k)
        for (int i = 0; i < kAcross; ++i) heights.push_back(std::max(0.0f, kStartZ + float(k)) * std::tan(glm::radians(kGrade)));
      GameObject* ground = w().createObject("Ground");
      ground->transform().setPosition({-20, 0, kStartZ});
      ground->addComponent<TerrainCollider>()->setHeights(kAcross, kAlong, heights, 40, float(kAlong - 1));

      scenes::TrailerDef td;
      td.position = {0, 0, trailerZ};
      td.mass = 1500;
      trailer = scenes::buildTowedTrailer(w(), td);
      scenes::TractorDef def;
      def.position = {0, 0, trailerZ + scenes::trailerEyeOffset(td.kind) + scenes::tractorHitchOffset(0) + 0.04f};
      tractor = scenes::buildDrivableTractor(w(), def);
      GameObject* deckObject = trailer->findChild("DeckCollider");
      const Vec3 size = deckObject->getComponent<BoxCollider>()->size();
      deck = {size.x * 0.5f, deckObject->transform().localPosition.y + size.y * 0.5f, size.z * 0.5f};
      crates = scenes::loadCargo(w(), *trailer, 2, nullptr);
    });
    vc = tractor->getComponent<VehicleController>();
    frames(30);
    // The attach button, then 2 s later the pose fix with the tractor model's anchor.
    scenes::hitchTrailer(*trailer, *tractor);
    advance(2.0);
    auto* joint = trailer->getComponent<ConfigurableJoint>();
    joint->setAutoConfigureConnectedAnchor(false);
    joint->setConnectedAnchor(tractor->findChild("TrailerProbe")->transform().localPosition);
    auto* rb = trailer->getComponent<RigidBody>();
    rb->setVelocity(Vec3(0));
    rb->setAngularVelocity(Vec3(0));
    frames(30);
    vc->startEngine();
  }

  // A crate's place in the trailer's frame (z along the deck, + towards the drawbar).
  Vec3 onDeck(GameObject* c) const { return trailer->transform().inverseTransformPoint(c->transform().position()); }
  bool aboard(GameObject* c) const {
    const Vec3 at = onDeck(c);
    return std::abs(at.x) < deck.x && std::abs(at.z) < deck.z && at.y > deck.y;
  }

  // One frame of a driver holding `speed` m/s up the middle of the road.
  void driveFrame(float speed) {
    const Vec3 p = tractor->transform().position();
    const Vec3 f = tractor->transform().forward();
    const float heading = glm::degrees(std::atan2(f.x, f.z));
    const float target = std::clamp(-p.x * 5.0f, -15.0f, 15.0f);
    vc->controls.steer = std::clamp((target - heading) / 20.0f, -1.0f, 1.0f);
    const float v = vc->forwardSpeed();
    vc->controls.throttle = std::clamp((speed - v) * 0.8f + 0.3f, 0.0f, 1.0f);
    vc->controls.brake = v > speed + 1.0f ? 0.5f : 0.0f;
    frames(1);
  }

  GameObject* tractor = nullptr;
  GameObject* trailer = nullptr;
  VehicleController* vc = nullptr;
  std::vector<GameObject*> crates;
  Vec3 deck{0};  // half width, top above the trailer's pivot, half length (metres)
};

class CargoClimbTest : public CargoOnTheDeckTest, public ::testing::WithParamInterface<float> {};

// A minute's tow up a long 7.5 degree climb, at a careful player's pace and at the automated
// driver's: the crates stay where they were loaded. (They used to creep back some 1.5 cm a second,
// and fell off the rear after a long climb.)
TEST_P(CargoClimbTest, CratesStayPutThroughAMinuteOfClimbing) {
  const float speed = GetParam();
  build(-30);
  while (trailer->transform().position().z < 8 && w().time().time < 60) driveFrame(speed);
  ASSERT_GT(trailer->transform().position().z, 8.0f);  // the whole rig on the climb
  const float footY = trailer->transform().position().y;
  std::vector<Vec3> loaded;
  for (GameObject* c : crates) loaded.push_back(onDeck(c));
  for (int i = 0; i < 60 * 60; ++i) driveFrame(speed);
  EXPECT_GT(trailer->transform().position().y - footY, 60 * speed * 0.8f * std::sin(glm::radians(kGrade)));
  for (std::size_t i = 0; i < crates.size(); ++i) {
    const Vec3 now = onDeck(crates[i]);
    EXPECT_LT(std::abs(now.z - loaded[i].z), 0.03f) << crates[i]->name() << " moved along the deck";
    EXPECT_LT(std::abs(now.x - loaded[i].x), 0.03f) << crates[i]->name() << " moved across the deck";
  }
}

INSTANTIATE_TEST_SUITE_P(TowSpeeds, CargoClimbTest, ::testing::Values(2.5f, 4.5f),
                         [](const auto& info) { return info.param < 3 ? "Careful" : "Driver"; });

// Driven flat out into a wall, the crates fly off the deck.
TEST_F(CargoOnTheDeckTest, ACrashThrowsTheCrates) {
  build(-200);
  w().build([&] {
    GameObject* wall = w().createObject("Wall");
    wall->transform().setPosition({0, 1, -120});
    wall->addComponent<BoxCollider>()->setSize({20, 2, 1});
  });
  while (tractor->transform().position().z < -124 && w().time().time < 60) driveFrame(9);
  ASSERT_GT(vc->forwardSpeed(), 7.0f);  // at the wall
  for (GameObject* c : crates) ASSERT_TRUE(aboard(c)) << c->name();
  advance(3);
  for (GameObject* c : crates) EXPECT_FALSE(aboard(c)) << c->name();
}

}  // namespace
}  // namespace hf::test
