// The menu's orbit camera around the stand.
#include "engine/render/Camera.h"
#include "frontend/CameraRotation.h"
#include "engine/ui/Input.h"
#include "support/TestWorld.h"

#include <cmath>

namespace hf::test {
namespace {

// Places a camera on a circle around a stand and checks how its turning step and field of view
// settle when idle, held or dragged. Input is set between frames, and the tests run enough frames
// for the smoothed values to arrive.
class CameraRotationTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    GameObject* stand = w().createObject("Stand");
    GameObject* cam = w().createObject("Camera");
    cam->setTag("MainCamera");
    cam->transform().localPosition = {0, 2, -8};
    camera = cam->addComponent<Camera>();
    // Between the 50 of a held pointer and the 60 at rest, so either test sees the view move.
    camera->fieldOfView = 55;
    orbit = cam->addComponent<CameraRotation>();
    orbit->vehicleRoot = stand;
  }
  // Degrees from -180 to 180 around the origin, where the stand is.
  float bearing() {
    const Vec3 p = camera->transform().position();
    return std::atan2(p.x, p.z) * 57.29578f;
  }
  Camera* camera = nullptr;
  CameraRotation* orbit = nullptr;
};

TEST_F(CameraRotationTest, AtRestItDriftsAtTheIdleStepAndTheViewWidensToSixty) {
  frames(600);
  EXPECT_NEAR(orbit->step(), 0.05f, 1e-3f);
  const float before = bearing();
  frames(60);
  float turned = bearing() - before;
  // Crossing the half turn, 179 to -178 reads as -357; adding 360 gives the true 3.
  if (turned < -180) turned += 360;
  EXPECT_NEAR(std::abs(turned), 3.0f, 0.05f) << "3 degrees a second at 60 frames";
  EXPECT_NEAR(camera->fieldOfView, 60, 0.1f);
  EXPECT_NEAR(glm::length(camera->transform().position() - Vec3(0, 2, 0)), 8, 1e-3f) << "it stays on its circle";
}

TEST_F(CameraRotationTest, HoldingStillSlowsItToAStopAndZoomsIn) {
  frames(300);
  Input::of(w()).pointerDown(0, {500, 500});
  frames(600);
  EXPECT_NEAR(orbit->step(), 0, 1e-3f);
  EXPECT_NEAR(camera->fieldOfView, 50, 0.1f);
}

TEST_F(CameraRotationTest, AFastDragIsLimitedAndAStoppedCameraStaysPut) {
  Input::of(w()).pointerDown(0, {100, 500});
  frames(1);
  for (int i = 0; i < 120; ++i) {
    // The pointer moves on before every frame, so the drag never pauses.
    Input::of(w()).pointerMove(0, {100.0f + 400.0f * static_cast<float>(i + 1), 500});
    frames(1);
  }
  EXPECT_NEAR(orbit->step(), 10.0f, 0.05f) << "the axis is clamped to 2, times the speed of 5";
  orbit->IsCameraStop = true;
  const Vec3 pose = camera->transform().position();
  const float fov = camera->fieldOfView;
  frames(30);
  // Compared exactly: a stopped camera must not move at all, even with the pointer still down.
  EXPECT_EQ(camera->transform().position(), pose);
  EXPECT_EQ(camera->fieldOfView, fov);
}

}  // namespace
}  // namespace hf::test
