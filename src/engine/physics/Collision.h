#pragma once
// What the physics world reports: world-space bounds, contacts and ray hits.
#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace hf {

class Collider;
class GameObject;
class RigidBody;

// A solid contact that began in the last physics step, as seen from one side of it.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  RigidBody* rigidbody = nullptr;  // the other collider's body, null for a static collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Vec3 point{0, 0, 0};             // a contact point in world space
  Vec3 normal{0, 0, 0};            // from the other collider towards this one
  Vec3 relativeVelocity{0, 0, 0};  // m/s, the other side's velocity minus this side's
};

// The nearest (or one) collider along a ray.
struct RaycastHit {
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;  // metres from the origin
  GameObject& gameObject() const;
};

}  // namespace hf
