/*
 * Carries a rigid body on Bullet raycast wheels that are built on demand from a list of marker
 * objects. A step hook, registered on creation and removed on destruction, does the work: before a
 * physics step it drops, rebuilds or updates the wheels, and afterwards it poses the visuals. The
 * component and the hook share the wheel list and the rest positions, which run in the same order.
 * Bullet numbers just the active wheels, so indexOf translates between the two numberings.
 */
#include "engine/vehicle/TrailerWheels.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/RaycastWheels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hf {

struct TrailerWheels::Sim : bullet::StepHook {
  explicit Sim(TrailerWheels& o) : owner(o) {}
  TrailerWheels& owner;
  RaycastWheels wheels;
  std::vector<bool> live;    // which markers were active when built
  std::vector<int> indexOf;  // wheel -> Bullet wheel, -1 when off
  std::vector<float> castor;  // per wheel, radians (Bullet's steering angle)

  // castor is left alone, so castorAngle keeps reporting the last angle until the next build
  // zeroes it.
  void release() {
    wheels.release();
    live.clear();
  }

  std::vector<bool> activeMarkers() const {
    std::vector<bool> out;
    for (auto& w : owner.wheels_) out.push_back(w.marker && w.marker->activeInHierarchy());
    return out;
  }

  void build(btRigidBody* body, RigidBody& rb) {
    TrailerWheels& o = owner;
    Suspension s;
    s.restLength = o.suspensionRestLength;
    s.stiffness = o.suspensionStiffness;
    s.compression = o.suspensionCompression;
    s.relaxation = o.suspensionRelaxation;
    s.frictionSlip = o.frictionSlip;
    wheels.make(o.world(), body, s);
    live = activeMarkers();
    indexOf.assign(o.wheels_.size(), -1);
    castor.assign(o.wheels_.size(), 0.0f);
    const Transform& root = rb.gameObject().transform();
    for (std::size_t i = 0; i < o.wheels_.size(); ++i) {
      if (!live[i]) continue;
      // The largest float marks a rest position not yet taken. It is read at the first build that
      // finds the marker active and reused by later rebuilds, so moving a marker afterwards does
      // not move its wheel.
      if (o.rest_[i] == Vec3(std::numeric_limits<float>::max()))
        o.rest_[i] = root.inverseTransformPoint(o.wheels_[i].marker->transform().position());
      indexOf[i] = wheels.add(o.rest_[i], rb.centerOfMass(), o.wheels_[i].radius, false);
    }
    wheels.vehicle->resetSuspension();
    body->activate(true);
  }

  void beforeStep(float dt) override {
    TrailerWheels& o = owner;
    if (o.destroyed() || !o.isActiveAndEnabled()) {
      release();
      return;
    }
    RigidBody* rb = o.gameObject().getComponentInParent<RigidBody>();
    btRigidBody* body = rb ? bullet::body(*rb) : nullptr;
    if (!body || rb->isKinematic()) {
      release();
      return;
    }
    // Switching a marker on or off changes the list and forces a rebuild, which also sets the
    // castors straight.
    if (body != wheels.chassis || !wheels.vehicle || activeMarkers() != live) build(body, *rb);
    btRaycastVehicle& v = *wheels.vehicle;
    const float n = float(std::max(1, v.getNumWheels()));
    for (int i = 0; i < v.getNumWheels(); ++i) {
      v.applyEngineForce(0, i);
      // Bullet's brake is an impulse per step, hence the dt: 150 N over four active wheels at 1/60
      // s gives 0.625 N s each.
      v.setBrake(o.rollingResistance / n * dt, i);
    }
    for (std::size_t i = 0; i < o.wheels_.size(); ++i)
      if (o.wheels_[i].castors && indexOf[i] >= 0) v.setSteeringValue(trail(*body, v, i, dt), indexOf[i]);
    // Restarts Bullet's sleep timer, so the body stays awake while its wheels carry it.
    body->activate(true);
    wheels.update(dt);
  }

  // The castor angle that lines wheel `i` up with the way its hub moves, turned towards it at a
  // wheel's pace and held while the body stands still.
  float trail(const btRigidBody& body, const btRaycastVehicle& v, std::size_t i, float dt) {
    const btWheelInfo& wi = v.getWheelInfo(indexOf[i]);
    const btTransform& frame = body.getCenterOfMassTransform();
    // getVelocityInLocalPoint wants the offset from the centre of mass in world axes; the
    // transpose turns its result into body axes.
    const btVector3 hub = frame(wi.m_chassisConnectionPointCS) - body.getCenterOfMassPosition();
    const btVector3 moving = frame.getBasis().transpose() * body.getVelocityInLocalPoint(hub);
    const float across = float(moving.x()), along = float(moving.z());
    float& angle = castor[i];
    if (across * across + along * along < 0.04f) return angle;
    // Rolling forwards or backwards alike, the wheel's line is the one it moves along.
    const float lock = glm::radians(owner.castorLock);
    // Moving back and to the right (along -1, across 1) gives atan2(-1, 1), -45 degrees, the same
    // line as moving forward and to the left.
    const float want = std::clamp(std::atan2(along < 0 ? -across : across, std::fabs(along)), -lock, lock);
    constexpr float kTurnRate = 4;  // radians a second
    angle += std::clamp(want - angle, -kTurnRate * dt, kTurnRate * dt);
    return angle;
  }

  void afterStep(float) override {
    if (!wheels.vehicle) return;
    btRaycastVehicle& v = *wheels.vehicle;
    TrailerWheels& o = owner;
    for (std::size_t i = 0; i < o.wheels_.size(); ++i) {
      GameObject* m = o.wheels_[i].visual.get();
      if (!m || indexOf[i] < 0) continue;
      v.updateWheelTransform(indexOf[i], false);
      const btWheelInfo& wi = v.getWheelInfo(indexOf[i]);
      const Quat q = m->parent() ? m->parent()->transform().rotation() : Quat(1, 0, 0, 0);
      // The spin applies first, about the axle, then the castor turn, then the parent's rotation.
      m->transform().setPositionAndRotation(bullet::fromBt(wi.m_worldTransform.getOrigin()),
                                            q * angleAxis(glm::degrees(float(wi.m_steering)), kUp) *
                                                angleAxis(glm::degrees(float(wi.m_rotation)), kRight));
    }
  }
};

TrailerWheels::TrailerWheels() : sim_(std::make_unique<Sim>(*this)) {}
TrailerWheels::~TrailerWheels() = default;

void TrailerWheels::addWheel(const TrailerWheel& w) {
  // Written as a negated test so that a NaN radius is refused too. A refused wheel takes no index.
  if (!w.marker || !(w.radius > 0)) return;
  wheels_.push_back(w);
  rest_.push_back(Vec3(std::numeric_limits<float>::max()));
  sim_->release();
}

int TrailerWheels::groundedWheels() const {
  int n = 0;
  for (bool g : sim_->wheels.grounded) n += g ? 1 : 0;
  return n;
}

float TrailerWheels::castorAngle(int i) const {
  if (i < 0 || std::size_t(i) >= sim_->castor.size() || !wheels_[std::size_t(i)].castors) return 0;
  return glm::degrees(sim_->castor[std::size_t(i)]);
}

void TrailerWheels::onCreate() { bullet::addStepHook(world(), sim_.get()); }

void TrailerWheels::onDestroy() {
  // The hook was registered by raw pointer, so it is removed while sim_ still exists.
  bullet::removeStepHook(world(), sim_.get());
  sim_->release();
}

}  // namespace hf
