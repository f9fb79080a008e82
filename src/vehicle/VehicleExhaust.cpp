#include "vehicle/VehicleExhaust.h"

#include "engine/effects/ParticleSystem.h"
#include "engine/vehicle/VehicleController.h"

void VehicleExhaust::onCreate() {}
void VehicleExhaust::onLateUpdate() {}
