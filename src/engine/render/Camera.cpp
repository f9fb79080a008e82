/*
 * Picks the main camera and builds the matrices that carry a world point to the screen.
 * worldToScreenPoint chains both: view, projection, division by w, then the viewport rect.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace hf {

Camera* Camera::main() {
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : w->findObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  // Null when no camera is active.
  return first;
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  const Mat4 pose = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix(float aspect) const {
  // The limits keep the projection finite: near stays above zero, far beyond near, and the angle
  // below 180 degrees.
  const float nearZ = std::max(nearClipPlane, 0.001f);
  const float farZ = std::max(farClipPlane, nearZ + 0.01f);
  const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-4f), nearZ, farZ);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, float width, float height) const {
  const Vec4 view = viewMatrix() * Vec4(world, 1);
  const float vw = width * rect.z, vh = height * rect.w;
  const Vec4 clip = projectionMatrix(vw / std::max(vh, 1.0f)) * view;
  // A point in the camera's own plane has no projection, and dividing would give infinities.
  if (clip.w == 0) return Vec3(0, 0, view.z);
  const Vec3 ndc = Vec3(clip) / clip.w;
  const float x = width * rect.x + (ndc.x * 0.5f + 0.5f) * vw;
  const float yUp = height * rect.y + (ndc.y * 0.5f + 0.5f) * vh;
  // Flips y: at height 600 with a full rect, ndc.y 0.5 gives yUp 450, so y is 150.
  return Vec3(x, height - yUp, view.z);
}

}  // namespace hf
