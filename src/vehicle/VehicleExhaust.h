#pragma once
// The tractor's exhaust smoke: it puffs while the engine runs, thicker with the gas pedal down
// (throttle 0.35 and up), and stops when the engine stops.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>
#include "engine/effects/ParticleSystem.h"
#include "engine/vehicle/VehicleController.h"

class VehicleExhaust : public hf::Component {
 public:
  // The exhaust emitters.
  std::vector<hf::Ref<hf::ParticleSystem>> SmokeParticle;
  // Particle limits below and from throttle 0.35.
  int MinimumParticles = 10;
  int MaximumParticles = 40;

  void onCreate() override;
  void onLateUpdate() override;

 private:
  // The controller on the same object, taken at creation.
  hf::Ref<hf::VehicleController> carController;
};
