#pragma once
// The driving panel's speed and gear: the active tractor's speed in km/h, and its gear as the player
// knows it: "R" backing up, "N" in neutral, "D" with the forward range ("D2"), "Off" with the engine
// stopped.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class SpeedGearReadout : public hf::Component {
 public:
  hf::Ref<hf::Text> SpeedText;
  hf::Ref<hf::Text> GearText;

  void onUpdate() override;
};
