#pragma once
// A simulated body. Every collider on its object or below it (down to the next body) is part of it.
// A non-kinematic body's world pose comes from the simulation whatever its parent object: a body
// made a child of another object keeps being simulated, and its transform is written each step.
// A kinematic body stays where its transform puts it and ignores forces and contacts.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace hf {

class RigidBody : public Component {
 public:
  // Movement constraints per world axis; bits may be combined.
  enum Constraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
  };
  enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

  RigidBody() = default;
  ~RigidBody() override;

  // kg; a mass of 0 or less, or NaN, is refused (one log line) and the mass stays.
  float mass() const { return mass_; }
  void setMass(float kg);
  bool isKinematic() const { return kinematic_; }
  // Switching to kinematic also stops the body where it stands.
  void setKinematic(bool on);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  // Linear and angular damping per second.
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  unsigned constraints() const { return constraints_; }
  void setConstraints(unsigned c);
  // Centre of mass in the object's local space, metres.
  Vec3 centerOfMass() const { return centerOfMass_; }
  void setCenterOfMass(const Vec3& local);
  // Drawn between its last two simulated poses while frames outpace the physics steps (a smooth
  // picture at 60 frames a second over 50 steps): its transform holds the in-between pose only
  // while the frame is drawn, and the simulated one again at the end of the frame.
  bool interpolate() const { return interpolate_; }
  void setInterpolate(bool on) { interpolate_ = on; }
  // Sweeps fast movement against thin colliders (on by default).
  bool continuousCollision() const { return ccd_; }
  void setContinuousCollision(bool on);
  // Held by static friction where it came to rest on a surface, for loose loads riding on a moving
  // vehicle: while the grip holds, each contact keeps its place instead of letting the body creep
  // a little every step (a crate on a climbing trailer's deck slipped back some 1.5 cm a second).
  // Past its friction it slides as any body. Off by default.
  bool anchoredFriction() const { return anchoredFriction_; }
  void setAnchoredFriction(bool on);

  // World space, m/s and degrees/s.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& degreesPerSecond);
  Vec3 worldCenterOfMass() const;
  // Velocity of a world point carried by the body, m/s.
  Vec3 pointVelocity(const Vec3& worldPoint) const;

  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  bool isSleeping() const;
  void wakeUp();

  // Moves the body at once (and its transform), keeping its velocity.
  void teleport(const Vec3& position, const Quat& rotation);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  bool ccd_ = true;
  bool interpolate_ = false;
  bool anchoredFriction_ = false;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  unsigned constraints_ = None;
  Vec3 centerOfMass_{0, 0, 0};
  void* rec_ = nullptr;  // the physics world's record while registered
};

}  // namespace hf
