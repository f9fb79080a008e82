#pragma once
// What the physics world reports: world-space bounds, contacts and ray hits.
#include "engine/core/Math.h"

namespace hf {

class Collider;
class GameObject;
class RigidBody;

// An axis-aligned box in world space, in metres.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half the size on each axis

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  static Bounds fromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  // Closed box: a point on a face is inside.
  bool contains(const Vec3& p) const;
  bool intersects(const Bounds& o) const;
  void encapsulate(const Vec3& p);
};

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
