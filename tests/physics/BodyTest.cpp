// Rigid bodies: gravity, the kinematic freeze, constraints, time scale 0, re-parenting.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "support/TestWorld.h"

#include <cmath>
#include <vector>

namespace hf::test {
namespace {

class BodyTest : public WorldTest {
 protected:
  RigidBody* crate(const std::string& name, Vec3 pos, GameObject* parent = nullptr) {
    GameObject* o = w().createObject(name, parent);
    o->transform().setPosition(pos);
    auto* rb = o->addComponent<RigidBody>();
    rb->setMass(20);
    o->addComponent<BoxCollider>();
    return rb;
  }
  void ground() {
    GameObject* g = w().createObject("Ground");
    g->transform().localPosition = {0, -0.5f, 0};
    g->addComponent<BoxCollider>()->setSize({100, 1, 100});
  }
};

TEST_F(BodyTest, ABodyFallsAndRestsOnTheGround) {
  ground();
  RigidBody* rb = crate("Crate", {0, 3, 0});
  advance(0.5);
  EXPECT_LT(rb->transform().position().y, 2.0f);
  EXPECT_LT(rb->velocity().y, -2.0f);
  advance(2.0);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 0.05f);
}

TEST_F(BodyTest, MoreTouchingPairsThanTheContactPoolHoldsStillRest) {
  // 30 x 30 crates on the ground, side by side a hair apart: 900 crate-ground pairs and over 3000
  // between neighbours, more than the world keeps ready.
  ground();
  std::vector<RigidBody*> crates;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) crates.push_back(crate("Crate", {i * 1.01f - 15, 0.6f, j * 1.01f - 15}));
  advance(1.5);
  for (RigidBody* rb : crates) {
    ASSERT_NEAR(rb->transform().position().y, 0.5f, 0.05f);
    ASSERT_LT(glm::length(rb->velocity()), 0.1f);
  }
}

TEST_F(BodyTest, AKinematicBodyStaysWhereItIsAndIgnoresForcesUntilReleased) {
  RigidBody* rb = crate("Tractor", {0, 5, 0});
  rb->setVelocity({3, 0, 0});
  advance(0.2);
  const Vec3 frozenAt = rb->transform().position();
  rb->setKinematic(true);
  rb->addForce({0, 0, 1e6f});
  rb->setVelocity({10, 0, 0});
  advance(2.0);
  EXPECT_EQ(rb->transform().position(), frozenAt);
  EXPECT_EQ(rb->velocity(), Vec3(0));
  // Released, it falls again from where it stood, at rest at first.
  rb->setKinematic(false);
  frames(1);
  EXPECT_NEAR(rb->transform().position().x, frozenAt.x, 1e-3f);
  advance(0.5);
  EXPECT_LT(rb->transform().position().y, frozenAt.y - 0.5f);
}

