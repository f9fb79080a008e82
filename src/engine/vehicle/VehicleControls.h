#pragma once
// What a driver asks of a vehicle this frame. Any source writes it: the keyboard, the on-screen
// controls, an automation script, a replay or an automatic test driver.
namespace hf {

struct VehicleControls {
  float steer = 0;     // -1 full left .. +1 full right
  float throttle = 0;  // 0..1
  float brake = 0;     // 0..1
  bool handbrake = false;
};

}  // namespace hf
