/*
 * Derives world poses from local ones and keeps the object tree consistent. Only local position,
 * rotation and scale are stored; world values are worked out on request by walking up the parents,
 * so moving a parent shows in its descendants at once, at a cost that grows with depth. The world
 * setters go the other way and convert into the parent's space. Changes of parent, active flag or
 * components end with a call to the world.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace hf {

// --- Transform

Transform* Transform::parent() const {
  return owner_.parent() ? &owner_.parent()->transform() : nullptr;
}

// A point is scaled first, then rotated, then moved.
Mat4 Transform::localMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

Mat4 Transform::localToWorld() const {
  const Transform* p = parent();
  return p ? p->localToWorld() * localMatrix() : localMatrix();
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(p, 1.0f));
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition) : localPosition;
}

void Transform::setPosition(const Vec3& pos) {
  const Transform* p = parent();
  localPosition = p ? p->inverseTransformPoint(pos) : pos;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? glm::normalize(p->rotation() * localRotation) : localRotation;
}

void Transform::setRotation(const Quat& q) {
  const Transform* p = parent();
  // World = parent * local, so local = inverse(parent) * world. Normalizing keeps rounding errors
  // from building up over repeated turns.
  localRotation = p ? glm::normalize(glm::inverse(p->rotation()) * q) : glm::normalize(q);
}

void Transform::setPositionAndRotation(const Vec3& pos, const Quat& q) {
  setPosition(pos);
  setRotation(q);
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale : localScale;
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (glm::dot(d, d) < 1e-12f) return;
  setRotation(lookRotation(d, worldUp));
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat q = angleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::rotate(const Vec3& eulerDegrees, bool worldSpace) {
  const Quat q = quatFromEuler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (worldSpace)
    setRotation(q * rotation());
  else
    localRotation = glm::normalize(localRotation * q);
}

void Transform::translate(const Vec3& delta, bool worldSpace) {
  setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

// --- GameObject

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool on) {
  if (activeSelf_ == on || destroyed_) return;
  activeSelf_ = on;
  world_.refreshActive(*this);
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
  if (destroyed_ || newParent == parent_) return;
  if (newParent && newParent->destroyed_) return;
  // Walks up from the new parent. Meeting this object there would close a cycle, on which the
  // recursive pose and path functions would never end.
  for (GameObject* p = newParent; p; p = p->parent_) {
    if (p == this) {
      log("Cannot make '{}' a child of its own descendant '{}'", name_, newParent->name_);
      return;
    }
  }
  // Read before the links change, since all three depend on the current parent.
  const Vec3 worldPos = transform_.position();
  const Quat worldRot = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    transform_.setPosition(worldPos);
    transform_.setRotation(worldRot);
    // Divides the world scale by the parent's on each axis: 6 under a parent of 2 gives 3. Where
    // the parent's scale is 0 the world value is stored undivided.
    const Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1.0f);
    transform_.localScale = Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                 ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                 ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
  }
  world_.refreshActive(*this);
}

// For "Panel/Button" the first pass looks for Panel among the direct children, the second for
// Button below it. Among children of the same name the first one not destroyed is followed,
// without going back to try the others. An empty path gives this object.
GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const GameObject* next = nullptr;
    for (auto* ch : cur->children_)
      if (!ch->destroyed_ && ch->name_ == head) {
        next = ch;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void GameObject::attach(std::shared_ptr<Component> c) {
  // Set before the world hears of the component, whose transform() and world() go through this
  // pointer.
  c->object_ = this;
  components_.push_back(c);
  world_.onAttached(*c);
}

}  // namespace hf
