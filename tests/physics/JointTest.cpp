// The configurable joint: pinned to the world, towed by a connected body, re-anchored by hand.
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "support/TestWorld.h"

namespace hf::test {
namespace {

using Motion = ConfigurableJoint::Motion;

class JointTest : public WorldTest {
 protected:
  RigidBody* body(const std::string& name, Vec3 pos, float mass) {
    GameObject* o = w().createObject(name);
    o->transform().localPosition = pos;
    auto* rb = o->addComponent<RigidBody>();
    rb->setMass(mass);
    o->addComponent<BoxCollider>()->setSize({1, 1, 2});
    return rb;
  }
};

TEST_F(JointTest, WithoutAConnectedBodyTheJointHoldsTheBodyInTheWorld) {
  RigidBody* trailer = body("Trailer", {0, 5, 0}, 100);
  auto* joint = trailer->gameObject().addComponent<ConfigurableJoint>();
  joint->setAnchor({0, 0, 1});
  joint->setAngularMotion(Motion::Locked, Motion::Locked, Motion::Locked);
  advance(2.0);
  EXPECT_NEAR(glm::distance(trailer->transform().position(), Vec3(0, 5, 0)), 0.0f, 0.02f);
  EXPECT_TRUE(joint->isConnected());
  EXPECT_NEAR(glm::distance(joint->connectedAnchor(), Vec3(0, 5, 1)), 0.0f, 1e-4f);
}

TEST_F(JointTest, AConnectedBodyTowsTheJointedOneAndTheAnchorsStayTogether) {
  RigidBody* tractor = body("Tractor", {0, 0, 0}, 1000);
  RigidBody* trailer = body("Trailer", {0, 0, -3}, 200);
  tractor->setUseGravity(false);
  trailer->setUseGravity(false);
  auto* joint = trailer->gameObject().addComponent<ConfigurableJoint>();
  joint->setAnchor({0, 0, 1.5f});
  joint->setAngularMotion(Motion::Limited, Motion::Free, Motion::Limited);
  joint->setAngularXLimits(-20, 20);
  joint->setAngularZLimit(10);
  joint->setConnectedBody(tractor);
  frames(2);
  ASSERT_TRUE(joint->isConnected());
  // Made where the bodies stand: the connected anchor is the trailer's anchor in tractor space.
  EXPECT_NEAR(glm::distance(joint->connectedAnchor(), Vec3(0, 0, -1.5f)), 0.0f, 1e-3f);
  float worst = 0;
  for (int i = 0; i < 120; ++i) {
    // Pull forward and swing to the side: the trailer follows and yaws freely.
    tractor->addForce({i < 60 ? 0.0f : 3000.0f, 0, 8000}, RigidBody::ForceMode::Force);
    frames(1);
    worst = std::max(worst, glm::distance(joint->worldAnchor(), joint->worldConnectedAnchor()));
  }
  EXPECT_LT(worst, 0.05f);
  EXPECT_GT(trailer->transform().position().z, 2.0f);
  EXPECT_GT(glm::length(trailer->velocity()), 2.0f);
}

TEST_F(JointTest, AHandSetConnectedAnchorPullsTheBodyToIt) {
  RigidBody* tractor = body("Tractor", {0, 0, 0}, 1000);
  RigidBody* trailer = body("Trailer", {0, 0, -4}, 200);
  tractor->setKinematic(true);
  trailer->setUseGravity(false);
  auto* joint = trailer->gameObject().addComponent<ConfigurableJoint>();
  joint->setAnchor({0, 0, 1.5f});
  joint->setConnectedBody(tractor);
  frames(2);
  EXPECT_NEAR(glm::distance(joint->connectedAnchor(), Vec3(0, 0, -2.5f)), 0.0f, 1e-3f);
  joint->setAutoConfigureConnectedAnchor(false);
  joint->setConnectedAnchor({0, 0, -1.2f});
  advance(1.0);
  EXPECT_LT(glm::distance(joint->worldAnchor(), Vec3(0, 0, -1.2f)), 0.02f);
  EXPECT_NEAR(trailer->transform().position().z, -2.7f, 0.02f);
  // Disconnected (the joint disabled), the trailer drifts free with what speed it has.
  joint->setEnabled(false);
  trailer->setVelocity({0, 0, -1});
  advance(0.5);
  EXPECT_LT(trailer->transform().position().z, -3.0f);
  EXPECT_FALSE(joint->isConnected());
}

// The bodies' relative turn when they were joined is the joint's rest: remaking the joint later
// (a locked motion, a new anchor) keeps it.
TEST_F(JointTest, TheRestTurnIsTheOneAtJoiningEvenWhenTheJointIsRemade) {
  RigidBody* tractor = body("Tractor", {0, 0, 0}, 1000);
  RigidBody* trailer = body("Trailer", {0, 0, -3}, 200);
  tractor->setKinematic(true);
  trailer->setUseGravity(false);
  auto* joint = trailer->gameObject().addComponent<ConfigurableJoint>();
  joint->setAnchor({0, 0, 1.5f});
  joint->setAngularMotion(Motion::Locked, Motion::Free, Motion::Locked);
  joint->setConnectedBody(tractor);
  frames(2);
  // Swing the trailer round the eye, then lock the yaw: it turns back to the rest, not where it was.
  for (int i = 0; i < 30; ++i) {
    trailer->addForceAtPosition({3000, 0, 0}, trailer->transform().transformPoint({0, 0, -1}));
    frames(1);
  }
  trailer->setAngularVelocity(Vec3(0));
  trailer->setVelocity(Vec3(0));
  auto yaw = [&] {
    const Vec3 f = trailer->transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  };
  ASSERT_GT(std::fabs(yaw()), 15.0f);
  joint->setAngularMotion(Motion::Locked, Motion::Locked, Motion::Locked);
  trailer->setAngularDrag(20);
  advance(2.0);
  EXPECT_NEAR(yaw(), 0.0f, 1.0f);
  EXPECT_LT(glm::distance(joint->worldAnchor(), joint->worldConnectedAnchor()), 0.02f);
}

}  // namespace
}  // namespace hf::test
