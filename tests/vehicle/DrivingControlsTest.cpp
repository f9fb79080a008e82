/*
 * Feeds simulated fingers, mouse, keys and gamepad axes into a driving canvas and checks what
 * arrives in the vehicle's controls, gear and indicators. Each test builds a tractor on flat
 * ground, the canvas, the gear selector or a mix of these, runs a frame so they find each other,
 * then changes input and steps time before it checks. Input keeps its state between steps, so a
 * key, axis or finger stays down until the test lets it go. The gear tests add a slider-driven
 * selector, which works alone from slider values or is handed to the driving controls so that
 * keys, triggers and pedals can use it.
 */
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"
#include "engine/vehicle/DrivingControls.h"
#include "engine/vehicle/GearSelector.h"
#include "engine/vehicle/SteeringWheel.h"
#include "engine/vehicle/VehicleController.h"
#include "support/TestWorld.h"
#include "vehicle/FlatGround.h"

#include <cmath>

using namespace hf;
using hf::test::WorldTest;

namespace {
struct DrivingControlsTest : WorldTest {
  void SetUp() override {
    WorldTest::SetUp();
    hf::test::flatGround(w(), 80);
  }

  // Nothing hands this vehicle to the controls or the selector: they find it in the world
  // themselves, which is why tests can build it before or after them.
  VehicleController* makeTractor() {
    GameObject* t = w().createObject("Tractor");
    t->transform().setPosition({0, 1, 0});
    t->addComponent<RigidBody>()->setMass(1500);
    t->addComponent<BoxCollider>()->setSize({2, 1, 4});
    auto* vc = t->addComponent<VehicleController>();
    // Four wheels, one per corner of the 2 by 4 body. The front pair (z > 0) gets the first flag
    // and the rear pair the other two.
    for (float x : {-0.9f, 0.9f})
      for (float z : {-1.4f, 1.4f}) vc->addWheel({{x, -0.3f, z}, 0.45f, z > 0, z < 0, z < 0, {}});
    return vc;
  }

  // `at` is the widget's lower-left corner in canvas units, not its centre: {150, 150} with size
  // {160, 160} covers 150 to 310 on both axes. The Image gives the widget something for pointers
  // to hit.
  GameObject* widget(const char* name, GameObject* parent, Vec2 at, Vec2 size) {
    GameObject* o = w().createObject(name, parent);
    o->addComponent<RectTransform>()->place({0, 0}, at, size);
    o->addComponent<Image>();
    return o;
  }

