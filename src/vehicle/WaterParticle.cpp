#include "vehicle/WaterParticle.h"

void WaterParticle::onTriggerStay(hf::Collider&) {}
void WaterParticle::onTriggerExit(hf::Collider&) {}
