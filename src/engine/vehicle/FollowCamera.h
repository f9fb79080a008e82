#pragma once
// A third-person camera that follows a target from behind and above, easing towards its place and
// its aim. Distance and height are read and written by the game (a towing view sits farther back).
// The far clip and field of view are those of the Camera on the same object, when there is one.
//
// It never ends inside geometry: when a solid collider (a towed load included, but not the
// target's own) lies between the target and the camera, the camera first looks for a clear view
// a little higher or farther back, and else comes in front of the obstacle at once; it eases back
// out when the way is clear again. A towed load that hides the target is looked over: the
// camera's place rises as far as it takes.
// While the target tows a load (a body jointed to the target's body, hitched below it), the whole
// rig stays in frame: the camera swings round towards the line from the load to the target, so a
// load swinging wide in a tight turn stays in view, and it backs off and rises as far as the rig
// needs to fit the view.
// Told to look back (a vehicle backing up to something), it stands above the target's nose and looks
// over it at the ground it is heading for.
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace hf {

class Collider;
class ConfigurableJoint;
class RigidBody;

class FollowCamera : public Component {
 public:
  Ref<GameObject> target;
  float distance = 8;       // metres behind the target's pivot, along its heading
  float height = 3;         // metres above the target's pivot
  float lookHeight = 1;     // the aim point's height above the pivot, metres
  float followRate = 4;     // 1/s: the share of the way to its place covered per second, roughly
  float lookRate = 8;       // 1/s, likewise for its aim
  bool avoidObstacles = true;
  float obstacleMargin = 0.4f;  // metres kept in front of an obstacle
  float clearRate = 2;          // 1/s: how quickly it eases back out once the way is clear
  float rigSwing = 1.5f;        // how far it swings towards the load's line: 0 none, 1 halfway, more further
  bool lookBack = false;        // towing nothing: from above its nose, looking back over it at what lies behind

  float farClip() const;
  void setFarClip(float metres);
  float fieldOfView() const;
  void setFieldOfView(float degrees);

  // Where the camera is heading to now (behind and above the target, or the rig), world space.
  Vec3 desiredPosition() const;
  // Jumps to its place and aim at once (after a cut or a teleport).
  void snap();
  // The world bounds of the load being towed now; none when the target tows nothing.
  std::optional<Bounds> towedLoadBounds() const;
  // Whether the way from the target's aim point to `position` is clear of solid colliders other
  // than the target's own; `hitDistance` gets how far from the aim point the first obstacle is,
  // `hitBody` the body that obstacle is part of (null when static).
  bool clearView(const Vec3& position, float* hitDistance = nullptr, RigidBody** hitBody = nullptr) const;

  void onStart() override;
  void onLateUpdate() override;

 private:
  // What the camera reads off the target's hierarchy once a frame: its body, the load it tows and
  // the bounds of the load's solid colliders and of the whole rig's (the target's, load included).
  struct Rig {
    RigidBody* body = nullptr;
    GameObject* load = nullptr;
    std::optional<Bounds> loadBounds, ownBounds;
  };
  Rig rig() const;
  Vec3 aimPoint() const;
  Vec3 desiredPosition(const Rig& rig) const;
  bool clearView(const Vec3& position, RigidBody* own, float* hitDistance, RigidBody** hitBody) const;
  // The rig's heading (flat) and whether the candidate place frames the whole rig.
  Vec3 heading(const std::optional<Bounds>& load) const;
  bool frames(const Vec3& place, const Vec3& aim, const Bounds& rig) const;
  Vec3 lookTarget(const std::optional<Bounds>& load) const;
  // Places the camera at `free` (its eased place), brought in front of any obstacle.
  void place(const Vec3& free, RigidBody* own, float dt, bool cut);
  RigidBody* targetBody() const;

  // The target's colliders and joints, depth first, as of the world's structureVersion partsAt_.
  mutable std::vector<Collider*> colliders_;
  mutable std::vector<ConfigurableJoint*> joints_;
  mutable const GameObject* partsOf_ = nullptr;
  mutable std::uint64_t partsAt_ = 0;
  float farClip_ = 1000;
  float fieldOfView_ = 60;
  Vec3 free_{0};        // the eased place before obstacles are taken into account
  float lift_ = 0;      // metres it is raised above its eased place to see over a load
  float pulledIn_ = -1; // metres from the aim point the camera is held at; < 0 when not held
  bool started_ = false;
};

}  // namespace hf
