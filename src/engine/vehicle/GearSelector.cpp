/*
 * Turns slider movement into gear changes: a new place is applied to the vehicle first, then the
 * indicators, then passed to listeners.
 */
#include "engine/vehicle/GearSelector.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Slider.h"
#include "engine/vehicle/DrivingControls.h"
#include "engine/vehicle/VehicleController.h"

#include <cmath>

namespace hf {

void GearSelector::onCreate() {
  if (!slider) slider = gameObject().getComponent<Slider>();
  if (Slider* s = slider.get()) s->onValueChanged.addListener(this, &GearSelector::valueChanged);
}

// Each value survives the rounding up in valueChanged: 0.5 doubles to exactly 1, neutral, while
// 0.51 would give 2, reverse.
float GearSelector::valueFor(int position) { return position <= Drive ? 0.0f : position == Neutral ? 0.5f : 1.0f; }

void GearSelector::valueChanged(float v) {
  VehicleController* car = vehicle ? vehicle.get() : DrivingControls::playerVehicle(world());
  // Leaves before the place is stored, so a move made with no vehicle can still take effect when
  // its value is sent again.
  if (!car || !std::isfinite(v)) return;
  int p = static_cast<int>(std::ceil(2 * v));
  if (p == position_) return;
  position_ = p;
  car->semiAutomaticGear = true;

  GameObject* shown = nullptr;
  switch (p) {
    case Drive:
      car->changeGear(0);
      car->setNeutral(false);
      shown = driveIndicator.get();
      break;
    case Neutral:
      car->setNeutral(true);
      shown = neutralIndicator.get();
      break;
    case Reverse:
      car->changeGear(-1);
      car->setNeutral(false);
      shown = reverseIndicator.get();
      break;
    default:
      return;
  }
  // If the new place has no indicator, the other two are still hidden.
  for (GameObject* ind : {neutralIndicator.get(), driveIndicator.get(), reverseIndicator.get()})
    if (ind) ind->setActive(ind == shown);
  onChanged.invoke(p);
}

}  // namespace hf
