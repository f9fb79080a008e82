#pragma once
// The drivable tractor and the towed trailer: the garage's models with bodies, colliders, wheels
// and behaviours, built from small definitions whose fields carry units. A definition with a NaN,
// a mass of 0 or less, or a volume of size 0 is refused (one log line, nothing built). Used by the
// test track and by the levels.
#include "engine/core/Math.h"
#include "scenes/Models.h"

#include <string>
#include <vector>

namespace hf {
class GameObject;
class World;
}  // namespace hf

namespace scenes {

struct TractorDef {
  std::string name = "Tractor";
  int style = 0;                   // the garage model, 0..2
  hf::Vec3 position{0, 0, 0};      // pivot on the ground, metres
  float heading = 0;               // yaw, degrees (0 faces +Z)
  float mass = 2500;               // kg
  hf::Vec3 entryVolume{4.0f, 3.2f, 6.0f};  // the on-foot entry trigger around the tractor, metres
};

struct TrailerDef {
  std::string name = "Trailer";
  TrailerKind kind = TrailerKind::Flatbed;
  hf::Vec3 position{0, 0, 0};   // pivot on the ground, metres
  float heading = 0;            // degrees; the drawbar points along the heading
  float mass = 900;             // kg
  // Metres across "HitchGuide", a trigger volume tagged "Trailer" from the drawbar eye back to the
  // deck: a hitch probe anywhere within it finds the trailer, not only one lined up on the narrow
  // drawbar. 0: none.
  float hitchGuideWidth = 0;
};

enum class RoadVehicleKind { Car, Bus };

// A car or the bus, towed by its front on an A-frame; the bus of the levels is named "Bus1".
struct TowedCarDef {
  std::string name = "Car";
  RoadVehicleKind kind = RoadVehicleKind::Car;
  hf::Vec3 position{0, 0, 0};   // pivot on the ground, metres
  float heading = 0;            // degrees; the front (and its tow frame) points along the heading
  float mass = 1200;            // kg
  hf::Vec4 colour{0.2f, 0.35f, 0.8f, 1};
  float hitchGuideWidth = 0;     // as the trailer's
};

// Where the tow ball sits behind a tractor's pivot, and the drawbar eye ahead of a trailer's
// pivot, metres along Z (the hitch zone of a level is placed from these).
float tractorHitchOffset(int style);
float trailerEyeOffset(TrailerKind kind);
float towedCarEyeOffset(RoadVehicleKind kind);

// Tractor: the model's root (tag "Player", RigidBody, the entry trigger box, VehicleController,
// NavObstacle) with solid "ChassisCollider", "CabCollider" and "DrawbarCollider" (the tow bar, 5 cm
// past the tow ball) children, the wheel guards, the model's wheels driven by
// the controller, "TrailerProbe" at the tow ball facing forward, "ExhaustSmoke" at the top of the
// pipe (a particle system, not playing), "Rain" (inactive), "All Audio Sources" holding
// "EngineSound", and the cameras "DriverCamera" and "TopCamera" (inactive).
hf::GameObject* buildDrivableTractor(hf::World& world, const TractorDef& def);

// Trailer: the model's root (RigidBody held by FreezeAll, a ConfigurableJoint anchored at the
// drawbar eye with no connected body, TrailerWheels disabled) with children "DeckCollider",
// "Hitch" (the drawbar, tag "Trailer"), "WheelColliders" (inactive: the wheel markers), "PickPoint"
// (with "HitchGuide" below it when asked for) and "TractorChain" (inactive).
hf::GameObject* buildTowedTrailer(hf::World& world, const TrailerDef& def);
// The same parts for a car or the bus ("Hitch" is the A-frame at the front).
hf::GameObject* buildTowedCar(hf::World& world, const TowedCarDef& def);

// Loose cargo on a trailer's deck: `count` crates (0.8 m, 40 kg, tag "Cargo", named "Cargo1",
// "Cargo2", ...) two abreast in rows spread along the deck, made children of `parent` (they ride
// free of the trailer). They grip the deck while it is towed, and fly off in a crash or a swerve
// too hard for their friction. A load without a "DeckCollider" gets none.
std::vector<hf::GameObject*> loadCargo(hf::World& world, hf::GameObject& trailer, int count, hf::GameObject* parent);

// Hitches a trailer built above to a tractor as the attach button does: joint to the tractor's
// body, constraints released, wheels on, made a child of the tractor, the pick marker hidden.
void hitchTrailer(hf::GameObject& trailer, hf::GameObject& tractor);

}  // namespace scenes
