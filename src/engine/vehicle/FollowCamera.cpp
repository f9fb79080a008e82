#include "engine/vehicle/FollowCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hf {
namespace {

Vec3 flat(Vec3 v) {
  v.y = 0;
  return glm::dot(v, v) < 1e-8f ? Vec3(0) : glm::normalize(v);
}

void include(std::optional<Bounds>& b, const Bounds& more) {
  if (!b) {
    b = more;
  } else {
    b->include(more.min);
    b->include(more.max);
  }
}

// The colliders and joints of `o` and below it, depth first, as getComponentsInChildren finds them.
void collectParts(GameObject& o, std::vector<Collider*>& colliders, std::vector<ConfigurableJoint*>& joints) {
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components()) {
    if (c->destroyed()) continue;
    if (auto* col = dynamic_cast<Collider*>(c.get()))
      colliders.push_back(col);
    else if (auto* j = dynamic_cast<ConfigurableJoint*>(c.get()))
      joints.push_back(j);
  }
  for (GameObject* ch : o.children()) collectParts(*ch, colliders, joints);
}

bool within(const GameObject* o, const GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

}  // namespace

float FollowCamera::farClip() const {
  if (auto* c = gameObject().getComponent<Camera>()) return c->farClipPlane;
  return farClip_;
}

void FollowCamera::setFarClip(float metres) {
  if (!std::isfinite(metres) || metres <= 0) return;
  farClip_ = metres;
  if (auto* c = gameObject().getComponent<Camera>()) c->farClipPlane = metres;
}

float FollowCamera::fieldOfView() const {
  if (auto* c = gameObject().getComponent<Camera>()) return c->fieldOfView;
  return fieldOfView_;
}

void FollowCamera::setFieldOfView(float degrees) {
  if (!std::isfinite(degrees) || degrees <= 0 || degrees >= 180) return;
  fieldOfView_ = degrees;
  if (auto* c = gameObject().getComponent<Camera>()) c->fieldOfView = degrees;
}

RigidBody* FollowCamera::targetBody() const {
  GameObject* t = target.get();
  return t ? t->getComponent<RigidBody>() : nullptr;
}

FollowCamera::Rig FollowCamera::rig() const {
  Rig r;
  GameObject* t = target.get();
  if (!t) return r;
  r.body = targetBody();
  if (!r.body) return r;
  // One walk down the target's hierarchy gives both what tows and what is towed; it is walked
  // again only once something in the world was made, switched, moved to another parent or removed.
  if (partsOf_ != t || partsAt_ != world().structureVersion()) {
    colliders_.clear();
    joints_.clear();
    collectParts(*t, colliders_, joints_);
    partsOf_ = t;
    partsAt_ = world().structureVersion();
  }
  // A hitched load hangs below the target in the hierarchy, jointed to the target's body.
  for (ConfigurableJoint* j : joints_)
    if (j->connectedBody() == r.body && j->isConnected() && &j->gameObject() != t) {
      r.load = &j->gameObject();
      break;
    }
  if (!r.load) return r;
  for (Collider* c : colliders_) {
    if (c->isTrigger() || !c->isActiveAndEnabled()) continue;
    const Bounds cb = c->bounds();
    include(r.ownBounds, cb);
    if (within(&c->gameObject(), r.load)) include(r.loadBounds, cb);
  }
  return r;
}

std::optional<Bounds> FollowCamera::towedLoadBounds() const { return rig().loadBounds; }

Vec3 FollowCamera::aimPoint() const {
  GameObject* t = target.get();
  return t ? t->transform().position() + Vec3(0, lookHeight, 0) : transform().position();
}

Vec3 FollowCamera::heading(const std::optional<Bounds>& load) const {
  const Transform& t = target->transform();
  Vec3 h = flat(t.forward());
  if (h == Vec3(0)) h = kForward;
  if (load) {
    // Behind the load, along the line from it to the target, as much as rigSwing asks.
    const Vec3 line = flat(t.position() - load->center());
    if (line != Vec3(0)) h = flat(h + line * std::max(0.0f, rigSwing));
    if (h == Vec3(0)) h = flat(t.forward());
  }
  if (h == Vec3(0)) h = kForward;
  return lookBack && !load ? -h : h;
}

