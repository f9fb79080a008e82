#include "engine/vehicle/VehicleController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/RaycastWheels.h"

#include <algorithm>
#include <cmath>

namespace hf {

namespace {
float clean(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }
constexpr float kKmh = 3.6f;  // km/h per m/s
}  // namespace

struct VehicleController::Sim : bullet::StepHook {
  explicit Sim(VehicleController& o) : owner(o) {}
  VehicleController& owner;
  RaycastWheels wheels;

  void release() { wheels.release(); }

  void build(btRigidBody* body, RigidBody& rb) {
    const VehicleTuning& t = owner.tuning;
    Suspension s;
    s.restLength = t.suspensionRestLength;
    s.stiffness = t.suspensionStiffness;
    s.compression = t.suspensionCompression;
    s.relaxation = t.suspensionRelaxation;
    s.frictionSlip = t.frictionSlip;
    s.maxForce = t.maxSuspensionForce;
    s.rollInfluence = t.rollInfluence;
    wheels.make(owner.world(), body, s);
    for (const VehicleWheel& w : owner.wheels_) wheels.add(w.position, rb.centerOfMass(), w.radius, w.steers);
    wheels.vehicle->resetSuspension();
    body->forceActivationState(DISABLE_DEACTIVATION);
  }

  void beforeStep(float dt) override {
    VehicleController& o = owner;
    if (o.destroyed() || !o.gameObject().activeInHierarchy()) {
      release();
      return;
    }
    RigidBody* rb = o.gameObject().getComponent<RigidBody>();
    btRigidBody* body = rb ? bullet::body(*rb) : nullptr;
    if (!body) {
      release();
      return;
    }
    if (body != wheels.chassis || !wheels.vehicle) build(body, *rb);
    // A kinematic vehicle stays where it is put: its wheels do nothing, but the engine still reads
    // the pedals (a frozen, disabled tractor reports no throttle, not the last one it had).
    const bool frozen = rb->isKinematic();
    // A vehicle never falls asleep: the engine's push does not wake a sleeping body. Its body loses
    // that setting whenever the physics world re-adds it (frozen and freed again at a hitch).
    if (!frozen && body->getActivationState() != DISABLE_DEACTIVATION) body->forceActivationState(DISABLE_DEACTIVATION);
    o.drive(dt, frozen);
    if (!frozen) wheels.update(dt);
  }

