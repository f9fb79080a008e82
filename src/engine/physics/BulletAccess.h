#pragma once
// Inside the platform only (the vehicle package, the walker): the Bullet objects behind the
// physics world. Game code never includes this header; Bullet types stay in src/engine.
#include "engine/core/World.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace hf {
class Collider;
class RigidBody;
}  // namespace hf

namespace hf::bullet {

// Collision filter groups. Every object's mask includes kQuery so that rays and overlap tests see it.
enum Group : int {
  kDynamic = 1,     // non-kinematic bodies
  kStatic = 2,      // static colliders and kinematic bodies
  kTrigger = 4,     // trigger volumes (pair with nothing in the simulation)
  kCharacter = 8,   // walkers' ghost objects
  kQuery = 16,      // rays and overlap tests
};
// What a walker's ghost object should use: it meets static and dynamic colliders, not triggers.
inline constexpr int kCharacterMask = kStatic | kDynamic | kQuery;

btDiscreteDynamicsWorld& dynamicsWorld(World& world);

// The Bullet body of a RigidBody that takes part in the simulation (its shape built), else null.
// The pointer stays the same while the RigidBody stays enabled and active.
btRigidBody* body(RigidBody& rb);
hf::RigidBody* owner(const btCollisionObject* object);

// Runs right before each simulation step, after moved transforms reached the simulation
// (vehicles apply their wheel forces here, walkers move their ghosts).
class StepHook {
 public:
  virtual ~StepHook() = default;
  virtual void beforeStep(float dt) = 0;
  // After the step, once bodies have written their poses.
  virtual void afterStep(float /*dt*/) {}
};
void addStepHook(World& world, StepHook* hook);
void removeStepHook(World& world, StepHook* hook);

// Makes `object` (a walker's ghost, added to the dynamics world by its owner with group
// kCharacter and mask kCharacterMask) stand for `collider`: it enters and leaves triggers as that
// collider, and rays hit it as that collider. The physics world never moves or deletes it.
// Unbind before deleting the object.
void bindCharacter(Collider& collider, btCollisionObject* object);
void unbindCharacter(Collider& collider);

// Wheel rays: the nearest solid hit, skipping triggers, walkers and one body (the vehicle itself).
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btDynamicsWorld& world, const btCollisionObject* self) : world_(world), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btDynamicsWorld& world_;
  const btCollisionObject* self_;
};

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace hf::bullet