Vec3 FollowCamera::lookTarget(const std::optional<Bounds>& load) const {
  const Vec3 aim = aimPoint();
  // Looking back, at the ground the target is heading for, its own distance beyond it.
  if (!load && lookBack) return aim + heading(load) * distance;
  if (!load) return aim;
  // A third of the way back to the load, so the rig sits in the middle of the picture.
  return lerp(aim, Vec3(load->center().x, aim.y, load->center().z), 0.33f);
}

bool FollowCamera::frames(const Vec3& place, const Vec3& aim, const Bounds& rig) const {
  const Vec3 f = aim - place;
  if (glm::dot(f, f) < 1e-6f) return false;
  const Vec3 fwd = glm::normalize(f);
  const Vec3 right = flat(glm::cross(kUp, fwd));
  if (right == Vec3(0)) return false;
  const Vec3 up = glm::cross(fwd, right);
  const Screen& s = screen(world());
  const float aspect = s.height > 0 ? float(s.width) / float(s.height) : 16.0f / 9.0f;
  // A margin of a tenth of the picture all round.
  const float tanV = std::tan(glm::radians(fieldOfView()) * 0.5f) * 0.85f;
  const float tanH = tanV * aspect;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p((i & 1) ? rig.max.x : rig.min.x, (i & 2) ? rig.max.y : rig.min.y, (i & 4) ? rig.max.z : rig.min.z);
    const Vec3 q = p - place;
    const float z = glm::dot(q, fwd);
    if (z < 0.5f) return false;
    if (std::fabs(glm::dot(q, right)) > tanH * z || std::fabs(glm::dot(q, up)) > tanV * z) return false;
  }
  return true;
}

bool FollowCamera::clearView(const Vec3& position, float* hitDistance, RigidBody** hitBody) const {
  return clearView(position, targetBody(), hitDistance, hitBody);
}

bool FollowCamera::clearView(const Vec3& position, RigidBody* own, float* hitDistance, RigidBody** hitBody) const {
  PhysicsWorld* physics = world().get<PhysicsWorld>();
  const Vec3 from = aimPoint();
  const Vec3 d = position - from;
  const float len = glm::length(d);
  if (!physics || !avoidObstacles || len < 1e-3f) return true;
  // The target's own colliders (static ones on it too) are what the camera looks at.
  const RayIgnore ownParts{own, own ? nullptr : target.get()};
  const std::optional<RaycastHit> h = physics->raycast(from, d / len, len, false, ownParts);
  if (!h || !h->collider) return true;
  if (hitDistance) *hitDistance = h->distance;
  if (hitBody) *hitBody = h->collider->attachedRigidbody();
  return false;
}

Vec3 FollowCamera::desiredPosition() const { return desiredPosition(rig()); }

Vec3 FollowCamera::desiredPosition(const Rig& r) const {
  GameObject* t = target.get();
  if (!t) return transform().position();
  const std::optional<Bounds>& load = r.load ? r.loadBounds : std::nullopt;
  const Vec3 h = heading(load);
  const Vec3 pivot = t->transform().position();
  auto at = [&](float scale) { return pivot - h * (distance * scale) + Vec3(0, height * scale, 0); };
  // Looking back: nearer and higher, so that the way beyond the target shows over its roof.
  if (!load && lookBack) return pivot - h * (distance * 0.5f) + Vec3(0, height * 1.6f, 0);
  if (!load) return at(1);
  // The rig: the load and the target together.
  Bounds rig = *load;
  if (r.ownBounds) {
    rig.include(r.ownBounds->min);
    rig.include(r.ownBounds->max);
  }
  const Vec3 aim = lookTarget(load);
  // From the game's distance and height outwards, the nearest place that frames the whole rig,
  // preferring one that also sees the target (a view over a high load is found by lifting, when
  // the camera is placed).
  static constexpr std::array<float, 5> kScales{1.0f, 1.2f, 1.45f, 1.75f, 2.1f};
  RigidBody* loadBody = r.load->getComponent<RigidBody>();
  std::optional<Vec3> framed;
  bool loadHidesFramed = false;
  int tried = 0;
  for (float scale : kScales) {
    const Vec3 p = at(scale);
    if (!frames(p, aim, rig)) continue;
    RigidBody* blocker = nullptr;
    if (!avoidObstacles || clearView(p, r.body, nullptr, &blocker)) return p;
    if (!framed) {
      framed = p;
      loadHidesFramed = blocker && blocker == loadBody;
    }
    // A wall behind the rig hides it from farther back too: two tries are enough.
    if (++tried == 2) break;
  }
  // A load taller than the target right behind it (a bus behind a tractor) hides the target from
  // every place behind the rig once it swings into the line in a bend; a camera that came in front
  // of it would stand between the two, its view filled by the load's front. It rises over the
  // load instead, and eases there like any change of place.
  static constexpr std::array<float, 4> kOverLoad{3.0f, 6.0f, 10.0f, 15.0f};
  if (framed && loadHidesFramed)
    for (float lift : kOverLoad)
      if (const Vec3 over = *framed + Vec3(0, lift, 0); clearView(over, r.body, nullptr, nullptr)) return over;
  return framed ? *framed : at(kScales.back());
}

