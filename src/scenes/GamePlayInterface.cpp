// The interface of "GamePlay", in the 1920x1080 canvas layout: the level intro, the on-foot canvas,
// the driving canvas with the engine button, the driving panel, the hitch panel, the pause panel,
// the three end panels, the minimap's frame, the hint layer that stays up through the level, and the
// fade. The on-foot character stands here too, since it is one with its canvas.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/physics/Collider.h"
#include "engine/vehicle/TouchJoystick.h"
#include "engine/vehicle/Walker.h"
#include "scenes/ControlsUi.h"
#include "scenes/GamePlayBuild.h"
#include "scenes/GamePlayLayout.h"

namespace scenes::gameplay {

using namespace hf;

namespace {

// Canvas draw order, bottom first.
constexpr int kDragOrder = 0, kOnFootOrder = 1, kDriveOrder = 2, kPlayOrder = 5, kHintOrder = 6, kFadeOrder = 20;

const Vec4 kPanelColour{0.05f, 0.07f, 0.09f, 0.82f};
const Vec4 kGo{0.2f, 0.65f, 0.25f, 0.95f};
const Vec4 kAction{0.85f, 0.45f, 0.1f, 0.95f};
const Vec4 kPlain{0.2f, 0.3f, 0.45f, 0.95f};

Text* text(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 at, Vec2 size, const char* value,
           float fontSize, TextAlign align = TextAlign::Center) {
  GameObject* o = w.createObject(name, parent);
  o->addComponent<RectTransform>()->place(anchor, at, size);
  auto* t = o->addComponent<Text>();
  t->text = value;
  t->fontSize = fontSize;
  t->alignment = align;
  return t;
}

GameObject* button(Build& b, const char* name, GameObject* parent, Vec2 anchor, Vec2 at, Vec2 size, Vec4 colour,
                   const char* label, float fontSize = 44) {
  GameObject* o = uiPanel(b.w, name, parent, anchor, at, size, colour, label, fontSize);
  o->addComponent<Button>();
  b.ui.buttons.emplace_back(name, o);
  return o;
}

GameObject* stretched(World& w, const char* name, GameObject* parent, Vec4 colour) {
  GameObject* o = w.createObject(name, parent);
  o->addComponent<RectTransform>()->stretch();
  o->addComponent<Image>()->color = colour;
  return o;
}

// A centred panel with a title; the end and pause panels.
GameObject* dialog(Build& b, const char* name, const char* title, Vec4 titleColour) {
  World& w = b.w;
  GameObject* shade = stretched(w, name, b.ui.playUi, {0, 0, 0, 0.45f});
  GameObject* box = uiPanel(w, "Box", shade, {0.5f, 0.5f}, {0, 0}, {1100, 720}, kPanelColour);
  Text* t = text(w, "Title", box, {0.5f, 1}, {0, -50}, {1000, 110}, title, 84);
  t->color = titleColour;
  shade->setActive(false);
  return box;
}

// Replay and home, side by side at the bottom of a dialog.
void leaveButtons(Build& b, GameObject* box, float y) {
  button(b, "OnReplay", box, {0.5f, 0}, {-230, y}, {400, 120}, kPlain, "Replay");
  button(b, "OnHomeClick", box, {0.5f, 0}, {230, y}, {400, 120}, kPlain, "Home");
}

void buildOnFoot(Build& b) {
  World& w = b.w;
  Interface& ui = b.ui;
  ui.fpCanvas = uiCanvas(w, "FPCanvas", kOnFootOrder);
  OnFootWidgets foot = addOnFootWidgets(w, *ui.fpCanvas);
  ui.instructionText =
      &text(w, "InstructionText", ui.fpCanvas, {0.5f, 0}, {0, 90}, {1400, 70}, "Walk: WASD, the arrows or a stick. Look: drag, the mouse or the right stick", 40)->gameObject();
  ui.enterText =
      &text(w, "EnterText", ui.fpCanvas, {0.5f, 0}, {-60, 170}, {1000, 80}, "Get in: E or Enter, A on a gamepad, or tap Enter", 44)->gameObject();
  ui.enterText->setActive(false);
  ui.enterButton = button(b, "EnterButton", ui.fpCanvas, {1, 0}, {-220, 220}, {300, 160}, kGo, "Enter", 56);
  ui.enterButton->setActive(false);
  ui.fpCanvas->setActive(false);

  // The walker with its eye camera, drawn over the follow camera while the player is on foot.
  GameObject* walkerObj = w.createObject("FirstPersonCharacter");
  const auto& s = b.layout.onFootStart;
  walkerObj->transform().setPositionAndRotation(b.at(s.x, s.z, 0.05f), angleAxis(s.heading, kUp));
  GameObject* eye = w.createObject("Camera", walkerObj);
  auto* cam = eye->addComponent<Camera>();
  cam->depth = 1;
  cam->farClipPlane = 250;
  auto* walker = walkerObj->addComponent<Walker>();
  walker->joystick = foot.joystick;
  walker->lookArea = foot.lookArea;
  walkerObj->setActive(false);
  b.env.firstPersonCharacter = walkerObj;
}

void buildDriving(Build& b) {
  World& w = b.w;
  Interface& ui = b.ui;
  ui.driveCanvas = uiCanvas(w, "DriveCanvas", kDriveOrder);
  addDrivingWidgets(w, *ui.driveCanvas);
  ui.startEngineButton =
      button(b, "OnStartEngineClick", ui.driveCanvas, {0.5f, 0}, {0, 300}, {480, 150}, kGo, "Start engine", 54);
  ui.driveCanvas->setActive(false);
}

void buildPlayPanel(Build& b) {
  World& w = b.w;
  Interface& ui = b.ui;
  ui.playPanel = w.createObject("PlayPanel", ui.playUi);
  ui.playPanel->addComponent<RectTransform>()->stretch();
  // The top strip's middle is the banner's; the clock and the hint hang below it.
  GameObject* clock = uiPanel(w, "Clock", ui.playPanel, {0.5f, 1}, {0, -215}, {300, 100}, kPanelColour);
  ui.timeLeft = text(w, "TimeLeft", clock, {0.5f, 0.5f}, {0, 0}, {300, 100}, "--:--", 64);
  GameObject* readout = uiPanel(w, "Readout", ui.playPanel, {0.5f, 0}, {0, 70}, {520, 100}, kPanelColour);
  ui.speedText = text(w, "SpeedText", readout, {0, 0.5f}, {20, 0}, {260, 90}, "0 km/h", 52);
  ui.gearText = text(w, "GearText", readout, {1, 0.5f}, {-20, 0}, {220, 90}, "Gear: D1", 44);

  // The top row: camera, lights, steering style, horn, pause.
  const Vec2 size{120, 110};
  button(b, "ChangeCamera", ui.playPanel, {0, 1}, {75, -70}, size, kPlain, "Cam", 38);
  GameObject* lights = button(b, "OnHeadlightsButtonClick", ui.playPanel, {0, 1}, {205, -70}, size, kPlain, nullptr);
  ui.headlightsOnIcon = uiPanel(w, "HeadlightsOn", lights, {0.5f, 0.5f}, {0, 0}, size, {0, 0, 0, 0}, "Lights", 34);
  ui.headlightsOffIcon = uiPanel(w, "HeadlightsOff", lights, {0.5f, 0.5f}, {0, 0}, size, {0.95f, 0.85f, 0.3f, 0.6f}, "Lights off", 26);
  ui.headlightsOffIcon->setActive(false);
  GameObject* style = button(b, "SwitchBtweenArrowSteer", ui.playPanel, {0, 1}, {335, -70}, size, kPlain, nullptr);
  ui.steerIcon = uiPanel(w, "Steer", style, {0.5f, 0.5f}, {0, 0}, size, {0, 0, 0, 0}, "Wheel", 34);
  ui.arrowIcon = uiPanel(w, "Arrow", style, {0.5f, 0.5f}, {0, 0}, size, {0, 0, 0, 0}, "Buttons", 30);
  ui.arrowIcon->setActive(false);
  ui.hornButton = uiPanel(w, "Horn", ui.playPanel, {1, 1}, {-205, -70}, size, kPlain, "Horn", 38);
  ui.hornButton->addComponent<PointerEvents>();
  button(b, "OnPauseClick", ui.playPanel, {1, 1}, {-75, -70}, size, kPlain, "Pause", 34);

  ui.exitButton = button(b, "ExitVehicleAndAttachTractorButton", ui.playPanel, {0.5f, 0.5f}, {0, -60}, {620, 150}, kAction,
                         "Get out and hitch", 54);
  ui.exitButton->setActive(false);

  // The coupling guide: heading error, the ball's miss to the side and the ball-to-eye gap, while
  // the tractor is in the zone. Right of the tractor, which the player watches while backing up,
  // and clear of the load and its drawbar, which the view over the roof shows just above the tractor.
  ui.couplingGuide = uiPanel(w, "CouplingGuide", ui.playPanel, {1, 1}, {-340, -470}, {470, 220}, kPanelColour);
  ui.headingErrorText = text(w, "HeadingError", ui.couplingGuide, {0.5f, 1}, {0, -12}, {450, 62}, "Heading --", 36);
  ui.sidewaysText = text(w, "Sideways", ui.couplingGuide, {0.5f, 1}, {0, -74}, {450, 62}, "Sideways --", 36);
  ui.gapText = text(w, "BallGap", ui.couplingGuide, {0.5f, 0}, {0, 12}, {450, 70}, "Gap --", 42);
  ui.couplingGuide->setActive(false);
  ui.playPanel->setActive(false);
}

void buildPanels(Build& b) {
  World& w = b.w;
  Interface& ui = b.ui;
  // The hitch view's panel.
  // Over the driving controls, which have nothing to do in the hitch view.
  ui.tractorAttachingPanel = stretched(w, "TractorAttachingPanel", ui.playUi, {0, 0, 0, 0.45f});
  ui.attachButton = button(b, "OnAttachCar", ui.tractorAttachingPanel, {0.5f, 0.5f}, {0, -200}, {520, 160}, kGo, "Hitch", 64);
  ui.tractorAttachingPanel->setActive(false);

  GameObject* pause = dialog(b, "PausePanel", "Paused", {1, 1, 1, 1});
  ui.pausePanel = &pause->transform().parent()->gameObject();
  button(b, "OnResumeClick", pause, {0.5f, 0.5f}, {0, 115}, {500, 130}, kGo, "Resume", 56);
  text(w, "ViewDistanceLabel", pause, {0.5f, 0.5f}, {-330, -20}, {300, 60}, "View distance", 38);
  GameObject* track = uiPanel(w, "CameraFarSlider", pause, {0.5f, 0.5f}, {90, -20}, {480, 40}, {0.3f, 0.3f, 0.35f, 1});
  ui.cameraFarSlider = track->addComponent<Slider>();
  ui.cameraFarSlider->setRange(50, 400);
  ui.cameraFarSlider->setWholeNumbers(true);
  // The slider sets the fill's and the handle's anchors; their sizes are what they add to them.
  GameObject* fill = uiPanel(w, "Fill", track, {0, 0.5f}, {0, 0}, {0, 0}, {0.3f, 0.7f, 0.35f, 1});
  fill->getComponent<Image>()->raycastTarget = false;
  ui.cameraFarSlider->fillRect = fill->getComponent<RectTransform>();
  GameObject* handle = uiPanel(w, "Handle", track, {0.5f, 0.5f}, {0, 0}, {44, 30}, {0.95f, 0.95f, 0.95f, 1});
  handle->getComponent<Image>()->raycastTarget = false;
  ui.cameraFarSlider->handleRect = handle->getComponent<RectTransform>();
  ui.cameraFarText = text(w, "CameraFarText", pause, {0.5f, 0.5f}, {420, -20}, {160, 60}, "150", 40);
  button(b, "RateUs", pause, {0.5f, 0.5f}, {0, -120}, {300, 80}, kPlain, "Rate us", 36);
  leaveButtons(b, pause, 50);

  GameObject* timesUp = dialog(b, "TimesUpPanel", "Time's up!", {1, 0.75f, 0.3f, 1});
  ui.timesUpPanel = &timesUp->transform().parent()->gameObject();
  text(w, "Message", timesUp, {0.5f, 0.5f}, {0, 40}, {1000, 70}, "The clock ran out before the load was in the bay", 40);
  leaveButtons(b, timesUp, 50);

  GameObject* fail = dialog(b, "LevelFailPanel", "Level failed", {1, 0.35f, 0.3f, 1});
  ui.levelFailPanel = &fail->transform().parent()->gameObject();
  ui.levelFailMessage =
      text(w, "Message", fail, {0.5f, 0.5f}, {0, 40}, {1000, 70}, "Mind the hurdles, the water and the cargo", 40);
  leaveButtons(b, fail, 50);

  GameObject* done = dialog(b, "LevelCompletePanel", "Level complete!", {0.45f, 1, 0.45f, 1});
  ui.levelCompletePanel = &done->transform().parent()->gameObject();
  text(w, "RewardLabel", done, {0.5f, 0.5f}, {-150, 130}, {260, 90}, "Reward", 52);
  ui.rewardText = text(w, "RewardText", done, {0.5f, 0.5f}, {110, 130}, {240, 90}, "0", 64);
  ui.rewardText->color = {1, 0.85f, 0.2f, 1};
  button(b, "OnNextLevel", done, {0.5f, 0.5f}, {0, -10}, {560, 130}, kGo, "Next level", 56);
  for (int i = 0; i < 4; ++i) {
    static const char* names[4] = {"SiblingGame1", "SiblingGame2", "SiblingGame3", "SiblingGame4"};
    button(b, names[i], done, {0.5f, 0}, {-375.0f + 250.0f * static_cast<float>(i), 200}, {220, 70}, kPlain, "More games", 28);
  }
  leaveButtons(b, done, 50);
}

// The minimap's frame: four bars around the minimap cameras' viewport.
void buildMinimapFrame(Build& b) {
  World& w = b.w;
  b.ui.minimapBg = w.createObject("MinimapBG", b.ui.playUi);
  auto* rt = b.ui.minimapBg->addComponent<RectTransform>();
  const Vec4 r = layout::kMinimapRect;
  rt->anchorMin = {r.x, r.y};
  rt->anchorMax = {r.x + r.z, r.y + r.w};
  rt->sizeDelta = {0, 0};
  const Vec4 edge{0.95f, 0.95f, 0.9f, 0.9f};
  constexpr float t = 8;
  auto bar = [&](const char* name, Vec2 aMin, Vec2 aMax, Vec2 size) {
    GameObject* o = w.createObject(name, b.ui.minimapBg);
    auto* br = o->addComponent<RectTransform>();
    br->anchorMin = aMin;
    br->anchorMax = aMax;
    br->sizeDelta = size;
    o->addComponent<Image>()->color = edge;
  };
  bar("Top", {0, 1}, {1, 1}, {2 * t, t});
  bar("Bottom", {0, 0}, {1, 0}, {2 * t, t});
  bar("Left", {0, 0}, {0, 1}, {t, 2 * t});
  bar("Right", {1, 0}, {1, 1}, {t, 2 * t});
  b.ui.minimapBg->setActive(false);
}

}  // namespace

void buildInterface(Build& b) {
  World& w = b.w;
  Interface& ui = b.ui;
  GameObject* drag = uiCanvas(w, "DragCanvas", kDragOrder);
  ui.mobileDragPanel = w.createObject("MobileDragPanel", drag);
  ui.mobileDragPanel->addComponent<RectTransform>()->stretch();
  ui.mobileDragPanel->addComponent<DragArea>();

  buildOnFoot(b);
  buildDriving(b);

  ui.playUi = uiCanvas(w, "PlayUI", kPlayOrder);
  // The intro: the level's number and task, and the start button.
  ui.introPanel = stretched(w, "LevelIntroPanel", ui.playUi, {0, 0, 0, 0});
  GameObject* card = uiPanel(w, "Card", ui.introPanel, {0.5f, 0}, {0, 60}, {1500, 400}, kPanelColour);
  ui.levelNumber = text(w, "LevelNumber", card, {0.5f, 1}, {0, -40}, {1400, 90}, "", 76);
  ui.levelDescription = text(w, "LevelDescription", card, {0.5f, 1}, {0, -150}, {1440, 90}, "", 40);
  button(b, "OnStartLevelClick", card, {0.5f, 0}, {0, 40}, {460, 130}, kGo, "Start", 60);

  buildPlayPanel(b);
  buildMinimapFrame(b);
  buildPanels(b);

  // The next step, in view through the whole level.
  GameObject* hint = uiCanvas(w, "HintLayer", kHintOrder);
  ui.hintLayer = hint;
  // Between the minimap and the gear selector, under the clock.
  ui.hintBackdrop = uiPanel(w, "HintBackdrop", hint, {0.5f, 1}, {0, -322}, {1120, 120}, {0.05f, 0.07f, 0.09f, 0.55f});
  ui.hintBackdrop->setActive(false);
  ui.hintText = text(w, "HintText", hint, {0.5f, 1}, {0, -325}, {1100, 66}, "", 50);
  ui.hintKeysText = text(w, "HintKeys", hint, {0.5f, 1}, {0, -392}, {1100, 48}, "", 30);
  ui.hintKeysText->color = {0.85f, 0.9f, 0.95f, 1};

  ui.fadeCanvas = uiCanvas(w, "FadeInOutCanvas", kFadeOrder);
  GameObject* fade = stretched(w, "FadeInOutImage", ui.fadeCanvas, {0, 0, 0, 0});
  ui.fadeImage = fade->getComponent<Image>();
  ui.fadeCanvas->setActive(false);
}

}  // namespace scenes::gameplay
