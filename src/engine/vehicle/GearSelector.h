#pragma once
// The gear selector of the driving controls: a slider from 0 to 1 with three places, drive at 0,
// neutral up to the middle and reverse beyond it, and an indicator object for each.
//
// On every change of the slider value v, when there is a player vehicle: the place p = ceil(2 v)
// (0, 1 or 2) is compared with the stored one; a new place is stored, the vehicle is set to
// semi-automatic gears and
//   p 0: timed change to gear 0, neutral off, the drive indicator shown;
//   p 1: no gear change, neutral on, the neutral indicator shown;
//   p 2: timed change to gear -1, neutral off, the reverse indicator shown;
// (the other two indicators hidden), then onChanged(p) runs: the game plays or stops its reverse beep
// there. No vehicle, or the same place again, changes nothing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvent.h"

namespace hf {

class GameObject;
class Slider;
class VehicleController;

class GearSelector : public Component {
 public:
  enum Position { Drive = 0, Neutral = 1, Reverse = 2 };

  // Set by the scene; a missing slider means the one on this object.
  Ref<Slider> slider;
  Ref<GameObject> neutralIndicator, driveIndicator, reverseIndicator;
  // The vehicle shifted; null: the player vehicle of the driving controls.
  Ref<VehicleController> vehicle;

  // The stored place: 0 drive, 1 neutral, 2 reverse.
  int position() const { return position_; }
  UiEvent<int> onChanged;

  // What the slider's value-changed event runs.
  void valueChanged(float v);
  // The slider value that selects a place (for the keyboard): 0, 0.5 or 1.
  static float valueFor(int position);

  void onCreate() override;

 private:
  int position_ = 0;
};

}  // namespace hf
