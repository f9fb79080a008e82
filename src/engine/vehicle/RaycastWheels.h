#pragma once
// Inside the vehicle package: a set of Bullet raycast wheels under one body, shared by the
// drivable vehicle and the towed trailer.
#include "engine/core/Math.h"
#include "engine/physics/BulletAccess.h"

#include <memory>
#include <vector>

namespace hf {

struct Suspension {
  float restLength = 0.3f;   // metres
  float stiffness = 35;      // per unit of body mass
  float compression = 3.5f;  // damping while compressing
  float relaxation = 4.5f;   // damping while extending
  float frictionSlip = 1.6f;
  float maxForce = 100000;   // N per wheel
  float rollInfluence = 0.1f;
};

struct RaycastWheels {
  btRigidBody* chassis = nullptr;
  std::unique_ptr<bullet::WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRaycastVehicle::btVehicleTuning tuning;
  Suspension suspension;
  std::vector<bool> grounded;  // per wheel, after the last update

  void release() {
    grounded.clear();
    vehicle.reset();
    raycaster.reset();
    chassis = nullptr;
  }
  void make(World& world, btRigidBody* body, const Suspension& s) {
    release();
    suspension = s;
    tuning.m_suspensionStiffness = s.stiffness;
    tuning.m_suspensionCompression = s.compression;
    tuning.m_suspensionDamping = s.relaxation;
    tuning.m_maxSuspensionTravelCm = s.restLength * 100.0f;
    tuning.m_frictionSlip = s.frictionSlip;
    tuning.m_maxSuspensionForce = s.maxForce;
    raycaster = std::make_unique<bullet::WheelRaycaster>(bullet::dynamicsWorld(world), body);
    vehicle = std::make_unique<btRaycastVehicle>(tuning, body, raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    chassis = body;
  }
  // A wheel whose centre rests at `centre` (in the body's object space; `com` is its centre of
  // mass): the suspension ray starts a rest length above it, in Bullet's centre-of-mass frame.
  int add(const Vec3& centre, const Vec3& com, float radius, bool front) {
    const Vec3 conn = centre + Vec3(0, suspension.restLength, 0) - com;
    btWheelInfo& wi = vehicle->addWheel(bullet::toBt(conn), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                        suspension.restLength, radius, tuning, front);
    wi.m_rollInfluence = suspension.rollInfluence;
    return vehicle->getNumWheels() - 1;
  }
  void update(float dt) {
    vehicle->updateVehicle(dt);
    // Read now: placing wheel visuals clears Bullet's contact flags.
    grounded.resize(std::size_t(vehicle->getNumWheels()));
    for (int i = 0; i < vehicle->getNumWheels(); ++i)
      grounded[std::size_t(i)] = vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
  }
};

}  // namespace hf
