/*
 * Switches the splash object from trigger callbacks: contact with water keeps setting it active,
 * and leaving deactivates it.
 */
#include "vehicle/WaterParticle.h"

#include "engine/physics/Collider.h"

void WaterParticle::onTriggerStay(hf::Collider& other) {
  if (other.gameObject().compareTag("Water") && TireWater) TireWater->setActive(true);
}

void WaterParticle::onTriggerExit(hf::Collider& other) {
  if (other.gameObject().compareTag("Water") && TireWater) TireWater->setActive(false);
}
