#pragma once
// The physics service of a world: steps Bullet at the fixed step, keeps bodies and colliders in
// step with their objects, and raises trigger and collision notifications.
//
// Each physics step, after the components' onFixedUpdate:
//   1. moved transforms reach the simulation (static and kinematic colliders follow their objects;
//      a dynamic body whose transform was moved by code is teleported there)
//   2. one simulation step of the fixed step length
//   3. dynamic bodies write their world pose to their objects, parents before children
//   4. notifications: for every pair of overlapping colliders of which one is a trigger and one
//      is on a body (or is a walker), onTriggerEnter on the first step, onTriggerStay on each later
//      step, onTriggerExit on the step they part; onCollisionEnter when two solid colliders (one on
//      a dynamic body) begin to touch. Each goes to the enabled components of the collider's
//      object and, when it differs, of its body's object, with the other collider.
// A collider that is disabled, deactivated or destroyed ends its overlaps at once with exits.
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"

#include <memory>
#include <optional>
#include <vector>

namespace hf {

class Collider;
class RigidBody;

// What a ray passes through as if it were not there.
struct RayIgnore {
  const RigidBody* body = nullptr;     // every collider of this body (its own parts and volumes)
  const GameObject* object = nullptr;  // the colliders on this object
};

class PhysicsWorld : public Subsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The service of `world`, created on first use.
  static PhysicsWorld& of(World& world);

  Vec3 gravity() const;
  void setGravity(const Vec3& g);

  // Nearest hit along the ray within maxDistance metres; a collider that holds the origin is not
  // hit (a probe inside a volume sees past it). Triggers are hit unless hitTriggers is false.
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    bool hitTriggers = true);
  // Nearest hit past what `ignore` names (a camera's view past its target's own parts).
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance, bool hitTriggers,
                                    const RayIgnore& ignore);
  // Every hit, nearest first.
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     bool hitTriggers = true);

  // Colliders (solid and trigger) whose shapes overlap the collider's shape now.
  std::vector<Collider*> overlapping(Collider& collider);

  // Physics steps run so far.
  std::int64_t stepCount() const { return steps_; }

  void onFixedStep(World& world, float dt) override;
  // Interpolated bodies take their in-between pose for drawing, and give it back at the frame's end.
  void onLateFrame(World& world) override;
  void onFrameEnd(World& world) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class RigidBody;
  friend class Collider;
  std::unique_ptr<Impl> impl_;
  std::int64_t steps_ = 0;
};

// Shorthands for the world that game code runs in.
std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                  bool hitTriggers = true);

}  // namespace hf
