#include "engine/physics/ConfigurableJoint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace hf {

namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

ConfigurableJoint::~ConfigurableJoint() = default;

void ConfigurableJoint::setConnectedBody(RigidBody* body) {
  connected_ = body;
  changed();
}

void ConfigurableJoint::setAnchor(const Vec3& local) {
  if (!finite(local)) return;
  anchor_ = local;
  changed();
}

Vec3 ConfigurableJoint::connectedAnchor() const { return connectedAnchor_; }

void ConfigurableJoint::setConnectedAnchor(const Vec3& local) {
  if (!finite(local)) return;
  connectedAnchor_ = local;
  // Only a hand-set anchor moves the joint; an automatic one is recomputed when the joint is made.
  if (!autoConfigure_) changed();
}

void ConfigurableJoint::setAutoConfigureConnectedAnchor(bool on) {
  if (autoConfigure_ == on) return;
  autoConfigure_ = on;
  // Switching it off keeps the anchor computed last; switching it on recomputes it now.
  if (on) changed();
}

void ConfigurableJoint::setLinearMotion(Motion x, Motion y, Motion z) {
  linear_[0] = x;
  linear_[1] = y;
  linear_[2] = z;
  changed();
}

void ConfigurableJoint::setAngularMotion(Motion x, Motion y, Motion z) {
  angular_[0] = x;
  angular_[1] = y;
  angular_[2] = z;
  changed();
}

void ConfigurableJoint::setLinearLimit(float metres) {
  if (!std::isfinite(metres)) return;
  linearLimit_ = std::fabs(metres);
  changed();
}

void ConfigurableJoint::setAngularXLimits(float low, float high) {
  if (!std::isfinite(low) || !std::isfinite(high)) return;
  // Bullet turns about Y, then X, then Z: the middle axis must stay short of a right angle.
  angularLow_[0] = std::clamp(std::min(low, high), -85.0f, 85.0f);
  angularHigh_[0] = std::clamp(std::max(low, high), -85.0f, 85.0f);
  changed();
}

void ConfigurableJoint::setAngularYLimit(float degrees) {
  if (!std::isfinite(degrees)) return;
  const float d = std::min(std::fabs(degrees), 180.0f);
  angularLow_[1] = -d;
  angularHigh_[1] = d;
  changed();
}

void ConfigurableJoint::setAngularZLimit(float degrees) {
  if (!std::isfinite(degrees)) return;
  const float d = std::min(std::fabs(degrees), 180.0f);
  angularLow_[2] = -d;
  angularHigh_[2] = d;
  changed();
}

Vec3 ConfigurableJoint::worldAnchor() const { return gameObject().transform().transformPoint(anchor_); }

Vec3 ConfigurableJoint::worldConnectedAnchor() const {
  if (RigidBody* b = connected_.get()) return b->gameObject().transform().transformPoint(connectedAnchor_);
  return connectedAnchor_;
}

}  // namespace hf
