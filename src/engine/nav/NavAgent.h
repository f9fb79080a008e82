#pragma once
// Moves its object over the ground to a destination, around enabled NavObstacles.
//
// setDestination() asks for a path; it is planned on the agent's next frame (pathPending() is true
// until then). The agent speeds up to `speed`, turns to face where it goes and, with automatic braking,
// slows down to stop at the destination; without it, it arrives at full speed (a patrol going on to its
// next point). Paths are planned again every `replanSeconds` so that moving obstacles are walked around.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace hf {

class NavAgent : public Component {
 public:
  float speed = 3.5f;            // world units per second
  float acceleration = 8;        // world units per second squared
  float angularSpeed = 240;      // degrees per second
  float radius = 0.5f;           // world units kept between the agent's centre and obstacles
  float stoppingDistance = 0;    // world units short of the destination where it stops
  bool autoBraking = true;
  bool updateRotation = true;
  float baseOffset = 0;          // height of the object's pivot above the ground, world units
  float replanSeconds = 0.5f;    // game seconds between plans while moving

  float climb = 0.5f;            // highest step up onto the ground ahead, world units
  float drop = 4;                // deepest step down, world units

  // Ground height below a point (x, z), or nothing where there is no ground. Unset: a ray cast down
  // against the solid colliders of the physics world (the agent's own are skipped); without a
  // physics world, or with no ground there, the agent keeps its height.
  std::function<std::optional<float>(const Vec3&)> groundHeight;

  // False when the agent is not active or the point is not finite (nothing is asked).
  bool setDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  void resetPath();
  // Places the agent at once, dropping its path.
  void warp(const Vec3& position);

  bool pathPending() const { return pending_; }
  bool hasPath() const { return !corners_.empty(); }
  // False when the destination could not be reached and the path ends as near as it gets.
  bool pathComplete() const { return complete_; }
  // Along the path, world units; infinity before any path was planned.
  float remainingDistance() const { return remaining_; }
  const Vec3& velocity() const { return velocity_; }
  // Corners still ahead, the last one being the destination (or the nearest reachable point).
  const std::vector<Vec3>& corners() const { return corners_; }

  bool isStopped = false;  // true holds the agent where it is, keeping its path

  void onUpdate() override;

 private:
  void plan();
  void move(float dt);
  float pathLength() const;
  std::optional<float> groundBelow(const Vec3& p) const;

  Vec3 destination_{0, 0, 0};
  std::vector<Vec3> corners_;
  bool pending_ = false;
  bool complete_ = true;
  float remaining_ = std::numeric_limits<float>::infinity();
  float sinceplan_ = 0;
  float currentSpeed_ = 0;
  Vec3 velocity_{0, 0, 0};
};

}  // namespace hf
