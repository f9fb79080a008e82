#pragma once
// A view into the scene. Every active camera draws, lowest depth first, into its viewport rect;
// the far clip plane is also where the fog becomes opaque.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace hf {

enum class CameraClear {
  Sky,         // the sky material of the render settings (or the background colour without one)
  SolidColor,  // the background colour
  Depth,       // keep the colours of the cameras drawn before, clear depth only
  Nothing,
};

class Camera : public Component {
 public:
  float fieldOfView = 60;      // vertical, degrees
  float nearClipPlane = 0.3f;  // metres
  float farClipPlane = 1000;   // metres
  float depth = 0;             // drawing order: lower first
  CameraClear clearFlags = CameraClear::Sky;
  Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1};
  Vec4 rect{0, 0, 1, 1};       // viewport x, y, width, height as fractions of the screen (y from the bottom)
  Vec3 ambientFloor{0};        // the least ambient light of this camera's picture (a map that reads at night)

  // The camera tagged "MainCamera" that is active and enabled, else the first active camera.
  static Camera* main();

  // World to camera space: +X right, +Y up, +Z along the view (scale of the object ignored).
  Mat4 viewMatrix() const;
  // Camera space to clip space for a viewport of `aspect` (width / height).
  Mat4 projectionMatrix(float aspect) const;
  // Screen pixels (x right, y down from the top-left) and the distance along the view, for a
  // screen of width x height; z < 0 means behind the camera.
  Vec3 worldToScreenPoint(const Vec3& world, float width, float height) const;
};

}  // namespace hf
