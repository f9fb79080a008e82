#include "engine/vehicle/DrivingControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/vehicle/GearSelector.h"
#include "engine/vehicle/SteeringWheel.h"
#include "engine/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {

// The package-wide choice of on-screen steering, kept by the world.
struct DrivingStyle {
  ControlStyle style = ControlStyle::TouchButtons;
};

DrivingStyle& styleOf(World& world) {
  if (auto* s = world.get<DrivingStyle>()) return *s;
  return world.emplace<DrivingStyle>();
}

bool held(const Ref<PointerEvents>& b) { return b && b->held(); }

bool same(const VehicleControls& a, const VehicleControls& b) {
  return a.steer == b.steer && a.throttle == b.throttle && a.brake == b.brake && a.handbrake == b.handbrake;
}

float towards(float from, float to, float step) {
  return from < to ? std::min(to, from + step) : std::max(to, from - step);
}

}  // namespace

void DrivingControls::setStyle(World& world, ControlStyle style) { styleOf(world).style = style; }
ControlStyle DrivingControls::style(World& world) { return styleOf(world).style; }

VehicleController* DrivingControls::playerVehicle(World& world) { return world.findObjectOfType<VehicleController>(); }

VehicleController* DrivingControls::target() const { return vehicle ? vehicle.get() : playerVehicle(world()); }

void DrivingControls::showStyle(ControlStyle s) {
  shown_ = s;
  if (GameObject* b = steerButtons.get()) b->setActive(s == ControlStyle::TouchButtons);
  if (SteeringWheel* w = steeringWheel.get()) w->gameObject().setActive(s == ControlStyle::SteeringWheel);
}

void DrivingControls::onEnable() { showStyle(style(world())); }
// Widgets assigned after the controls were made are put right before the first frame.
void DrivingControls::onStart() { showStyle(style(world())); }

void DrivingControls::write() {
  if (same(out_, written_)) return;
  if (VehicleController* car = target()) car->controls = out_;
  written_ = out_;
}

void DrivingControls::onDisable() {
  // Hidden controls hold nothing down: the vehicle coasts to a stop.
  digitalSteer_ = 0;
  out_ = {};
  write();
}

void DrivingControls::gearKeys() {
  GearSelector* gs = gearSelector.get();
  Slider* s = gs ? gs->slider.get() : nullptr;
  if (!s) return;
  Input& in = Input::of(world());
  if (in.keyPressed("r")) s->setValue(GearSelector::valueFor(gs->position() == GearSelector::Reverse ? GearSelector::Drive : GearSelector::Reverse));
  if (in.keyPressed("n")) s->setValue(GearSelector::valueFor(GearSelector::Neutral));
}

bool DrivingControls::reverseBySelector(float ahead, float back, bool buttonGas) {
  GearSelector* gs = gearSelector.get();
  Slider* s = gs ? gs->slider.get() : nullptr;
  VehicleController* car = target();
  if (!s || !car) return false;
  // The selector is the one way into reverse: the vehicle never picks it by itself.
  car->semiAutomaticGear = true;
  if (car->engineRunning() && car->isActiveAndEnabled() && !car->changingGear()) {
    const float fwd = car->forwardSpeed();
    // Standing still (under 0.5 m/s): backing up selects R, pulling away forwards selects D again.
    if (gs->position() == GearSelector::Drive && back > 0.1f && ahead < 0.05f && !buttonGas && fwd < 0.5f)
      s->setValue(GearSelector::valueFor(GearSelector::Reverse));
    else if (gs->position() == GearSelector::Reverse && ahead > 0.1f && back < 0.05f && fwd > -0.5f)
      s->setValue(GearSelector::valueFor(GearSelector::Drive));
  }
  return gs->position() == GearSelector::Reverse;
}

float DrivingControls::mousePedalSteer() const {
  for (const Ref<PointerEvents>* pedal : {&gasButton, &brakeButton}) {
    PointerEvents* p = pedal->get();
    auto travel = p ? p->mouseTravel() : std::nullopt;
    if (!travel) continue;
    auto* rt = p->gameObject().getComponent<RectTransform>();
    auto rect = rt ? rt->screenRect() : std::nullopt;
    const float fullLock = rect ? rect->w * mouseSteerWidths : 0;
    if (!(fullLock > 0)) continue;
    return std::clamp(travel->x / fullLock, -1.0f, 1.0f);
  }
  return 0;
}

void DrivingControls::onUpdate() {
  if (ControlStyle want = style(world()); want != shown_) showStyle(want);
  Input& in = Input::of(world());
  float dt = world().time().deltaTime;

  // Buttons and keys steer gradually, for a precise reverse into a hitch zone.
  bool touchStyle = shown_ == ControlStyle::TouchButtons;
  bool left = (touchStyle && held(leftButton)) || in.key("left") || in.key("a");
  bool right = (touchStyle && held(rightButton)) || in.key("right") || in.key("d");
  float want = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  float rate = want == 0 || (digitalSteer_ != 0 && std::signbit(want) != std::signbit(digitalSteer_)) ? centreRate : steerRate;
  digitalSteer_ = towards(digitalSteer_, want, rate * dt);

  // The wheel and the gamepad's stick are analogue: whichever turns furthest steers.
  auto stronger = [](float a, float b) { return std::abs(b) > std::abs(a) ? b : a; };
  float steer = stronger(stronger(digitalSteer_, in.axis("Gamepad Steer")), mousePedalSteer());
  if (!touchStyle)
    if (SteeringWheel* w = steeringWheel.get()) steer = stronger(steer, w->steer());

  gearKeys();
  // Keys press fully, the gamepad's triggers by how far they are pulled. Up and the right trigger
  // pull ahead, down and the left trigger back up; the on-screen pedals are gas and brake in the
  // gear the selector shows.
  const float ahead = in.key("up") || in.key("w") ? 1.0f : std::clamp(in.axis("Gamepad Gas"), 0.0f, 1.0f);
  const float back = in.key("down") || in.key("s") ? 1.0f : std::clamp(in.axis("Gamepad Brake"), 0.0f, 1.0f);
  const bool gas = held(gasButton), space = in.key("space");
  const bool reversing = reverseBySelector(ahead, back, gas);
  // In reverse the keys and triggers swap: the one that backs up drives, the other brakes.
  const float drivePedal = reversing ? back : ahead;
  const float brakePedal = reversing ? ahead : back;
  float throttle = gas ? 1.0f : drivePedal;
  float brake = held(brakeButton) || space ? 1.0f : brakePedal;
  out_ = {std::clamp(steer, -1.0f, 1.0f), throttle, brake, space};
  write();
}

}  // namespace hf
