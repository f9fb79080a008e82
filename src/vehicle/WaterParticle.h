#pragma once
// A tyre's splash: shown while its collider is in water (tag "Water"), hidden when it leaves.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class WaterParticle : public hf::Component {
 public:
  // The splash effect.
  hf::Ref<hf::GameObject> TireWater;

  void onTriggerStay(hf::Collider& other) override;
  void onTriggerExit(hf::Collider& other) override;
};
