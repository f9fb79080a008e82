#include "scenes/TestTrackActors.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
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
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/Walker.h"

namespace scenes {

using namespace hf;

namespace {

// Where the walker stands at the start and after getting out: beside the tractor's left door.
constexpr float kBesideTractor = 3.2f;  // metres to the tractor's left

GameObject* panel(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 at, Vec2 size, Vec4 colour,
                  const char* label = nullptr) {
  GameObject* o = w.createObject(name, parent);
  o->addComponent<RectTransform>()->place(anchor, at, size);
  o->addComponent<Image>()->color = colour;
  if (label) {
    GameObject* t = w.createObject("Label", o);
    t->addComponent<RectTransform>()->stretch();
    auto* text = t->addComponent<Text>();
    text->text = label;
    text->fontSize = 40;
  }
  return o;
}

GameObject* canvas(World& w, const char* name) {
  GameObject* c = w.createObject(name);
  c->addComponent<Canvas>();
  c->addComponent<RectTransform>();
  return c;
}

// Gets the walker into the tractor and out again: the sandbox's stand-in for the level's own flow.
struct SeatSwitch : Component {
  Ref<GameObject> walker, tractor, fpCanvas, driveCanvas, enterButton;

  void onTriggerEnter(Collider& c) override {
    if (c.gameObject().compareTag("Player") && enterButton) enterButton->setActive(true);
  }
  void onTriggerExit(Collider& c) override {
    if (c.gameObject().compareTag("Player") && enterButton) enterButton->setActive(false);
  }
  void getIn() {
    if (!tractor) return;
    if (auto* vc = tractor->getComponent<VehicleController>(); vc && !vc->engineRunning()) vc->startEngine();
    if (GameObject* smoke = tractor->findChild("ExhaustSmoke"))
      if (auto* ps = smoke->getComponent<ParticleSystem>()) ps->play();
    driveCanvas->setActive(true);
    fpCanvas->setActive(false);
    walker->setActive(false);
  }
  void getOut() {
    if (!tractor) return;
    const Transform& t = tractor->transform();
    Vec3 side = t.position() - t.right() * kBesideTractor;
    walker->transform().setPositionAndRotation({side.x, t.position().y, side.z}, lookRotation({t.forward().x, 0, t.forward().z}));
    driveCanvas->setActive(false);
    fpCanvas->setActive(true);
    enterButton->setActive(false);
    walker->setActive(true);
  }
};

}  // namespace

void addTestTrackActors(World& w, GameObject& tractor) {
  const Vec4 key{0.1f, 0.1f, 0.12f, 0.55f}, pressed{0.9f, 0.75f, 0.2f, 0.9f};

  // --- on foot
  GameObject* fp = canvas(w, "FPCanvas");
  GameObject* look = w.createObject("LookArea", fp);
  look->addComponent<RectTransform>()->stretch();
  auto* drag = look->addComponent<DragArea>();
  GameObject* stick = panel(w, "Joystick", fp, {0, 0}, {260, 260}, {300, 300}, key);
  auto* joystick = stick->addComponent<TouchJoystick>();
  GameObject* knob = panel(w, "Knob", stick, {0.5f, 0.5f}, {0, 0}, {120, 120}, {1, 1, 1, 0.7f});
  knob->getComponent<Image>()->raycastTarget = false;
  joystick->knob = knob->getComponent<RectTransform>();
  GameObject* enter = panel(w, "EnterButton", fp, {1, 0}, {-220, 220}, {260, 140}, pressed, "Enter");
  auto* enterClick = enter->addComponent<Button>();
  enter->setActive(false);

  const Transform& t = tractor.transform();
  GameObject* walkerObj = w.createObject("FirstPersonCharacter");
  Vec3 side = t.position() - t.right() * kBesideTractor;
  // Facing the tractor, so that the player sees it first.
  walkerObj->transform().setPositionAndRotation({side.x, 0, side.z}, lookRotation(t.right()));
  // Its camera draws over the follow camera while the player is on foot.
  GameObject* eye = w.createObject("Camera", walkerObj);
  eye->addComponent<Camera>()->depth = 1;
  auto* walker = walkerObj->addComponent<Walker>();
  walker->joystick = joystick;
  walker->lookArea = drag;

  // --- driving
  GameObject* drive = canvas(w, "DriveCanvas");
  auto* controls = drive->addComponent<DrivingControls>();
  GameObject* steer = w.createObject("SteerButtons", drive);
  steer->addComponent<RectTransform>()->stretch();
  controls->steerButtons = steer;
  controls->leftButton = panel(w, "Left", steer, {0, 0}, {150, 170}, {190, 190}, key, "<")->addComponent<PointerEvents>();
  controls->rightButton = panel(w, "Right", steer, {0, 0}, {370, 170}, {190, 190}, key, ">")->addComponent<PointerEvents>();
  GameObject* wheel = panel(w, "SteeringWheel", drive, {0, 0}, {300, 300}, {400, 400}, key, "Steer");
  controls->steeringWheel = wheel->addComponent<SteeringWheel>();
  GameObject* mark = panel(w, "RimMark", wheel, {0.5f, 0.5f}, {0, 168}, {50, 50}, pressed);
  mark->getComponent<Image>()->raycastTarget = false;
  controls->steeringWheel->rimMark = mark->getComponent<RectTransform>();
  controls->gasButton = panel(w, "Gas", drive, {1, 0}, {-150, 190}, {170, 240}, key, "Gas")->addComponent<PointerEvents>();
  controls->brakeButton = panel(w, "Brake", drive, {1, 0}, {-350, 160}, {170, 180}, key, "Brake")->addComponent<PointerEvents>();

  GameObject* gear = panel(w, "GearSelector", drive, {1, 0.5f}, {-120, 170}, {90, 380}, key);
  auto* slider = gear->addComponent<Slider>();
  slider->direction = Slider::Direction::TopToBottom;
  GameObject* handle = panel(w, "Handle", gear, {0.5f, 1}, {0, 0}, {110, 60}, {0.95f, 0.95f, 0.95f, 0.85f});
  handle->getComponent<Image>()->raycastTarget = false;
  slider->handleRect = handle->getComponent<RectTransform>();
  auto* selector = gear->addComponent<GearSelector>();
  selector->slider = slider;
  selector->driveIndicator = panel(w, "DriveIndicator", drive, {1, 0.5f}, {-230, 320}, {80, 80}, pressed, "D");
  selector->neutralIndicator = panel(w, "NeutralIndicator", drive, {1, 0.5f}, {-230, 170}, {80, 80}, pressed, "N");
  selector->reverseIndicator = panel(w, "ReverseIndicator", drive, {1, 0.5f}, {-230, 20}, {80, 80}, pressed, "R");
  selector->neutralIndicator->setActive(false);
  selector->reverseIndicator->setActive(false);
  controls->gearSelector = selector;

  GameObject* style = panel(w, "SteerStyleButton", drive, {0, 1}, {140, -110}, {220, 120}, key, "Wheel");
  auto* styleClick = style->addComponent<Button>();
  Text* styleLabel = style->findChild("Label")->getComponent<Text>();
  styleClick->onClick.addListener([&w, styleLabel] {
    bool touch = DrivingControls::style(w) == ControlStyle::TouchButtons;
    DrivingControls::setStyle(w, touch ? ControlStyle::SteeringWheel : ControlStyle::TouchButtons);
    styleLabel->text = touch ? "Buttons" : "Wheel";
  });
  GameObject* exit = panel(w, "ExitButton", drive, {0, 1}, {400, -110}, {220, 120}, key, "Exit");
  auto* exitClick = exit->addComponent<Button>();
  drive->setActive(false);

  auto* seat = walkerObj->addComponent<SeatSwitch>();
  seat->walker = walkerObj;
  seat->tractor = &tractor;
  seat->fpCanvas = fp;
  seat->driveCanvas = drive;
  seat->enterButton = enter;
  enterClick->onClick.addListener(seat, &SeatSwitch::getIn);
  exitClick->onClick.addListener(seat, &SeatSwitch::getOut);
}

}  // namespace scenes
