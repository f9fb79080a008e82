#include "engine/vehicle/Walker.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Input.h"
#include "engine/vehicle/TouchJoystick.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>
#include <cmath>

namespace hf {

// The Bullet side of a walker while it is in the world.
struct Walker::Body : bullet::StepHook {
  Walker& owner;
  World& world;
  std::unique_ptr<btCapsuleShape> shape;
  std::unique_ptr<btPairCachingGhostObject> ghost;
  std::unique_ptr<btKinematicCharacterController> controller;
  Vec3 written{0, 0, 0};  // the feet position last written to the transform
  // The collider the ghost stands for; reachable while it exists, also once it is being destroyed
  // (a Ref reads null then), so that the ghost is always unbound before it goes.
  std::weak_ptr<Component> boundTo;
  Vec3 velocity{0, 0, 0};  // wanted, metres per second

  Body(Walker& w, World& wo) : owner(w), world(wo) {}
  void beforeStep(float dt) override { owner.beforeStep(dt); }
  void afterStep(float) override { owner.afterStep(); }
};

Walker::Walker() = default;
Walker::~Walker() = default;

void Walker::onCreate() {
  GameObject& self = gameObject();
  GameObject* cam = self.findChild("Camera");
  if (!cam) cam = world().createObject("Camera", &self);
  cam->transform().localPosition = {0, eyeHeight, 0};
  if (!cam->getComponent<Camera>()) cam->addComponent<Camera>()->nearClipPlane = 0.1f;
  camera_ = cam;

  auto* cap = self.getComponent<CapsuleCollider>();
  if (!cap) cap = self.addComponent<CapsuleCollider>();
  cap->setRadius(radius);
  cap->setHeight(height);
  cap->setCenter({0, height * 0.5f, 0});
  capsule_ = cap;
}

// The capsule goes into the world on the first physics step after the walker is switched on, once
// its collider (enabled after the walker) has been registered.
void Walker::onFixedUpdate() {
  if (!body_ && capsule_ && capsule_->isActiveAndEnabled()) enterWorld();
}

void Walker::enterWorld() {
  auto& dyn = bullet::dynamicsWorld(world());
  body_ = std::make_unique<Body>(*this, world());
  float r = std::max(0.05f, radius);
  float cyl = std::max(0.01f, height - 2 * r);
  body_->shape = std::make_unique<btCapsuleShape>(r, cyl);
  body_->ghost = std::make_unique<btPairCachingGhostObject>();
  body_->ghost->setCollisionShape(body_->shape.get());
  body_->ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  body_->controller = std::make_unique<btKinematicCharacterController>(body_->ghost.get(), body_->shape.get(),
                                                                       stepHeight, btVector3(0, 1, 0));
  // The controller turned the ghost while it was made; place it upright at the capsule's centre now.
  Vec3 feet = transform().position();
  btTransform t;
  t.setIdentity();
  t.setOrigin(bullet::toBt(feet + Vec3(0, height * 0.5f, 0)));
  body_->ghost->setWorldTransform(t);
  body_->controller->setMaxSlope(glm::radians(maxSlope));
  body_->controller->setGravity(btVector3(0, -19.6f, 0));
  body_->controller->setUseGhostSweepTest(false);
  dyn.addCollisionObject(body_->ghost.get(), bullet::kCharacter, bullet::kCharacterMask);
  dyn.addAction(body_->controller.get());
  body_->written = feet;
  bullet::bindCharacter(*capsule_, body_->ghost.get());
  body_->boundTo = capsule_->weak_from_this();
  bullet::addStepHook(world(), body_.get());
}

void Walker::onDisable() {
  if (!body_) return;
  auto& dyn = bullet::dynamicsWorld(world());
  bullet::removeStepHook(world(), body_.get());
  if (auto c = body_->boundTo.lock()) bullet::unbindCharacter(static_cast<Collider&>(*c));
  dyn.removeAction(body_->controller.get());
  dyn.removeCollisionObject(body_->ghost.get());
  body_.reset();
}

bool Walker::onGround() const { return body_ && body_->controller->onGround(); }

void Walker::look(float yawDegrees, float pitchDegrees) {
  if (yawDegrees != 0) transform().rotate({0, yawDegrees, 0}, true);
  pitch_ = std::clamp(pitch_ + pitchDegrees, -pitchLimit, pitchLimit);
  // Positive pitch looks up: a turn about the camera's right axis by minus the angle.
  if (GameObject* cam = camera_.get()) cam->transform().setLocalEulerAngles({-pitch_, 0, 0});
}

void Walker::readInput() {
  Input& in = Input::of(world());
  Vec2 mv{in.axis("Horizontal"), in.axis("Vertical")};
  if (TouchJoystick* js = joystick.get(); js && js->held()) mv = js->value();
  if (glm::length(mv) > 1) mv = glm::normalize(mv);
  move_ = mv;

  Vec2 turn{0, 0};
  // Screen +y is down: dragging up looks up.
  if (DragArea* area = lookArea.get()) turn = Vec2(1, -1) * area->frameDelta() * lookDegreesPerPixel;
  else if (in.primaryHeld()) turn = Vec2(in.axis("Mouse X"), in.axis("Mouse Y")) * mouseDegrees;
  // The gamepad's right stick turns at a rate: pushed up looks up.
  const Vec2 pad{in.axis("Gamepad Look X"), -in.axis("Gamepad Look Y")};
  if (pad != Vec2(0)) turn += pad * padDegreesPerSecond * world().time().deltaTime;
  look(turn.x, turn.y);
}

void Walker::onUpdate() {
  readInput();
  if (!body_) return;
  // Walk along the ground in the direction the walker faces.
  Vec3 fwd = transform().forward();
  fwd.y = 0;
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : kForward;
  Vec3 right{fwd.z, 0, -fwd.x};
  body_->velocity = (right * move_.x + fwd * move_.y) * walkSpeed;
}

void Walker::beforeStep(float dt) {
  // Code that moved the walker (a level's start marker) puts the capsule there.
  Vec3 feet = transform().position();
  if (glm::length(feet - body_->written) > 1e-4f) {
    body_->controller->warp(bullet::toBt(feet + Vec3(0, height * 0.5f, 0)));
    body_->controller->reset(&bullet::dynamicsWorld(world()));
    body_->written = feet;
  }
  body_->controller->setWalkDirection(bullet::toBt(body_->velocity * dt));
}

void Walker::afterStep() {
  Vec3 centre = bullet::fromBt(body_->ghost->getWorldTransform().getOrigin());
  Vec3 feet = centre - Vec3(0, height * 0.5f, 0);
  transform().setPosition(feet);
  body_->written = transform().position();
}

}  // namespace hf
