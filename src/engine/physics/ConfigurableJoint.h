#pragma once
// A joint between this object's body and a connected body (or the world when none is set).
// Each of the three linear and three angular motions is locked, limited or free; the axes are the
// body's local X (right), Y (up) and Z (forward) at the anchor.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace hf {

class RigidBody;

class ConfigurableJoint : public Component {
 public:
  enum class Motion { Locked, Limited, Free };

  ~ConfigurableJoint() override;

  RigidBody* connectedBody() const { return connected_.get(); }
  void setConnectedBody(RigidBody* body);
  // Anchor in this object's local space, metres.
  Vec3 anchor() const { return anchor_; }
  void setAnchor(const Vec3& local);
  // Anchor in the connected body's local space (world space without one). With automatic
  // configuration on, it is computed when the joint is made so that the anchors meet where they are.
  Vec3 connectedAnchor() const;
  void setConnectedAnchor(const Vec3& local);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void setAutoConfigureConnectedAnchor(bool on);

  void setLinearMotion(Motion x, Motion y, Motion z);
  void setAngularMotion(Motion x, Motion y, Motion z);
  Motion xMotion() const { return linear_[0]; }
  Motion yMotion() const { return linear_[1]; }
  Motion zMotion() const { return linear_[2]; }
  Motion angularXMotion() const { return angular_[0]; }
  Motion angularYMotion() const { return angular_[1]; }
  Motion angularZMotion() const { return angular_[2]; }
  // Limited linear motions: distance from the anchor, metres.
  void setLinearLimit(float metres);
  float linearLimit() const { return linearLimit_; }
  // Limited angular motions, degrees: X (pitch) from low to high within 85 degrees either way,
  // Y (yaw) and Z (roll) symmetric, plus and minus.
  void setAngularXLimits(float lowDegrees, float highDegrees);
  void setAngularYLimit(float degrees);
  void setAngularZLimit(float degrees);

  // Whether the joint takes part in the simulation now (both bodies present).
  bool isConnected() const;
  // World position of this body's anchor and of the connected anchor, metres.
  Vec3 worldAnchor() const;
  Vec3 worldConnectedAnchor() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  void changed();
  Ref<RigidBody> connected_;
  Vec3 anchor_{0, 0, 0};
  Vec3 connectedAnchor_{0, 0, 0};
  bool autoConfigure_ = true;
  Motion linear_[3] = {Motion::Locked, Motion::Locked, Motion::Locked};
  Motion angular_[3] = {Motion::Free, Motion::Free, Motion::Free};
  float linearLimit_ = 0;
  float angularLow_[3] = {-45, -45, -45};
  float angularHigh_[3] = {45, 45, 45};
  void* rec_ = nullptr;
};

}  // namespace hf