  void afterStep(float) override {
    if (wheels.vehicle) owner.updateVisuals();
  }
};

VehicleController::VehicleController() : sim_(std::make_unique<Sim>(*this)) {}

VehicleController::~VehicleController() = default;

void VehicleController::onCreate() { bullet::addStepHook(world(), sim_.get()); }

void VehicleController::onDestroy() {
  bullet::removeStepHook(world(), sim_.get());
  sim_->release();
}

void VehicleController::addWheel(const VehicleWheel& w) {
  if (!std::isfinite(w.position.x) || !std::isfinite(w.position.y) || !std::isfinite(w.position.z) ||
      !(w.radius > 0)) {
    log("Vehicle '{}': wheel refused (bad position or radius)", gameObject().name());
    return;
  }
  wheels_.push_back(w);
  spin_.push_back(0);
  sim_->release();  // rebuilt with the new wheel at the next step
}

bool VehicleController::wheelGrounded(int i) const {
  const auto& g = sim_->wheels.grounded;
  return i >= 0 && std::size_t(i) < g.size() && g[std::size_t(i)];
}

void VehicleController::startEngine() {
  if (engineRunning_) return;
  engineRunning_ = true;
  rpm_ = tuning.idleRpm;
}

void VehicleController::killEngine() {
  engineRunning_ = false;
  rpm_ = 0;
  effectiveThrottle_ = 0;
}

void VehicleController::changeGear(int gear) {
  if (gear != 0 && gear != -1) {
    log("Vehicle '{}': no gear {}", gameObject().name(), gear);
    return;
  }
  if (gear == (changingGear() ? pendingGear_ : gear_)) return;
  pendingGear_ = gear;
  shiftLeft_ = tuning.gearShiftSeconds;
  if (shiftLeft_ <= 0) gear_ = gear;
}

float VehicleController::forwardSpeed() const {
  auto* rb = gameObject().getComponent<RigidBody>();
  if (!rb) return 0;
  return glm::dot(rb->velocity(), transform().forward());
}

float VehicleController::speed() const { return std::fabs(forwardSpeed()) * kKmh; }

void VehicleController::drive(float dt, bool frozen) {
  btRaycastVehicle& v = *sim_->wheels.vehicle;
  const bool active = isActiveAndEnabled();
  const VehicleControls c = active ? controls : VehicleControls{};
  const float steer = clean(c.steer, -1, 1), throttle = clean(c.throttle, 0, 1), brake = clean(c.brake, 0, 1);

  if (shiftLeft_ > 0) {
    shiftLeft_ -= dt;
    if (shiftLeft_ <= 0) {
      shiftLeft_ = 0;
      gear_ = pendingGear_;
    }
  }
  const float fwd = forwardSpeed();
  // Standing still (under 0.5 m/s), the brake selects reverse and the throttle forward again.
  if (!semiAutomaticGear && active && engineRunning_ && !changingGear()) {
    if (gear_ == 0 && brake > 0.1f && throttle < 0.05f && fwd < 0.5f)
      changeGear(-1);
    else if (gear_ == -1 && throttle > 0.1f && brake < 0.05f && fwd > -0.5f)
      changeGear(0);
  }
  // Without semi-automatic gears the pedals swap roles in reverse.
  const bool swap = !semiAutomaticGear && gear_ == -1;
  const float drivePedal = swap ? brake : throttle;
  const float brakePedal = swap ? throttle : brake;
  const bool canDrive = active && engineRunning_;
  effectiveThrottle_ = canDrive ? drivePedal : 0.0f;
  const bool pushes = canDrive && !neutral_ && !changingGear();

  const float dir = gear_ == -1 ? -1.0f : 1.0f;
  const float maxSpeed = (gear_ == -1 ? tuning.maxReverseSpeed : tuning.maxForwardSpeed) / kKmh;
  const float ratio = maxSpeed > 0 && !frozen ? std::clamp(std::fabs(fwd) / maxSpeed, 0.0f, 1.0f) : 0.0f;
  updateEngineSpeed(dt, ratio);
  if (frozen) return;
  const float along = fwd * dir;
  const float fade = maxSpeed > 0 ? std::clamp(1.0f - along / maxSpeed, 0.0f, 1.0f) : 0.0f;
  int driven = 0;
  for (auto& w : wheels_) driven += w.drives ? 1 : 0;
  const float motor = gear_ == -1 ? tuning.reverseMotorForce : tuning.motorForce;
  const float push = pushes && driven ? drivePedal * motor * fade * dir / float(driven) : 0.0f;

  const float n = float(std::max<std::size_t>(1, wheels_.size()));
  float held = brakePedal * tuning.brakeForce;
  if (!canDrive) held = std::max(held, tuning.parkingBrakeForce);
  if (drivePedal < 0.05f || !pushes) held += tuning.rollingResistance;

  // The wheels turn towards the asked angle at a steady rate; less lock at speed.
  const float lock = lerp(tuning.maxSteerAngle, tuning.highSpeedSteerAngle,
                          std::clamp(std::fabs(fwd) * kKmh / std::max(1.0f, tuning.maxForwardSpeed), 0.0f, 1.0f));
  const float target = steer * lock;
  const float stepDeg = tuning.steerSpeed * dt;
  steerAngle_ += std::clamp(target - steerAngle_, -stepDeg, stepDeg);

  for (int i = 0; i < int(wheels_.size()) && i < v.getNumWheels(); ++i) {
    const VehicleWheel& w = wheels_[std::size_t(i)];
    v.applyEngineForce(w.drives ? push : 0.0f, i);
    float wheelBrake = held / n;
    if (w.handbrake && c.handbrake) wheelBrake += tuning.brakeForce / n;
    // Bullet's brake is the most impulse a wheel may take per step.
    v.setBrake(wheelBrake * dt, i);
    v.setSteeringValue(w.steers ? glm::radians(steerAngle_) : 0.0f, i);
  }
}

void VehicleController::updateEngineSpeed(float dt, float ratio) {
  if (!engineRunning_) {
    rpm_ = 0;
    load_ = 0;
    range_ = 0;
    return;
  }
  const float idle = tuning.idleRpm, top = std::max(tuning.maxRpm, idle + 1);
  const bool freeRevving = neutral_ || changingGear();
  float target = idle;
  // In gear with the clutch in, the engine turns with the wheels; free or slipping, it runs up
  // at its own pace.
  bool locked = false;
  if (freeRevving) {
    target = lerp(idle, top, effectiveThrottle_);
  } else {
    float wheelRpm = 0;
    if (gear_ == -1) {
      wheelRpm = top * ratio * 0.9f;
    } else {
      // Change up near the top of a range, down well below it (no hunting between two).
      const int last = 2;
      auto rangeTop = [&](int r) { return std::clamp(tuning.rangeTops[r], 0.05f, 1.0f); };
      if (range_ < last && ratio > rangeTop(range_) * 0.96f) {
        ++range_;
        rangeDip_ = tuning.rangeChangeSeconds;
      } else if (range_ > 0 && ratio < rangeTop(range_ - 1) * 0.75f) {
        --range_;
      }
      wheelRpm = top * ratio / rangeTop(range_);
    }
    // Pulling away, the clutch slips: the gas revs the engine above what the wheels turn it at.
    const float slipping = idle + effectiveThrottle_ * 0.35f * (top - idle);
    locked = wheelRpm >= slipping;
    target = std::max({idle, wheelRpm, slipping});
  }
  target = std::min(target, top);
  if (rangeDip_ > 0) rangeDip_ = std::max(0.0f, rangeDip_ - dt);
  // At a change of range the engine falls quickly to the speed of the next one.
  const float fall = rangeDip_ > 0 ? tuning.rpmFallPerSecond * 3 : tuning.rpmFallPerSecond;
  const float rise = locked ? tuning.rpmRisePerSecond * 4 : tuning.rpmRisePerSecond;
  const float step = (target > rpm_ ? rise : fall) * dt;
  rpm_ += std::clamp(target - rpm_, -step, step);
  load_ = rangeDip_ > 0 || changingGear() ? 0.0f : effectiveThrottle_;
}

void VehicleController::updateVisuals() {
  btRaycastVehicle& v = *sim_->wheels.vehicle;
  const Quat body = transform().rotation();
  for (int i = 0; i < int(wheels_.size()) && i < v.getNumWheels(); ++i) {
    VehicleWheel& w = wheels_[std::size_t(i)];
    GameObject* vis = w.visual.get();
    if (!vis) continue;
    v.updateWheelTransform(i, false);
    const btWheelInfo& wi = v.getWheelInfo(i);
    spin_[std::size_t(i)] = glm::degrees(float(wi.m_rotation));
    const Quat q = body * angleAxis(w.steers ? steerAngle_ : 0.0f, kUp) * angleAxis(spin_[std::size_t(i)], kRight);
    vis->transform().setPositionAndRotation(bullet::fromBt(wi.m_worldTransform.getOrigin()), q);
  }
}

void VehicleController::setEngineSound(AudioSource* source) {
  engineSound_ = source;
  if (!source) return;
  engineVolume_ = source->volume();
  // Heard at full strength from the follow, driver's and top views; fading out across the map.
  source->setSpatial(true, 20, 300);
}

void VehicleController::onUpdate() {
  AudioSource* s = engineSound_.get();
  if (!s || !s->isActiveAndEnabled()) return;
  if (!engineRunning_) {
    if (s->isPlaying()) s->stop();
    noteLoad_ = 0;
    return;
  }
  if (!s->isPlaying()) s->play();
  const float idle = std::max(1.0f, tuning.idleRpm);
  const float revs = std::clamp((rpm_ - idle) / std::max(1.0f, tuning.maxRpm - idle), 0.0f, 1.0f);
  // The note's pitch is in proportion to the engine speed.
  s->setPitch(0.8f * rpm_ / idle);
  // The load comes in quickly and goes a little slower, in real time so a pause does not hold it.
  const float dt = world().time().unscaledDeltaTime;
  noteLoad_ += (load_ - noteLoad_) * (1.0f - std::exp(-(load_ > noteLoad_ ? 12.0f : 6.0f) * dt));
  // Idle about half as loud as full load; off the gas at speed (the over-run) about as soft as
  // idle but higher and muffled.
  s->setVolume(engineVolume_ * (0.45f + 0.45f * noteLoad_ + 0.1f * revs));
  s->setLowPass(450.0f + 300.0f * revs + 3200.0f * noteLoad_);
}

}  // namespace hf
