/*
 * Writes the active tractor's speed and gear to two optional texts each frame; with no tractor
 * they keep their last content.
 */
#include "vehicle/SpeedGearReadout.h"

#include "engine/vehicle/VehicleController.h"
#include "vehicle/GamePlay.h"

#include <fmt/format.h>

#include <cmath>

void SpeedGearReadout::onUpdate() {
  GamePlay* tractor = GamePlay::Instance;
  auto* vc = tractor ? tractor->gameObject().getComponent<hf::VehicleController>() : nullptr;
  if (!vc) return;
  if (hf::Text* t = SpeedText.get()) t->text = fmt::format("{} km/h", static_cast<int>(std::lround(vc->speed())));
  if (hf::Text* t = GearText.get()) {
    // A stopped engine hides the gear, and neutral is tested before direction. A gearRange of 0
    // reads as D1.
    if (!vc->engineRunning())
      t->text = "Gear: Off";
    else if (vc->neutral())
      t->text = "Gear: N";
    else if (vc->currentGear() < 0)
      t->text = "Gear: R";
    else
      t->text = fmt::format("Gear: D{}", vc->gearRange() + 1);
  }
}
