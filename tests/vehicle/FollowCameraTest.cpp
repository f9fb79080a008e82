// The follow camera: behind and above its target, easing there, with distance and height the game
// may change, and far clip and field of view on the camera it sits with.
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/FollowCamera.h"
#include "support/TestWorld.h"

namespace hf::test {
namespace {

class FollowCameraTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    target = w().createObject("Tractor");
    target->transform().localRotation = angleAxis(90, kUp);  // facing +X
    GameObject* cam = w().createObject("DriveCamera");
    camera = cam->addComponent<Camera>();
    follow = cam->addComponent<FollowCamera>();
    follow->target = target;
    follow->distance = 8;
    follow->height = 3;
  }
  Vec3 camPos() const { return follow->transform().position(); }
  GameObject* target = nullptr;
  Camera* camera = nullptr;
  FollowCamera* follow = nullptr;
};

TEST_F(FollowCameraTest, SitsBehindAndAboveLookingAtTheTarget) {
  frames(1);
  EXPECT_NEAR(glm::distance(camPos(), Vec3(-8, 3, 0)), 0.0f, 1e-3f);
  const Vec3 aim = glm::normalize(Vec3(0, 1, 0) - camPos());
  EXPECT_GT(glm::dot(follow->transform().forward(), aim), 0.999f);
}

TEST_F(FollowCameraTest, EasesAfterAMovingTargetAndItsNewDistanceAndHeight) {
  frames(1);
  target->transform().localPosition = {20, 0, 0};
  frames(1);
  // Part of the way after one frame, nearly there after three seconds.
  EXPECT_GT(camPos().x, -8.0f);
  EXPECT_LT(camPos().x, 12.0f - 1.0f);
  advance(3.0);
  EXPECT_NEAR(glm::distance(camPos(), Vec3(12, 3, 0)), 0.0f, 0.01f);
  // The towing view: farther back and higher.
  follow->distance = 12;
  follow->height = 5;
  EXPECT_NEAR(glm::distance(follow->desiredPosition(), Vec3(8, 5, 0)), 0.0f, 1e-4f);
  advance(3.0);
  EXPECT_NEAR(glm::distance(camPos(), Vec3(8, 5, 0)), 0.0f, 0.01f);
  // Paused, it stands still.
  target->transform().localPosition = {40, 0, 0};
  w().time().timeScale = 0;
  const Vec3 p = camPos();
  advance(1.0);
  EXPECT_EQ(camPos(), p);
}

TEST_F(FollowCameraTest, AWallBehindTheTargetBringsItInFrontAtOnceAndItEasesBackOut) {
  frames(1);
  // A wall 5 m behind the target (which faces +X), higher than any place it would look over.
  GameObject* wall = w().createObject("Wall");
  wall->transform().localPosition = {-5, 5, 0};
  wall->addComponent<BoxCollider>()->setSize({0.5f, 10, 20});
  PhysicsWorld::of(w());
  auto behindWall = [&] { return camPos().x < -5 + 0.25f; };
  frames(1);
  EXPECT_FALSE(behindWall());
  EXPECT_GT(camPos().x, -4.75f - 0.1f);
  // Never inside or behind it while it stands, and it eases only as far as the wall allows.
  for (int i = 0; i < 120; ++i) {
    frames(1);
    ASSERT_FALSE(behindWall()) << i;
    ASSERT_TRUE(follow->clearView(camPos())) << i;
  }
  EXPECT_LT(glm::distance(camPos(), follow->desiredPosition()), 10.0f);
  // The wall goes: it eases back out, not in one jump.
  w().destroy(wall);
  frames(2);
  const float first = camPos().x;
  EXPECT_GT(first, -6.0f);
  advance(4.0);
  EXPECT_NEAR(glm::distance(camPos(), Vec3(-8, 3, 0)), 0.0f, 0.05f);
}

TEST_F(FollowCameraTest, FarClipAndFieldOfViewAreTheCamerasOwn) {
  follow->setFarClip(150);
  follow->setFieldOfView(50);
  EXPECT_FLOAT_EQ(camera->farClipPlane, 150);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
  camera->farClipPlane = 300;
  EXPECT_FLOAT_EQ(follow->farClip(), 300);
  follow->setFarClip(-1);  // refused
  follow->setFieldOfView(std::nanf(""));
  EXPECT_FLOAT_EQ(camera->farClipPlane, 300);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
}

}  // namespace
}  // namespace hf::test