void FollowCamera::place(const Vec3& free, RigidBody* own, float dt, bool cut) {
  free_ = free;
  const float ease = cut ? 1.0f : 1.0f - std::exp(-clearRate * dt);
  // Over what hides the target (a load stacked high behind it, a fence) when a little height
  // clears it: up at once, down again gently. The lowest of a few heights that clears the view is
  // taken, and none is tried when even the highest does not clear it (a wall, which it cannot look
  // over), so that a wall costs two rays and not all of them.
  static constexpr float kHighest = 5.0f;
  static constexpr std::array<float, 2> kBetween{1.5f, 3.0f};
  float needed = -1, groundHit = -1;
  if (clearView(free, own, &groundHit, nullptr)) {
    needed = 0;
  } else if (clearView(free + Vec3(0, kHighest, 0), own, nullptr, nullptr)) {
    needed = kHighest;
    for (float lift : kBetween)
      if (clearView(free + Vec3(0, lift, 0), own, nullptr, nullptr)) {
        needed = lift;
        break;
      }
  }
  if (needed >= 0) {
    lift_ = cut || needed > lift_ ? needed : lift_ + (needed - lift_) * ease;
    if (lift_ > needed && !clearView(free + Vec3(0, lift_, 0), own, nullptr, nullptr)) lift_ = needed;
  } else {
    lift_ += (0.0f - lift_) * ease;
  }
  const Vec3 spot = free + Vec3(0, lift_, 0);
  const Vec3 from = aimPoint();
  const Vec3 d = spot - from;
  const float len = glm::length(d);
  float hit = len;
  bool clear = len < 1e-3f || (needed >= 0 && lift_ == needed);
  if (!clear && lift_ == 0 && groundHit >= 0) {
    hit = groundHit;  // the first ray already found it
  } else if (!clear) {
    clear = clearView(spot, own, &hit, nullptr);
  }
  const float allowed = clear ? len : std::max(0.0f, hit - obstacleMargin);
  // In front of an obstacle at once (never inside it), out again gently.
  if (cut || pulledIn_ < 0 || allowed < pulledIn_) {
    pulledIn_ = allowed;
  } else {
    pulledIn_ += (allowed - pulledIn_) * ease;
  }
  if (pulledIn_ >= len - 1e-3f) {
    pulledIn_ = -1;
    transform().setPosition(spot);
    return;
  }
  transform().setPosition(from + d / len * pulledIn_);
}

void FollowCamera::snap() {
  GameObject* t = target.get();
  if (!t) return;
  const Rig r = rig();
  place(desiredPosition(r), r.body, 0, true);
  started_ = true;
  const Vec3 aim = lookTarget(r.load ? r.loadBounds : std::nullopt) - transform().position();
  if (glm::dot(aim, aim) > 1e-6f) transform().setRotation(lookRotation(aim));
}

void FollowCamera::onStart() { snap(); }

void FollowCamera::onLateUpdate() {
  GameObject* t = target.get();
  if (!t) return;
  const float dt = world().time().deltaTime;
  if (dt <= 0) return;
  if (!started_) free_ = transform().position();
  started_ = true;
  // Exponential easing: the same path whatever the frame rate.
  const float follow = 1.0f - std::exp(-followRate * dt);
  const float look = 1.0f - std::exp(-lookRate * dt);
  const Rig r = rig();
  place(lerp(free_, desiredPosition(r), follow), r.body, dt, false);
  const Vec3 aim = lookTarget(r.load ? r.loadBounds : std::nullopt) - transform().position();
  if (glm::dot(aim, aim) < 1e-6f) return;
  transform().setRotation(glm::slerp(transform().rotation(), lookRotation(aim), look));
}

}  // namespace hf
