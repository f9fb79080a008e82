/*
 * Each frame eases the orbit step towards a target, set by the drag while a press is held and by a
 * slow drift otherwise, then swings the object round the vehicle root and turns it to face it.
 */
#include "frontend/CameraRotation.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Input.h"

#include <algorithm>

namespace {
constexpr float kHeldFov = 50, kIdleFov = 60;  // degrees
// The idle drift, as a share of the speed factor (degrees per frame).
constexpr float kIdleShare = 0.01f;

float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

void CameraRotation::onUpdate() {
  if (IsCameraStop) return;
  const float dt = world().time().deltaTime;
  hf::Input& input = hf::Input::of(world());
  hf::Camera* main = hf::Camera::main();
  float fovTarget;
  if (input.primaryHeld()) {
    const float target = std::clamp(input.axis("Mouse X"), -2.0f, 2.0f) * cameraRotateSpeed;
    // At a dt of 0.02 the step closes a tenth of the gap: from 0 towards 10 it goes to 1, then
    // 1.9.
    x = lerp(x, target, dt * 5);
    if (main) main->fieldOfView = std::clamp(main->fieldOfView, kHeldFov, kIdleFov);
    fovTarget = kHeldFov;
  } else {
    x = lerp(x, cameraRotateSpeed * kIdleShare, dt * 5);
    fovTarget = kIdleFov;
  }
  if (main) main->fieldOfView = lerp(main->fieldOfView, fovTarget, dt);
  if (!vehicleRoot) return;
  const hf::Vec3 centre = vehicleRoot->transform().position();
  transform().rotateAround(centre, hf::kUp, x);
  transform().lookAt(centre);
}
