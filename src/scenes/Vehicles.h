#pragma once
// The drivable tractor and the towed trailer, built from small definitions whose fields carry
// units. A definition with a NaN, a mass of 0 or less, or a size of 0 is refused (one log line,
// nothing built). Used by the test track and by the levels.
#include "engine/core/Math.h"

#include <string>

namespace hf {
class GameObject;
class World;
}  // namespace hf

namespace scenes {

struct TractorDef {
  std::string name = "Tractor";
  hf::Vec3 position{0, 0, 0};      // pivot on the ground, metres
  float heading = 0;               // yaw, degrees (0 faces +Z)
  float mass = 2500;               // kg
  hf::Vec3 bodySize{1.7f, 1.1f, 3.4f};  // metres
  float clearance = 0.5f;          // metres from the ground to the body's underside
  float frontWheelRadius = 0.45f;  // metres
  float rearWheelRadius = 0.72f;   // metres
  float track = 1.9f;              // metres between left and right wheel centres
  float frontAxle = 1.25f;         // metres ahead of the pivot
  float rearAxle = -1.05f;         // metres (behind the pivot)
  hf::Vec3 hitchPoint{0, 0.68f, -1.68f};  // the probe and tow point, local metres, at the rear face of the body
  hf::Vec3 entryVolume{4.0f, 3.0f, 5.4f}; // the on-foot entry trigger around the tractor, metres
  hf::Vec4 colour{0.75f, 0.12f, 0.1f, 1};
};

struct TrailerDef {
  std::string name = "Trailer";
  hf::Vec3 position{0, 0, 0};   // pivot on the ground, metres
  float heading = 0;            // degrees; the drawbar points along the heading
  float mass = 900;             // kg
  hf::Vec3 deckSize{2.0f, 0.8f, 3.8f};  // metres
  float deckHeight = 0.75f;     // metres from the ground to the deck's underside
  float drawbarLength = 1.5f;   // metres from the deck's front to the hitch eye
  float wheelRadius = 0.45f;    // metres
  float axle = -0.3f;           // metres along Z from the pivot
  hf::Vec4 colour{0.2f, 0.4f, 0.75f, 1};
};

// Tractor: root (tag "Player", RigidBody, entry trigger box, VehicleController) with children
// "Body", "Cab" (solid boxes), four wheel visuals, "TrailerProbe" at the hitch point facing forward,
// "All Audio Sources" holding "EngineSound", and cameras "DriverCamera" and "TopCamera" (inactive).
hf::GameObject* buildTractor(hf::World& world, const TractorDef& def);

// Trailer: root (RigidBody held by FreezeAll, ConfigurableJoint anchored at the hitch eye with no
// connected body, TrailerWheels disabled) with children "Deck", "Hitch" (the drawbar, tag
// "Trailer"), "WheelColliders" (inactive, the wheel markers), "PickPoint" and "TractorChain"
// (inactive).
hf::GameObject* buildTrailer(hf::World& world, const TrailerDef& def);

// Hitches a trailer built above to a tractor as the attach button does: joint to the tractor's
// body, constraints released, wheels on, made a child of the tractor.
void hitchTrailer(hf::GameObject& trailer, hf::GameObject& tractor);

}  // namespace scenes
