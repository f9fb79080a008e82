#include "engine/vehicle/FollowCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace hf {

float FollowCamera::farClip() const {
  if (auto* c = gameObject().getComponent<Camera>()) return c->farClipPlane;
  return farClip_;
}

void FollowCamera::setFarClip(float metres) {
  if (!std::isfinite(metres) || metres <= 0) return;
  farClip_ = metres;
  if (auto* c = gameObject().getComponent<Camera>()) c->farClipPlane = metres;
}

float FollowCamera::fieldOfView() const {
  if (auto* c = gameObject().getComponent<Camera>()) return c->fieldOfView;
  return fieldOfView_;
}

void FollowCamera::setFieldOfView(float degrees) {
  if (!std::isfinite(degrees) || degrees <= 0 || degrees >= 180) return;
  fieldOfView_ = degrees;
  if (auto* c = gameObject().getComponent<Camera>()) c->fieldOfView = degrees;
}

Vec3 FollowCamera::desiredPosition() const {
  GameObject* t = target.get();
  if (!t) return transform().position();
  Vec3 heading = t->transform().forward();
  heading.y = 0;
  if (glm::dot(heading, heading) < 1e-6f) heading = kForward;
  heading = glm::normalize(heading);
  return t->transform().position() - heading * distance + Vec3(0, height, 0);
}

void FollowCamera::snap() {
  GameObject* t = target.get();
  if (!t) return;
  transform().setPosition(desiredPosition());
  transform().lookAt(t->transform().position() + Vec3(0, lookHeight, 0));
}

void FollowCamera::onStart() { snap(); }

void FollowCamera::onLateUpdate() {
  GameObject* t = target.get();
  if (!t) return;
  const float dt = world().time().deltaTime;
  if (dt <= 0) return;
  // Exponential easing: the same path whatever the frame rate.
  const float follow = 1.0f - std::exp(-followRate * dt);
  const float look = 1.0f - std::exp(-lookRate * dt);
  transform().setPosition(lerp(transform().position(), desiredPosition(), follow));
  const Vec3 aim = t->transform().position() + Vec3(0, lookHeight, 0) - transform().position();
  if (glm::dot(aim, aim) < 1e-6f) return;
  transform().setRotation(glm::slerp(transform().rotation(), lookRotation(aim), look));
}

}  // namespace hf
