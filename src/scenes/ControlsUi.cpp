/*
 * Builds the touch controls as object trees and hands back the components that callers need.
 * uiPanel is the common brick: a placed, coloured rectangle to which the builders add behaviour
 * such as PointerEvents, Slider or TouchJoystick. The builders then store pointers to these parts
 * in DrivingControls, GearSelector or OnFootWidgets, so those fields are filled by the time the
 * functions return.
 */
#include "scenes/ControlsUi.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/DrivingControls.h"
#include "engine/vehicle/GearSelector.h"
#include "engine/vehicle/SteeringWheel.h"
#include "engine/vehicle/TouchJoystick.h"

namespace scenes {

using namespace hf;

// A null label adds no child object, and fontSize then has no effect. The label is a stretched
// child, so it follows the panel's rectangle.
GameObject* uiPanel(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 at, Vec2 size, Vec4 colour,
                    const char* label, float fontSize) {
  GameObject* o = w.createObject(name, parent);
  o->addComponent<RectTransform>()->place(anchor, at, size);
  o->addComponent<Image>()->color = colour;
  if (label) {
    GameObject* t = w.createObject("Label", o);
    t->addComponent<RectTransform>()->stretch();
    auto* text = t->addComponent<Text>();
    text->text = label;
    text->fontSize = fontSize;
  }
  return o;
}

GameObject* uiCanvas(World& w, const char* name, int sortOrder) {
  GameObject* c = w.createObject(name);
  c->addComponent<Canvas>()->sortOrder = sortOrder;
  c->addComponent<RectTransform>();
  return c;
}

DrivingControls* addDrivingWidgets(World& w, GameObject& drive) {
  const Vec4 key = kKeyColour, pressed = kPressedColour;
  auto* controls = drive.addComponent<DrivingControls>();
  // Both buttons hang under one object, so the pair can be shown or hidden with a single switch.
  GameObject* steer = w.createObject("SteerButtons", &drive);
  steer->addComponent<RectTransform>()->stretch();
  controls->steerButtons = steer;
  controls->leftButton = uiPanel(w, "Left", steer, {0, 0}, {150, 170}, {190, 190}, key, "<")->addComponent<PointerEvents>();
  controls->rightButton = uiPanel(w, "Right", steer, {0, 0}, {370, 170}, {190, 190}, key, ">")->addComponent<PointerEvents>();
  // The wheel takes the same lower-left corner as the two buttons, as the other way of steering.
  GameObject* wheel = uiPanel(w, "SteeringWheel", &drive, {0, 0}, {300, 300}, {400, 400}, key, "Steer");
  controls->steeringWheel = wheel->addComponent<SteeringWheel>();
  // The mark sits 168 above the wheel's centre and is 50 high, so it reaches 193, just inside the
  // wheel's half-width of 200.
  GameObject* mark = uiPanel(w, "RimMark", wheel, {0.5f, 0.5f}, {0, 168}, {50, 50}, pressed);
  // The mark takes no touches itself, so a finger landing on it still grips the wheel below.
  mark->getComponent<Image>()->raycastTarget = false;
  controls->steeringWheel->rimMark = mark->getComponent<RectTransform>();
  controls->gasButton = uiPanel(w, "Gas", &drive, {1, 0}, {-150, 190}, {170, 240}, key, "Gas")->addComponent<PointerEvents>();
  controls->brakeButton = uiPanel(w, "Brake", &drive, {1, 0}, {-350, 160}, {170, 180}, key, "Brake")->addComponent<PointerEvents>();

  GameObject* gear = uiPanel(w, "GearSelector", &drive, {1, 0.5f}, {-120, 140}, {90, 380}, key);
  auto* slider = gear->addComponent<Slider>();
  // Top to bottom puts drive at the upper end, in the same order as the D, N and R indicators.
  slider->direction = Slider::Direction::TopToBottom;
  // The lever clicks into D, N and R: a tap near the top is drive, not the edge of neutral.
  slider->pointerStep = 0.5f;
  GameObject* handle = uiPanel(w, "Handle", gear, {0.5f, 1}, {0, 0}, {110, 60}, {0.95f, 0.95f, 0.95f, 0.85f});
  // The handle lets touches through to the track, which carries the Slider.
  handle->getComponent<Image>()->raycastTarget = false;
  slider->handleRect = handle->getComponent<RectTransform>();
  auto* selector = gear->addComponent<GearSelector>();
  selector->slider = slider;
  // The indicators stand 150 apart at heights 290, 140 and -10, centred on the selector's own 140,
  // so each lies beside its part of the lever's travel.
  selector->driveIndicator = uiPanel(w, "DriveIndicator", &drive, {1, 0.5f}, {-230, 290}, {80, 80}, pressed, "D");
  selector->neutralIndicator = uiPanel(w, "NeutralIndicator", &drive, {1, 0.5f}, {-230, 140}, {80, 80}, pressed, "N");
  selector->reverseIndicator = uiPanel(w, "ReverseIndicator", &drive, {1, 0.5f}, {-230, -10}, {80, 80}, pressed, "R");
  // Only D stays lit, so the selector's display begins in drive.
  selector->neutralIndicator->setActive(false);
  selector->reverseIndicator->setActive(false);
  controls->gearSelector = selector;
  return controls;
}

OnFootWidgets addOnFootWidgets(World& w, GameObject& fp) {
  OnFootWidgets out;
  // Created before the joystick so that it lies beneath it: a touch on the stick walks, and one
  // elsewhere looks around.
  GameObject* look = w.createObject("LookArea", &fp);
  look->addComponent<RectTransform>()->stretch();
  out.lookArea = look->addComponent<DragArea>();
  GameObject* stick = uiPanel(w, "Joystick", &fp, {0, 0}, {260, 260}, {300, 300}, kKeyColour);
  out.joystick = stick->addComponent<TouchJoystick>();
  GameObject* knob = uiPanel(w, "Knob", stick, {0.5f, 0.5f}, {0, 0}, {120, 120}, {1, 1, 1, 0.7f});
  // The knob lies over the middle of the stick, so it must let touches pass to the TouchJoystick
  // on its parent.
  knob->getComponent<Image>()->raycastTarget = false;
  out.joystick->knob = knob->getComponent<RectTransform>();
  return out;
}

}  // namespace scenes
