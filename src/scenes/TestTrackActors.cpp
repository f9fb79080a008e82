#include "scenes/TestTrackActors.h"

#include "scenes/ControlsUi.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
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
#include "vehicle/CouplingGuide.h"
#include "vehicle/GamePlay.h"

#include <string_view>
#include <utility>

namespace scenes {

using namespace hf;

namespace {

// Where the walker stands at the start and after getting out: beside the tractor's left door.
constexpr float kBesideTractor = 3.2f;  // metres to the tractor's left

GameObject* panel(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 at, Vec2 size, Vec4 colour,
                  const char* label = nullptr) {
  return uiPanel(w, name, parent, anchor, at, size, colour, label);
}

GameObject* canvas(World& w, const char* name) { return uiCanvas(w, name); }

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
    // The engine starts with the player at the wheel (its sounds and smoke come with it).
    auto* vc = tractor->getComponent<VehicleController>();
    if (auto* gp = tractor->getComponent<GamePlay>(); gp && vc && !vc->engineRunning())
      gp->StartEngine();
    else if (vc && !vc->engineRunning())
      vc->startEngine();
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
  OnFootWidgets foot = addOnFootWidgets(w, *fp);
  auto* drag = foot.lookArea;
  auto* joystick = foot.joystick;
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
  addDrivingWidgets(w, *drive);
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

  // The coupling guide: heading error and gap to the drawbar while backing up in the hitch zone.
  GameObject* guidePanel = panel(w, "CouplingGuide", drive, {0.5f, 1}, {0, -110}, {440, 130}, key);
  auto* guide = drive->addComponent<CouplingGuide>();
  guide->GuidePanel = guidePanel;
  for (auto [name, y] : {std::pair{"HeadingText", 30.0f}, std::pair{"GapText", -30.0f}}) {
    GameObject* line = w.createObject(name, guidePanel);
    line->addComponent<RectTransform>()->place({0.5f, 0.5f}, {0, y}, {420, 56});
    auto* text = line->addComponent<Text>();
    text->fontSize = 40;
    (std::string_view(name) == "HeadingText" ? guide->HeadingText : guide->GapText) = text;
  }
  guidePanel->setActive(false);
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
