/*
 * Polls the controller late in each frame and sets the emitters from its engine state and
 * throttle, so nothing has to notify it of a change.
 */
#include "vehicle/VehicleExhaust.h"

#include "engine/core/GameObject.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/vehicle/VehicleController.h"

void VehicleExhaust::onCreate() { carController = gameObject().getComponent<hf::VehicleController>(); }

void VehicleExhaust::onLateUpdate() {
  hf::VehicleController* car = carController.get();
  if (!car) return;
  if (car->engineRunning()) {
    // Only idle emitters are started, so the per-frame call does not restart smoke already
    // playing.
    for (auto& smoke : SmokeParticle)
      if (smoke && !smoke->isPlaying()) smoke->play();
    // Thicker smoke with the pedal well down.
    const int limit = car->throttleInput() >= 0.35f ? MaximumParticles : MinimumParticles;
    for (auto& smoke : SmokeParticle)
      if (smoke) smoke->setMaxParticles(limit);
  } else {
    for (auto& smoke : SmokeParticle)
      if (smoke && smoke->isPlaying()) smoke->stop();
  }
}
