#pragma once
// The test track, driven by input: a driver function writes the tractor's controls before each
// frame, as the keyboard or the on-screen controls would.
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/Scenes.h"
#include "scenes/TestTrackLayout.h"
#include "scenes/TrackHitch.h"
#include "scenes/Vehicles.h"
#include "support/TestWorld.h"
#include "vehicle/TrailerAttach.h"

#include <cmath>
#include <functional>

namespace hf::test {

class TrackTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    w().build([&] { scenes::buildTestTrack(w()); });
    tractor = w().find("Tractor");
    ASSERT_NE(tractor, nullptr);
    vc = tractor->getComponent<VehicleController>();
    body = tractor->getComponent<RigidBody>();
    // The game's hitch: the probe freezes the tractor at the trailer and the track's stand-in for
    // the attach button couples it. Tests of the vehicle itself have both off; tests that want
    // them switch them on (hitchFlow).
    sandboxHitch = tractor->getComponent<scenes::TrackHitch>();
    ASSERT_NE(sandboxHitch, nullptr);
    trailerAttach = tractor->findChild("TrailerProbe")->getComponent<TrailerAttach>();
    ASSERT_NE(trailerAttach, nullptr);
    hitchFlow(false);
    frames(30);  // settle on the suspension
    // The vehicle as its package drives it: automatic reverse and its sounds on. (The game's
    // controller sets semi-automatic gears and keeps the engine quiet until its start button.)
    vc->semiAutomaticGear = false;
    tractor->findChild("All Audio Sources")->setActive(true);
  }
  void hitchFlow(bool on) {
    sandboxHitch->setEnabled(on);
    trailerAttach->setEnabled(on);
  }
  // Heading in degrees, 0 along +Z, positive towards +X.
  static float heading(const GameObject& o) {
    const Vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  // Runs frames of 1/60 s for up to `seconds`, calling `driver` before each; stops early when it
  // returns false. Returns the seconds driven.
  double drive(double seconds, const std::function<bool(VehicleController&)>& driver) {
    const int n = int(std::lround(seconds * 60));
    for (int i = 0; i < n; ++i) {
      if (!driver(*vc)) return i / 60.0;
      frames(1);
    }
    return seconds;
  }
  Vec3 pos() const { return tractor->transform().position(); }
  // The track's flatbed swapped for the bus "Bus1" of `mass` kg, its drawbar eye where the
  // flatbed's was.
  GameObject* busInPlaceOfTrailer(float mass) {
    GameObject* flatbed = w().find("Trailer");
    if (!flatbed) return nullptr;
    scenes::TowedCarDef def;
    def.name = "Bus1";
    def.kind = scenes::RoadVehicleKind::Bus;
    def.mass = mass;
    def.position = {0, flatbed->transform().position().y,
                    scenes::track::kTrailerEyeZ - scenes::towedCarEyeOffset(scenes::RoadVehicleKind::Bus)};
    w().destroy(flatbed);
    frames(1);
    GameObject* bus = nullptr;
    w().build([&] { bus = scenes::buildTowedCar(w(), def); });
    frames(10);
    return bus;
  }
  // The player at the wheel: the on-foot character leaves the scene, as after getting in.
  void seatPlayer() {
    if (GameObject* walker = w().find("FirstPersonCharacter")) walker->setActive(false);
  }
  // The road driver: up the middle of the track along +Z, right at the bend, then along +X up the
  // slope; no faster than `maxSpeed` m/s.
  bool followRoad(VehicleController& v, float maxSpeed = 8) {
    const Vec3 p = pos();
    const float roadZ = scenes::track::kRoadZ;
    const bool turned = p.z > roadZ - 6;
    const float target = !turned ? std::clamp(-p.x * 5.0f, -20.0f, 20.0f)
                                 : 90.0f + std::clamp((p.z - roadZ) * 5.0f, -25.0f, 25.0f);
    v.controls.steer = std::clamp((target - heading(*tractor)) / 20.0f, -1.0f, 1.0f);
    const float want = p.z > roadZ - 14 && p.x < 10 ? std::min(maxSpeed, 4.0f) : maxSpeed;
    const float speed = v.forwardSpeed();
    v.controls.throttle = std::clamp((want - speed) * 0.8f, 0.0f, 1.0f);
    v.controls.brake = speed > want + 1.0f ? 0.5f : 0.0f;
    return true;
  }

  GameObject* tractor = nullptr;
  VehicleController* vc = nullptr;
  RigidBody* body = nullptr;
  scenes::TrackHitch* sandboxHitch = nullptr;
  TrailerAttach* trailerAttach = nullptr;
};

}  // namespace hf::test