  // A driving canvas as the scenes build it.
  DrivingControls* makeControls() {
    GameObject* canvas = w().createObject("DriveCanvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<RectTransform>();
    // The steering buttons share one parent so that a style switch can hide both at once. Their
    // area overlaps the wheel's (Left reaches 310, the wheel starts at x 300 and y 250), so the
    // two styles must not be active together.
    GameObject* steer = w().createObject("SteerButtons", canvas);
    steer->addComponent<RectTransform>()->stretch();
    auto* c = canvas->addComponent<DrivingControls>();
    c->steerButtons = steer;
    c->leftButton = widget("Left", steer, {150, 150}, {160, 160})->addComponent<PointerEvents>();
    c->rightButton = widget("Right", steer, {350, 150}, {160, 160})->addComponent<PointerEvents>();
    c->gasButton = widget("Gas", canvas, {1750, 150}, {160, 200})->addComponent<PointerEvents>();
    c->brakeButton = widget("Brake", canvas, {1550, 150}, {160, 200})->addComponent<PointerEvents>();
    GameObject* wheel = widget("Wheel", canvas, {300, 250}, {400, 400});
    c->steeringWheel = wheel->addComponent<SteeringWheel>();
    // The mark is a child of the wheel, so its position is read relative to the wheel and not to
    // the canvas.
    c->steeringWheel->rimMark = widget("RimMark", wheel, {0, 0}, {40, 40})->getComponent<RectTransform>();
    return c;
  }

  // Gives the point in screen pixels, as Input expects. The rectangle is dereferenced unchecked,
  // so the button must have one when this is called; the tests run a frame first.
  Vec2 centre(const Ref<PointerEvents>& b) { return Ui::of(w()).screenRect(b->gameObject())->center(); }
  Input& input() { return Input::of(w()); }
};
}  // namespace

TEST_F(DrivingControlsTest, TouchButtonsSteerGraduallyAndDriveTheVehicle) {
  VehicleController* vc = makeTractor();
  DrivingControls* c = makeControls();
  frames(1);
  EXPECT_EQ(c->target(), vc);
  EXPECT_EQ(c->shownStyle(), ControlStyle::TouchButtons);
  EXPECT_TRUE(c->steerButtons->activeSelf());
  EXPECT_FALSE(c->steeringWheel->gameObject().activeSelf());

  // Separate pointer ids stand for separate fingers, so steering and gas are held together and can
  // be released one by one.
  input().pointerDown(1, centre(c->rightButton));
  input().pointerDown(2, centre(c->gasButton));
  // Six frames are a tenth of a second: long enough for the steer to start moving, too short for
  // it to reach the lock. The pedal has no such build-up and is already at 1.
  frames(6);
  EXPECT_GT(vc->controls.steer, 0.1f);
  EXPECT_LT(vc->controls.steer, 0.5f) << "steering builds up, it does not jump";
  EXPECT_FLOAT_EQ(vc->controls.throttle, 1);
  advance(0.5);
  EXPECT_FLOAT_EQ(vc->controls.steer, 1);

  input().pointerUp(1, centre(c->rightButton));
  input().pointerUp(2, centre(c->gasButton));
  input().pointerDown(3, centre(c->brakeButton));
  // Half a second covers the steer's way back from full lock to 0, so the later press on Left
  // starts from straight wheels.
  advance(0.5);
  EXPECT_FLOAT_EQ(vc->controls.steer, 0);
  EXPECT_FLOAT_EQ(vc->controls.throttle, 0);
  EXPECT_FLOAT_EQ(vc->controls.brake, 1);
  input().pointerUp(3, centre(c->brakeButton));
  input().pointerDown(1, centre(c->leftButton));
  advance(0.5);
  EXPECT_FLOAT_EQ(vc->controls.steer, -1);
  EXPECT_FLOAT_EQ(vc->controls.brake, 0);
}

// One mouse cannot hold Gas and a steering button at once: sideways on a held pedal it steers.
TEST_F(DrivingControlsTest, TheMouseSteersByMovingSidewaysOnAHeldPedal) {
  VehicleController* vc = makeTractor();
  DrivingControls* c = makeControls();
  frames(1);
  const float width = Ui::of(w()).screenRect(c->gasButton->gameObject())->w;
  // The mouse travel in pixels that gives full lock. It scales with the pedal's on-screen width,
  // so the distances below hold if the button's size or `mouseSteerWidths` changes.
  const float fullLock = width * c->mouseSteerWidths;

  for (const Ref<PointerEvents>* pedal : {&c->gasButton, &c->brakeButton}) {
    const Vec2 at = centre(*pedal);
    input().pointerDown(Input::kMouse, at);
    frames(2);
    EXPECT_FLOAT_EQ(vc->controls.steer, 0) << "pressing the pedal alone does not steer";
    // Sideways travel is measured from where the press began: minus half of fullLock gives -0.5.
    // The 4 pixels of vertical movement must not count.
    input().pointerMove(Input::kMouse, at + Vec2(-fullLock * 0.5f, 4));
    frames(2);
    EXPECT_NEAR(vc->controls.steer, -0.5f, 0.02f) << "half the travel to the left: half lock left";
    // The pointer may leave the pedal: the pedal stays pressed and the steer follows the pointer.
    input().pointerMove(Input::kMouse, at + Vec2(fullLock * 3, -width));
    // Two frames take the steer from -0.5 to 1, so mouse steering follows the pointer directly
    // instead of building up like the buttons. Three times the full travel is clamped to 1.
    frames(2);
    EXPECT_FLOAT_EQ(vc->controls.steer, 1);
    // The loop runs for both pedals, so the check picks the control that belongs to the one being
    // held.
    EXPECT_FLOAT_EQ(pedal == &c->gasButton ? vc->controls.throttle : vc->controls.brake, 1);
    input().pointerUp(Input::kMouse, at + Vec2(fullLock * 3, -width));
    advance(0.5);
    EXPECT_FLOAT_EQ(vc->controls.steer, 0) << "let go, the wheels are straight again";
    EXPECT_FLOAT_EQ(vc->controls.throttle + vc->controls.brake, 0);
  }

  // A finger sliding on the pedal does not steer: touch steers by its own buttons.
  const Vec2 gas = centre(c->gasButton);
  input().pointerDown(1, gas);
  // The same distance would be full lock to the left with the mouse, so a steer of 0 here shows
  // that the pointer's kind decides.
  input().pointerMove(1, gas + Vec2(-fullLock, 0));
  frames(3);
  EXPECT_FLOAT_EQ(vc->controls.throttle, 1);
  EXPECT_FLOAT_EQ(vc->controls.steer, 0);
  input().pointerUp(1, gas);
  // The mouse on a steering button still steers by that button.
  input().pointerDown(Input::kMouse, centre(c->leftButton));
  advance(0.5);
  EXPECT_FLOAT_EQ(vc->controls.steer, -1);
}

TEST_F(DrivingControlsTest, StyleSwitchesAtRunTimeToTheSteeringWheel) {
  VehicleController* vc = makeTractor();
  DrivingControls* c = makeControls();
  frames(1);
  DrivingControls::setStyle(w(), ControlStyle::SteeringWheel);
  // The style is set for the world, not on the component, and the controls swap their widgets
  // during the next frame.
  frames(1);
  EXPECT_EQ(c->shownStyle(), ControlStyle::SteeringWheel);
  EXPECT_FALSE(c->steerButtons->activeSelf());
  EXPECT_TRUE(c->steeringWheel->gameObject().activeSelf());

  // A finger on the wheel's rim drawn a quarter turn clockwise, from its top to its right.
  Rect r = *Ui::of(w()).screenRect(c->steeringWheel->gameObject());
  Vec2 mid = r.center();
  // Four tenths of the wheel's width is 160 of its 200 pixel radius, which keeps the finger on the
  // rim.
  float rad = r.w * 0.4f;
  // Screen y grows downwards, so minus `rad` is the top of the wheel.
  input().pointerDown(1, mid + Vec2(0, -rad));
  frames(1);
  // Nine steps of 10 degrees, one per frame, make the quarter turn. At i = 3 the finger is 80
  // pixels right of the centre and about 139 above it; at i = 9 it is 160 to the right and level
  // with it.
  for (int i = 1; i <= 9; ++i) {
    float a = glm::radians(10.0f * static_cast<float>(i));
    input().pointerMove(1, mid + Vec2(std::sin(a), -std::cos(a)) * rad);
    frames(1);
  }
  EXPECT_NEAR(c->steeringWheel->angle(), 90, 0.5f);
  EXPECT_GT(c->steeringWheel->rimMark->anchoredPosition().x, 150) << "the rim mark is at three o'clock";
  EXPECT_NEAR(c->steeringWheel->rimMark->anchoredPosition().y, 0, 1);
  // The steer is the wheel's angle as a share of `maxAngle`, with no build-up on top, so it is
  // right on the frame of the last move.
  EXPECT_NEAR(vc->controls.steer, 90 / c->steeringWheel->maxAngle, 0.01f);
  input().pointerUp(1, mid + Vec2(rad, 0));
  advance(0.5);
  EXPECT_FLOAT_EQ(c->steeringWheel->angle(), 0) << "the wheel turns back when let go";
  EXPECT_FLOAT_EQ(vc->controls.steer, 0);

  DrivingControls::setStyle(w(), ControlStyle::TouchButtons);
  frames(1);
  EXPECT_TRUE(c->steerButtons->activeSelf());
  EXPECT_FALSE(c->steeringWheel->gameObject().activeSelf());
}

TEST_F(DrivingControlsTest, KeyboardDrivesAndHiddenControlsLetGo) {
  VehicleController* vc = makeTractor();
  DrivingControls* c = makeControls();
  // `want` lists steer, throttle, brake and handbrake in that order. No gear selector is connected
  // here, so "s" and "down" just brake; space is the one key that also sets the handbrake.
  struct Case {
    const char* key;
    VehicleControls want;
  } cases[] = {
      {"w", {0, 1, 0, false}}, {"up", {0, 1, 0, false}}, {"s", {0, 0, 1, false}},
      {"down", {0, 0, 1, false}}, {"space", {0, 0, 1, true}}, {"d", {1, 0, 0, false}},
      {"right", {1, 0, 0, false}}, {"a", {-1, 0, 0, false}}, {"left", {-1, 0, 0, false}},
  };
  for (const auto& k : cases) {
    input().keyDown(k.key);
    // Key steering builds up like the touch buttons, so the key is held long enough to reach full
    // lock before the exact comparison.
    advance(0.6);
    EXPECT_FLOAT_EQ(vc->controls.steer, k.want.steer) << k.key;
    EXPECT_FLOAT_EQ(vc->controls.throttle, k.want.throttle) << k.key;
    EXPECT_FLOAT_EQ(vc->controls.brake, k.want.brake) << k.key;
    EXPECT_EQ(vc->controls.handbrake, k.want.handbrake) << k.key;
    input().keyUp(k.key);
    // Lets the steer return to 0, so one case does not leak into the next and the script check
    // after the loop starts with the controls at rest.
    advance(0.4);
  }

  // A script drives while the player touches nothing.
  vc->controls = {0.25f, 0.7f, 0, false};
  // Idle controls must leave the vehicle's values alone. If they wrote zeros each frame, the
  // script's 0.7 and 0.25 would be gone by now.
  frames(20);
  EXPECT_FLOAT_EQ(vc->controls.throttle, 0.7f);
  EXPECT_FLOAT_EQ(vc->controls.steer, 0.25f);

  input().keyDown("w");
  input().keyDown("d");
  advance(0.6);
  ASSERT_FLOAT_EQ(vc->controls.throttle, 1);
  // The player gets out: the canvas goes and nothing stays pressed.
  c->gameObject().setActive(false);
  // Checked without a frame in between: switching the canvas off must itself clear the controls,
  // since a hidden component gets no later update to do it. Both keys are still down in Input.
  EXPECT_FLOAT_EQ(vc->controls.throttle, 0);
  EXPECT_FLOAT_EQ(vc->controls.steer, 0);
  frames(10);
  EXPECT_FLOAT_EQ(vc->controls.throttle, 0);
}

TEST_F(DrivingControlsTest, GamepadStickAndTriggersDriveByHowFarTheyArePushed) {
  VehicleController* vc = makeTractor();
  makeControls();
  frames(1);
  struct Case {
    float stick, gas, brake;
    VehicleControls want;
  } cases[] = {
      {0.5f, 0, 0, {0.5f, 0, 0, false}},      // half the stick is half the lock, at once
      {-0.25f, 0.6f, 0, {-0.25f, 0.6f, 0, false}},
      {0, 0, 0.3f, {0, 0, 0.3f, false}},
      {-1, 1, 1, {-1, 1, 1, false}},
      {0, 0, 0, {0, 0, 0, false}},            // let go: everything back to 0
  };
  for (const auto& k : cases) {
    input().setAxis("Gamepad Steer", k.stick);
    input().setAxis("Gamepad Gas", k.gas);
    input().setAxis("Gamepad Brake", k.brake);
    // Two frames are enough because an axis value is passed on as it is. In the row with gas and
    // brake both at 1, neither cancels the other.
    frames(2);
    EXPECT_FLOAT_EQ(vc->controls.steer, k.want.steer) << k.stick;
    EXPECT_FLOAT_EQ(vc->controls.throttle, k.want.throttle) << k.gas;
    EXPECT_FLOAT_EQ(vc->controls.brake, k.want.brake) << k.brake;
    EXPECT_FALSE(vc->controls.handbrake);
  }

  // With the keys as well, the strongest steer and the largest gas and brake count.
  input().setAxis("Gamepad Steer", -0.3f);
  input().setAxis("Gamepad Gas", 0.4f);
  input().keyDown("d");
  // Strongest means by size, not by sign: 1 from the key beats -0.3 from the stick. The gas is the
  // larger of the two sources, here 0.4 against no key.
  advance(0.6);
  EXPECT_FLOAT_EQ(vc->controls.steer, 1) << "the key, held to full lock, is stronger";
  EXPECT_FLOAT_EQ(vc->controls.throttle, 0.4f);
  input().keyUp("d");
  input().keyDown("w");
  advance(0.6);
  EXPECT_FLOAT_EQ(vc->controls.steer, -0.3f) << "the key let go, the stick steers again";
  EXPECT_FLOAT_EQ(vc->controls.throttle, 1);
  input().keyUp("w");
  // The throttle falls back to the trigger's 0.4, not to 0, because the axis has been held all
  // along.
  advance(0.1);
  EXPECT_FLOAT_EQ(vc->controls.throttle, 0.4f);

  // The window loses the focus with the stick and trigger held: the tractor lets go.
  input().releaseAll();
  // Releasing must reset the axes as well as the keys, or the stick's -0.3 and the trigger's 0.4
  // would still be driving.
  frames(2);
  EXPECT_FLOAT_EQ(vc->controls.steer, 0);
  EXPECT_FLOAT_EQ(vc->controls.throttle, 0);

  // A script still drives while the gamepad rests.
  vc->controls = {0.2f, 0.5f, 0, false};
  frames(10);
  EXPECT_FLOAT_EQ(vc->controls.throttle, 0.5f);
}

namespace {
struct GearSelectorTest : DrivingControlsTest {
  // Builds a canvas of its own and does not connect the selector to any DrivingControls; tests
  // that need keys or pedals set `gearSelector` themselves. The Slider goes on before the
  // GearSelector, which picks it up without being told: `gs->slider` is read by the tests but not
  // set here.
  GearSelector* makeSelector() {
    GameObject* canvas = w().createObject("DriveCanvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<RectTransform>();
    GameObject* g = widget("GearSlider", canvas, {1850, 500}, {80, 400});
    auto* s = g->addComponent<Slider>();
    s->direction = Slider::Direction::TopToBottom;
    auto* gs = g->addComponent<GearSelector>();
    gs->driveIndicator = widget("D", canvas, {1750, 650}, {40, 40});
    gs->neutralIndicator = widget("N", canvas, {1750, 500}, {40, 40});
    gs->reverseIndicator = widget("R", canvas, {1750, 350}, {40, 40});
    gs->onChanged.addListener([this](int p) { changes.push_back(p); });
    return gs;
  }
  // Joins the letters of all active indicators, so comparing with a single letter also proves that
  // the other two are off: two lit at once would give "DN".
  std::string shown(GearSelector* gs) {
    std::string s;
    if (gs->driveIndicator->activeSelf()) s += "D";
    if (gs->neutralIndicator->activeSelf()) s += "N";
    if (gs->reverseIndicator->activeSelf()) s += "R";
    return s;
  }
  std::vector<int> changes;
};
}  // namespace

TEST_F(GearSelectorTest, SliderPlacesStorePositionShiftAndShowOneIndicator) {
  VehicleController* vc = makeTractor();
  vc->startEngine();
  GearSelector* gs = makeSelector();
  Slider* s = gs->slider.get();
  frames(1);
  // The selector starts in place 0 and leaves the vehicle's gear mode alone until it is used; by
  // the end of the test the mode is on.
  EXPECT_EQ(gs->position(), 0);
  EXPECT_FALSE(vc->semiAutomaticGear);

  // A value of 0 is Drive, 0.2 to 0.5 is neutral, and 0.51 upwards is reverse. Neutral keeps the
  // gear that was last in: 0 when coming from Drive, but -1 in the 0.2 row, which follows reverse.
  struct Case {
    float v;
    int position;
    bool neutral;
    int gear;  // after the timed change
    const char* indicator;
  } cases[] = {
      {0.3f, 1, true, 0, "N"},  {0.5f, 1, true, 0, "N"},   {0.51f, 2, false, -1, "R"},
      {1.0f, 2, false, -1, "R"}, {0.0f, 0, false, 0, "D"}, {1.0f, 2, false, -1, "R"},
      {0.2f, 1, true, -1, "N"},  {0.0f, 0, false, 0, "D"},
  };
  std::vector<int> expectedChanges;
  for (const auto& k : cases) {
    int before = gs->position();
    s->setValue(k.v);
    // The place changes inside setValue, before any frame runs. The gear change takes time, so the
    // vehicle is checked after the half second below.
    EXPECT_EQ(gs->position(), k.position) << "v = " << k.v;
    advance(0.5);
    EXPECT_EQ(vc->neutral(), k.neutral) << "v = " << k.v;
    EXPECT_EQ(vc->currentGear(), k.gear) << "v = " << k.v;
    EXPECT_EQ(shown(gs), k.indicator) << "v = " << k.v;
    // Rows that stay in the same place add nothing: 0.3 then 0.5 is one change. The eight rows
    // give 1, 2, 0, 2, 1, 0.
    if (k.position != before) expectedChanges.push_back(k.position);
  }
  EXPECT_TRUE(vc->semiAutomaticGear);
  EXPECT_EQ(changes, expectedChanges) << "the change event runs once per new place";
}

TEST_F(GearSelectorTest, WithoutAPlayerVehicleNothingChanges) {
  GearSelector* gs = makeSelector();
  frames(1);
  // Puts the indicators in a known state by hand, so that any change the selector made would show.
  gs->driveIndicator->setActive(true);
  gs->neutralIndicator->setActive(false);
  gs->reverseIndicator->setActive(false);
  gs->slider->setValue(1);
  EXPECT_EQ(gs->position(), 0);
  EXPECT_EQ(shown(gs), "D");
  EXPECT_TRUE(changes.empty());

  // A tractor switched off in the level is not the player's vehicle either.
  VehicleController* vc = makeTractor();
  vc->gameObject().setActive(false);
  // Each setValue in this test uses a new number, because a slider does not call its listeners
  // when the value stays the same.
  gs->slider->setValue(0.2f);
  EXPECT_EQ(gs->position(), 0);
  vc->gameObject().setActive(true);
  // No frame runs after the tractor is switched on again, so the selector must look for the
  // vehicle at the moment the slider moves.
  gs->slider->setValue(0.9f);
  EXPECT_EQ(gs->position(), 2);
  EXPECT_EQ(shown(gs), "R");
}

TEST_F(GearSelectorTest, KeysMoveTheSliderOfTheDrivingControls) {
  VehicleController* vc = makeTractor();
  DrivingControls* c = makeControls();
  GearSelector* gs = makeSelector();
  c->gearSelector = gs;
  frames(1);
  // Holds the key for a frame and leaves a frame after the release, so that two taps of the same
  // key count as two presses.
  auto tap = [this](const char* key) {
    input().keyDown(key);
    frames(1);
    input().keyUp(key);
    frames(1);
  };
  tap("r");
  EXPECT_EQ(gs->position(), 2);
  // The key moves the slider itself to the end of its track, so the handle and the selected place
  // agree.
  EXPECT_FLOAT_EQ(gs->slider->value(), 1);
  tap("n");
  EXPECT_EQ(gs->position(), 1);
  EXPECT_TRUE(vc->neutral());
  tap("r");
  EXPECT_EQ(gs->position(), 2);
  // The key toggles: from neutral or Drive it selects reverse, and from reverse it goes back to
  // Drive.
  tap("r");
  EXPECT_EQ(gs->position(), 0);
  EXPECT_EQ(shown(gs), "D");
}

TEST_F(GearSelectorTest, BackingUpFromAStandstillMovesTheSelectorToReverseAndPullingAwayMovesItBack) {
  VehicleController* vc = makeTractor();
  DrivingControls* c = makeControls();
  GearSelector* gs = makeSelector();
  c->gearSelector = gs;
  vc->startEngine();
  // The tractor is created at height 1 and needs this half second to settle on its wheels before
  // standstill is judged.
  frames(30);
  EXPECT_TRUE(vc->semiAutomaticGear) << "the selector is the one way into reverse";

  // Space brakes and never selects reverse.
  input().keyDown("space");
  advance(1);
  input().keyUp("space");
  EXPECT_EQ(gs->position(), GearSelector::Drive);

  // Down at a standstill: R, and down then drives backwards.
  input().keyDown("s");
  // The time covers the change to reverse and the pull backwards. Once in R the key that braked
  // acts as the gas.
  advance(2);
  EXPECT_EQ(gs->position(), GearSelector::Reverse);
  EXPECT_EQ(shown(gs), "R");
  EXPECT_EQ(vc->currentGear(), -1);
  EXPECT_LT(vc->forwardSpeed(), -0.5f);
  // Up while rolling backwards brakes first; the selector waits for the standstill.
  input().keyUp("s");
  input().keyDown("w");
  frames(2);
  EXPECT_EQ(gs->position(), GearSelector::Reverse);
  EXPECT_FLOAT_EQ(vc->controls.brake, 1);
  // Long enough to brake to a stop, change to Drive and gather speed forwards, all with the one
  // key held.
  advance(3);
  EXPECT_EQ(gs->position(), GearSelector::Drive);
  EXPECT_EQ(shown(gs), "D");
  EXPECT_EQ(vc->currentGear(), 0);
  EXPECT_GT(vc->forwardSpeed(), 0.5f);
  input().keyUp("w");
  // One change each way: the space bar added none, and the selector did not flicker between places
  // around the standstill.
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));

