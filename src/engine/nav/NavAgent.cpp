/*
 * Walks an object along a planned path. setDestination() only records a request; the next
 * onUpdate() has plan() turn it into corners_, and move() uses those up from the front in the same
 * frame, so an empty list means there is nothing to walk. Planning, distances and braking work in
 * the ground plane alone, while the height comes from a separate ground probe after each step. A
 * path still being walked is planned afresh from the current position at intervals.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavPlanner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {
Vec2 flat(const Vec3& v) { return {v.x, v.z}; }
}  // namespace

bool NavAgent::setDestination(const Vec3& target) {
  if (!isActiveAndEnabled() || !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
    return false;
  destination_ = target;
  // The old corners stay until plan() runs, so several calls before it cost one plan and the last
  // target wins.
  pending_ = true;
  return true;
}

void NavAgent::resetPath() {
  pending_ = false;
  corners_.clear();
  remaining_ = std::numeric_limits<float>::infinity();
}

void NavAgent::warp(const Vec3& position) {
  transform().setPosition(position);
  // This also withdraws a pending request, so a new destination must be set after the warp.
  resetPath();
  currentSpeed_ = 0;
  velocity_ = {0, 0, 0};
}

void NavAgent::plan() {
  std::vector<nav::Outline> blocking;
  for (NavObstacle* ob : world().findObjectsOfType<NavObstacle>()) {
    // An obstacle on the agent's own object would block the agent itself.
    if (!ob->enabled() || &ob->gameObject() == &gameObject()) continue;
    // Growing the outlines by the radius lets the planner treat the agent as a point.
    blocking.push_back(ob->footprint(radius));
  }
  Vec3 here = transform().position();
  nav::Plan p = nav::findPath(flat(here), flat(destination_), blocking);
  corners_.clear();
  for (const Vec2& c : p.corners) corners_.push_back({c.x, destination_.y, c.y});
  complete_ = p.complete;
  pending_ = false;
  sinceplan_ = 0;
  remaining_ = pathLength();
}

float NavAgent::pathLength() const {
  float len = 0;
  Vec2 at = flat(transform().position());
  for (const Vec3& c : corners_) {
    len += glm::distance(at, flat(c));
    at = flat(c);
  }
  return len;
}

std::optional<float> NavAgent::groundBelow(const Vec3& feet) const {
  auto* physics = world().get<PhysicsWorld>();
  if (!physics) return std::nullopt;
  Vec3 from = feet + Vec3(0, climb, 0);
  for (const RaycastHit& hit : physics->raycastAll(from, -kUp, climb + drop, false)) {
    // The agent's own colliders are not ground.
    bool own = false;
    // Climbing the parents also catches colliders on the agent's child objects.
    for (const Transform* t = &hit.collider->transform(); t; t = t->parent())
      if (&t->gameObject() == &gameObject()) own = true;
    if (!own) return hit.point.y;
  }
  return std::nullopt;
}

void NavAgent::move(float dt) {
  if (corners_.empty() || isStopped) {
    velocity_ = {0, 0, 0};
    currentSpeed_ = 0;
    return;
  }
  float remaining = pathLength();
  float stopAt = std::max(0.0f, stoppingDistance);

  // Braking: the speed from which it can still stop in what is left of the path.
  float target = speed;
  // Speed squared is twice acceleration times distance: with acceleration 8 and 0.25 units left
  // the limit is 2 units per second.
  if (autoBraking && acceleration > 0) target = std::min(target, std::sqrt(2 * acceleration * std::max(0.0f, remaining - stopAt)));
  if (currentSpeed_ < target) currentSpeed_ = std::min(target, currentSpeed_ + acceleration * dt);
  else currentSpeed_ = std::max(target, currentSpeed_ - acceleration * dt);
  if (autoBraking && remaining <= stopAt) currentSpeed_ = 0;

  // Walk the path, taking corners within this frame's step.
  Vec3 pos = transform().position();
  float step = std::min(currentSpeed_ * dt, std::max(0.0f, remaining - stopAt));
  Vec2 at = flat(pos);
  Vec2 heading{0, 0};
  while (step > 0 && !corners_.empty()) {
    Vec2 next = flat(corners_.front());
    Vec2 to = next - at;
    float d = glm::length(to);
    if (d > 1e-6f) heading = to / d;
    if (d <= step) {
      at = next;
      step -= d;
      // The last corner stays in the list, as the arrival check below needs exactly one.
      if (corners_.size() > 1) corners_.erase(corners_.begin());
      else break;
    } else {
      at += heading * step;
      step = 0;
    }
  }
  Vec3 moved{at.x, pos.y, at.y};
  if (auto h = groundHeight ? groundHeight(moved) : groundBelow(moved - Vec3(0, baseOffset, 0))) moved.y = *h + baseOffset;
  velocity_ = dt > 0 ? (moved - pos) / dt : Vec3(0);
  transform().setPosition(moved);

  if (updateRotation && glm::length(heading) > 0) {
    Quat want = lookRotation({heading.x, 0, heading.y});
    Quat have = transform().rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value; the cap keeps
    // rounding from pushing acos out of its domain.
    float cosHalf = std::min(1.0f, std::abs(glm::dot(have, want)));
    float angle = glm::degrees(2 * std::acos(cosHalf));
    float turn = angularSpeed * dt;
    // 240 degrees a second over 0.02 s allows 4.8, a tenth of a 48-degree turn.
    transform().setRotation(angle <= turn || angle < 1e-3f ? want : glm::slerp(have, want, turn / angle));
  }

  remaining_ = pathLength();
  // Arrived: the last corner is the destination; the path is done.
  if (corners_.size() == 1 && remaining_ <= std::max(stopAt, 1e-4f)) {
    // Without braking the speed survives, but only if a new destination arrives before the next
    // update, as move() zeroes it on an empty path.
    if (autoBraking) currentSpeed_ = 0;
    corners_.clear();
  }
}

void NavAgent::onUpdate() {
  float dt = world().time().deltaTime;
  if (pending_) plan();
  else if (!corners_.empty()) {
    sinceplan_ += dt;
    if (sinceplan_ >= replanSeconds) plan();
  }
  move(dt);
}

}  // namespace hf
