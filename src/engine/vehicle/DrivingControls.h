#pragma once
// The on-screen driving controls of the player's vehicle, and its keyboard and gamepad.
//
// Two styles, switched at run time for every driving canvas of the world (setStyle): touch buttons
// (left and right buttons steer) or a steering wheel. The gas and brake buttons are there in both.
// The keyboard drives as well: arrows or WASD, space brakes (with the handbrake), R selects reverse
// or drive on the gear selector and N neutral. With a gear selector, reversing from the keyboard or
// the gamepad goes through it: backing up (down, S or the left trigger) from a standstill moves it
// to R, where that key drives backwards and up brakes; pulling away forwards from a standstill in R
// moves it back to D. The selector is then the only way into reverse (the vehicle is set to
// semi-automatic gears). The on-screen gas and brake pedals act in whatever gear the selector shows.
// A gamepad in the window drives by Input's analogue axes: "Gamepad Steer" (the left stick) steers
// by how far it is pushed, "Gamepad Gas" and "Gamepad Brake" (the triggers) by how far they are
// pulled. One mouse cannot hold a pedal and a steering button at once, so while the mouse's button
// holds Gas or Brake, moving it sideways steers like the stick: full lock `mouseSteerWidths` pedal
// widths to either side of where it went down (touches are not affected). With several at once the
// strongest steer and the largest gas and brake count.
//
// The controls write the vehicle's VehicleControls whenever what they ask changes, so that another
// source (an automation script, a test driver) can drive while the player touches nothing. Switched
// off (the player is on foot), they let go of everything they held.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/vehicle/VehicleControls.h"

namespace hf {

class GameObject;
class GearSelector;
class PointerEvents;
class SteeringWheel;
class VehicleController;
class World;

enum class ControlStyle { TouchButtons, SteeringWheel };

class DrivingControls : public Component {
 public:
  // The style every driving canvas shows; touch buttons until set.
  static void setStyle(World& world, ControlStyle style);
  static ControlStyle style(World& world);
  // The vehicle that the player drives: the first vehicle controller on an active object.
  static VehicleController* playerVehicle(World& world);

  // Widgets, set by the scene; any of them may be missing.
  Ref<PointerEvents> leftButton, rightButton, gasButton, brakeButton;
  Ref<GameObject> steerButtons;      // holds the left and right buttons: shown in the touch style
  Ref<SteeringWheel> steeringWheel;  // its object is shown in the steering-wheel style
  Ref<GearSelector> gearSelector;
  // The vehicle driven; null: playerVehicle().
  Ref<VehicleController> vehicle;

  float steerRate = 2.5f;   // full lock per second while a steering button or key is held
  float centreRate = 4.0f;  // full lock per second back to straight once released
  float mouseSteerWidths = 0.6f;  // sideways travel of the mouse on a held pedal for full lock

  // What the player asks this frame.
  const VehicleControls& output() const { return out_; }
  ControlStyle shownStyle() const { return shown_; }
  VehicleController* target() const;

  void onEnable() override;
  void onStart() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  void showStyle(ControlStyle s);
  void gearKeys();
  // Keyboard and gamepad reverse through the gear selector (see the top comment); true while the
  // selector stands at reverse. `ahead` and `back` are the keys' and triggers' pedals.
  bool reverseBySelector(float ahead, float back, bool buttonGas);
  // The steer asked by the mouse moving sideways on a held pedal, -1..1; 0 when no pedal is held by it.
  float mousePedalSteer() const;
  void write();

  VehicleControls out_;
  VehicleControls written_;
  float digitalSteer_ = 0;  // buttons and keys, ramped
  ControlStyle shown_ = ControlStyle::TouchButtons;
};

}  // namespace hf