  // Down while rolling forwards brakes: no reverse until the tractor stands.
  input().keyDown("s");
  frames(2);
  EXPECT_EQ(gs->position(), GearSelector::Drive);
  EXPECT_FLOAT_EQ(vc->controls.brake, 1);
  advance(4);
  EXPECT_EQ(gs->position(), GearSelector::Reverse);
  input().keyUp("s");

  // The gamepad's triggers do the same, by how far they are pulled.
  advance(2);
  input().setAxis("Gamepad Gas", 0.6f);
  advance(3);
  EXPECT_EQ(gs->position(), GearSelector::Drive);
  input().setAxis("Gamepad Gas", 0);
  // With the trigger released the tractor has time to slow down; the brake trigger selects reverse
  // only from a standstill.
  advance(3);
  input().setAxis("Gamepad Brake", 0.5f);
  advance(3);
  EXPECT_EQ(gs->position(), GearSelector::Reverse);
  EXPECT_LT(vc->forwardSpeed(), -0.2f);
  // In R the brake trigger's pull becomes the throttle, at the same 0.5.
  EXPECT_NEAR(vc->controls.throttle, 0.5f, 1e-6f);
  input().setAxis("Gamepad Brake", 0);

  // The on-screen gas acts in the gear the selector shows: backwards in R, and R stays.
  advance(3);
  input().pointerDown(1, centre(c->gasButton));
  // Unlike the up key and the gas trigger, the on-screen pedal does not move the selector out of
  // R, so holding it must keep the tractor going backwards.
  advance(2);
  EXPECT_EQ(gs->position(), GearSelector::Reverse);
  EXPECT_LT(vc->forwardSpeed(), -0.5f);
  input().pointerUp(1, centre(c->gasButton));
  frames(1);
}