TEST_F(BodyTest, ConstraintsHoldAxesAndAreReleasedAllAtOnce) {
  RigidBody* rb = crate("Trailer", {0, 5, 0});
  rb->setConstraints(RigidBody::FreezeAll);
  rb->addForce({100, 0, 100}, RigidBody::ForceMode::Impulse);
  rb->addTorque({0, 50, 0}, RigidBody::ForceMode::Impulse);
  advance(1.0);
  EXPECT_NEAR(glm::distance(rb->transform().position(), Vec3(0, 5, 0)), 0.0f, 1e-4f);
  rb->setConstraints(RigidBody::FreezePositionY | RigidBody::FreezeRotation);
  rb->setVelocity({1, 0, 0});
  advance(1.0);
  EXPECT_NEAR(rb->transform().position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(rb->transform().position().x, 1.0f, 0.05f);
  rb->setConstraints(RigidBody::None);
  advance(0.5);
  EXPECT_LT(rb->transform().position().y, 4.0f);
}

TEST_F(BodyTest, TimeScaleZeroFreezesEveryBody) {
  ground();
  RigidBody* a = crate("A", {0, 4, 0});
  RigidBody* b = crate("B", {3, 1, 0});
  b->setVelocity({0, 0, 5});
  advance(0.1);
  const Vec3 pa = a->transform().position(), pb = b->transform().position();
  const auto steps = PhysicsWorld::of(w()).stepCount();
  w().time().timeScale = 0;
  advance(3.0);
  EXPECT_EQ(a->transform().position(), pa);
  EXPECT_EQ(b->transform().position(), pb);
  EXPECT_EQ(PhysicsWorld::of(w()).stepCount(), steps);
  w().time().timeScale = 1;
  advance(0.1);
  EXPECT_LT(a->transform().position().y, pa.y);
  EXPECT_GT(b->transform().position().z, pb.z);
}

TEST_F(BodyTest, ABodyMovedByCodeIsTeleportedThere) {
  RigidBody* rb = crate("Crate", {0, 10, 0});
  rb->setUseGravity(false);
  frames(2);
  rb->transform().setPosition({5, 1, -3});
  frames(2);
  EXPECT_NEAR(glm::distance(rb->transform().position(), Vec3(5, 1, -3)), 0.0f, 1e-4f);
}

// A simulated body made a child of another object keeps its own simulated world pose: moving
// or turning the parent by code does not carry it along, and its local pose follows from both.
TEST_F(BodyTest, ASimulatedBodyUnderAnotherObjectKeepsItsSimulatedWorldPose) {
  GameObject* tractor = w().createObject("Tractor");
  auto* tractorBody = tractor->addComponent<RigidBody>();
  tractorBody->setKinematic(true);
  tractor->addComponent<BoxCollider>();
  RigidBody* trailer = crate("Trailer", {0, 10, -3});
  trailer->setUseGravity(false);
  trailer->setVelocity({0, 0, 1});
  frames(6);  // 0.1 s: five steps
  trailer->gameObject().setParent(tractor);
  EXPECT_EQ(trailer->gameObject().parent(), tractor);
  const Vec3 before = trailer->transform().position();
  // The parent moves and turns; the child body goes on in a straight line.
  for (int i = 0; i < 30; ++i) {
    tractor->transform().localPosition += Vec3(0.5f, 0, 0);
    tractor->transform().localRotation = angleAxis(3.0f * i, kUp);
    frames(1);
  }
  const Vec3 after = trailer->transform().position();
  EXPECT_NEAR(after.x, before.x, 1e-3f);
  EXPECT_NEAR(after.y, before.y, 1e-3f);
  EXPECT_NEAR(after.z - before.z, 0.5f, 0.03f);  // 1 m/s for 0.5 s
  EXPECT_NEAR(glm::distance(tractor->transform().transformPoint(trailer->transform().localPosition), after), 0.0f,
              1e-3f);
  // A kinematic child, in turn, goes where its transform is: with its parent.
  trailer->setKinematic(true);
  frames(1);
  tractor->transform().localPosition += Vec3(2, 0, 0);
  frames(2);
  EXPECT_NEAR(trailer->transform().position().x, after.x + 2, 1e-3f);
}

// Drawn at 60 frames a second over 50 physics steps, an interpolated body moves smoothly on
// screen, and at the end of each frame its transform holds the simulated pose again.
TEST_F(BodyTest, AnInterpolatedBodyIsDrawnBetweenItsStepsAndSimulatedOtherwise) {
  struct Camera : Subsystem {
    Transform* watched = nullptr;
    std::vector<float> drawnZ;
    void onRender(World&) override { drawnZ.push_back(watched->position().z); }
  };
  RigidBody* rb = crate("Crate", {0, 10, 0});
  rb->setUseGravity(false);
  rb->setInterpolate(true);
  rb->setVelocity({0, 0, 3});
  auto& cam = w().emplace<Camera>();
  cam.watched = &rb->transform();
  frames(6);
  cam.drawnZ.clear();
  std::vector<float> endZ;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    endZ.push_back(rb->transform().position().z);
  }
  // On screen: an even 3 m/s / 60 = 0.05 m a frame.
  for (std::size_t i = 1; i < cam.drawnZ.size(); ++i) EXPECT_NEAR(cam.drawnZ[i] - cam.drawnZ[i - 1], 0.05f, 2e-3f) << i;
  // At the frame's end: whole steps of 0.06 m, none in a frame without a step.
  int still = 0;
  for (std::size_t i = 1; i < endZ.size(); ++i) {
    const float d = endZ[i] - endZ[i - 1];
    EXPECT_TRUE(std::fabs(d) < 1e-5f || std::fabs(d - 0.06f) < 1e-4f || std::fabs(d - 0.12f) < 1e-4f) << d;
    still += std::fabs(d) < 1e-5f ? 1 : 0;
  }
  EXPECT_GT(still, 0);
  // Moving it by code still teleports it.
  rb->transform().setPosition({5, 10, 0});
  frames(1);
  EXPECT_NEAR(rb->transform().position().x, 5.0f, 1e-4f);
}

TEST_F(BodyTest, InvalidMassIsRefused) {
  RigidBody* rb = crate("Crate", {0, 0, 0});
  rb->setMass(-1);
  rb->setMass(std::nanf(""));
  EXPECT_FLOAT_EQ(rb->mass(), 20);
  EXPECT_EQ(Log::count("mass"), 2);
}

}  // namespace
}  // namespace hf::test
