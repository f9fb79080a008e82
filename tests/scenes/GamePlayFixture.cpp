/*
 * Plays a level in a test world the way a person would, from booting it to standing in the parking
 * bay. open() loads the level and its layout; after that the steps build on each other: walkIn,
 * startEngine, reverseToLoad, hitch, then driveTo or towToBay. The driving steps are closed loops:
 * each frame they read the tractor's pose, work out steering, throttle and brake, hand them to
 * drive() and step the world with frame(). drive() and pressButton() translate the request for the
 * chosen hands, and the lists of held keys and pointers let them send presses and releases only on
 * a change.
 */
#include "scenes/GamePlayFixture.h"

#include "app/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/GearSelector.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/Scenes.h"
#include "state/GameUtils.h"
#include "vehicle/CouplingGuide.h"
#include "vehicle/GamePlay.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hf::test {

namespace {
Vec2 flat(const Vec3& v) { return {v.x, v.z}; }
// Heading 0 points along +z and 90 along +x; the second component of these flat vectors is world
// z.
Vec2 forwardOf(float headingDegrees) {
  const float a = glm::radians(headingDegrees);
  return {std::sin(a), std::cos(a)};
}
// Signed degrees from `from` to `to` (positive: turned to the right, from +z towards +x).
float turn(Vec2 from, Vec2 to) {
  // atan2 of cross and dot product covers the full circle and needs no unit vectors. From +z (0,
  // 1) to +x (1, 0) the cross is -1 and the dot 0, giving -90, so the sign is flipped to make a
  // right turn positive.
  const float a = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
  return -glm::degrees(a);
}
}  // namespace

// The preferences have to be in the world before the boot, with the tractor already chosen. `mode`
// must be a name modeFromName recognises, since its result is dereferenced directly. A failed
// ASSERT here leaves only this method; the calling test runs on.
void GamePlayTest::open(const std::string& mode, int number, int tractorIndex) {
  mode_ = mode;
  scenes::registerScenes();
  auto& store = world_->provide<Prefs>(std::make_unique<Prefs>());
  if (tractorIndex) store.setInt(GameUtils::SELECTED_TRUCK, tractorIndex);
  const char* env = std::getenv("HF_CONTENT_DIR");
  const std::string content = env ? env : "content";
  world_->emplace<scenes::ContentFolder>(scenes::ContentFolder{content});
  layout = levels::readLevelFile(levels::levelFilePath(content, *levels::modeFromName(mode), number));
  ASSERT_TRUE(app::bootIntoLevel(*world_, mode, number));
  frames(1);
}

// Failures are recorded without stopping the test, so a step that plays a script still goes on to
// check its own result.
void GamePlayTest::play(const std::string& script, double maxSeconds) {
  const ScriptOutcome out = runScript(*world_, script, maxSeconds);
  EXPECT_TRUE(out.finished) << "the script ran out of time at line " << out.line;
  EXPECT_EQ(out.exitCode, 0) << out.failure;
}

// False for a missing object as well as for one switched off itself or through a parent.
bool GamePlayTest::active(const char* path) const {
  GameObject* o = find(path);
  return o && o->activeInHierarchy();
}

std::string GamePlayTest::text(const char* path) const {
  GameObject* o = find(path);
  Text* t = o ? o->getComponent<Text>() : nullptr;
  return t ? t->text : "";
}

bool GamePlayTest::ended() const {
  return active("PlayUI/LevelCompletePanel") || active("PlayUI/LevelFailPanel") || active("PlayUI/TimesUpPanel");
}

VehicleController* GamePlayTest::tractor() const {
  GamePlay* gp = GamePlay::Instance;
  return gp ? gp->gameObject().getComponent<VehicleController>() : nullptr;
}

void GamePlayTest::selectGear(float value) {
  if (GameObject* g = find("DriveCanvas/GearSelector"))
    if (auto* s = g->getComponent<Slider>()) s->setValue(value);
}

// Only the click uses `path`; Keys uses `key` alone, and the gamepad's A names no target at all.
// Key and pad presses last 0.05 s, or three frames of 1/60 s, so that the game steps while they
// are down.
void GamePlayTest::pressButton(const char* path, const char* key) {
  switch (hands) {
    case Hands::Controls:
    case Hands::Pointer:
      play(std::string("click ") + path + "\n");
      return;
    case Hands::Keys:
      play(std::string("key ") + key + " down\nwait 0.05\nkey " + key + " up\nwait 0.05\n");
      return;
    case Hands::Gamepad:
      if (!padButton) return;
      padButton(kPadA, true);
      for (int i = 0; i < 3; ++i) frame();
      padButton(kPadA, false);
      for (int i = 0; i < 3; ++i) frame();
      return;
  }
}

void GamePlayTest::hold(const char* key, bool down) {
  auto it = std::find(keysHeld_.begin(), keysHeld_.end(), key);
  // Nothing to do when the key is already in the state asked, which lets drive() call this every
  // frame without repeating key events.
  if (down == (it != keysHeld_.end())) return;
  if (down) {
    Input::of(*world_).keyDown(key);
    keysHeld_.emplace_back(key);
  } else {
    Input::of(*world_).keyUp(key);
    keysHeld_.erase(it);
  }
}

// A finger (or the mouse) held on the widget at `path`; the walking stick is pushed up as it goes down.
void GamePlayTest::holdPointer(const char* path, int id, bool down) {
  auto it = std::find(pointersHeld_.begin(), pointersHeld_.end(), id);
  if (down == (it != pointersHeld_.end())) return;
  GameObject* o = find(path);
  Ui& ui = Ui::of(*world_);
  const auto r = o ? ui.screenRect(*o) : std::nullopt;
  // Leaving before the list changes means the press or release is tried again on the next call.
  if (!r) return;
  const Vec2 at = r->center();
  Input& in = Input::of(*world_);
  // Screen y grows downwards, so subtracting the widget's height pushes the stick up. The release
  // happens at that same pushed position.
  const bool stick = std::string(path).find("Joystick") != std::string::npos;
  if (down) {
    in.pointerDown(id, at);
    if (stick) in.pointerMove(id, at - Vec2(0, r->h));
    pointersHeld_.push_back(id);
  } else {
    in.pointerUp(id, stick ? at - Vec2(0, r->h) : at);
    pointersHeld_.erase(it);
  }
}

// The gear selector by hand: a tap near its top (D) or its bottom (R).
void GamePlayTest::selectGearByHand(bool reverse) {
  GameObject* g = find("DriveCanvas/GearSelector");
  const auto r = g ? Ui::of(*world_).screenRect(*g) : std::nullopt;
  if (!r) return;
  const Vec2 at{r->center().x, reverse ? r->y + r->h - 2 : r->y + 2};
  Input& in = Input::of(*world_);
  // The world steps once with the finger down; the release is seen in the caller's next frame. Id
  // 40 stays apart from the ids of the pedals, steering buttons and walking stick, which may be
  // held at the same time.
  in.pointerDown(40, at);
  frame();
  in.pointerUp(40, at);
}

void GamePlayTest::drive(float steer, float throttle, float brake, bool reverse) {
  VehicleController* vc = tractor();
  if (!vc) return;
  // Keys and buttons press fully: hold them while the wheels turn less than asked, or the tractor
  // goes slower than asked.
  const float turned = vc->controls.steer;
  // The 0.08 band stops the keys from chattering. Asked for 0.5 with the wheels at 0.3, right is
  // held; at 0.45 neither side is.
  const bool right = steer > turned + 0.08f, left = steer < turned - 0.08f;
  // With reverseToLoad's formula, 0.3 is passed when the tractor is more than 0.1 m/s too slow;
  // with driveTo's, as soon as it is below the wanted speed.
  const bool gas = throttle > 0.3f && brake == 0, stop = brake > 0.2f;
  switch (hands) {
    case Hands::Controls:
      // `reverse` has no effect here: the caller must have set the gear with selectGear first.
      vc->controls.steer = steer;
      vc->controls.throttle = throttle;
      vc->controls.brake = brake;
      return;
    case Hands::Keys:
      hold("d", right);
      hold("a", left);
      hold(reverse ? "s" : "w", gas);
      // The opposite key is let go, so that a change of direction never leaves both down.
      hold(reverse ? "w" : "s", false);
      hold("space", stop);
      return;
    case Hands::Pointer: {
      const auto* sel = find("DriveCanvas/GearSelector")->getComponent<GearSelector>();
      const bool inReverse = sel->position() == GearSelector::Reverse;
      // A shift waits until the tractor is almost still. Until the selector matches, the brake
      // below is held and the gas is not; `inReverse` was read before the tap, so the pedals swap
      // on the next call.
      if (inReverse != reverse && std::abs(vc->forwardSpeed()) < 0.3f) selectGearByHand(reverse);
      holdPointer("DriveCanvas/SteerButtons/Right", 21, right);
      holdPointer("DriveCanvas/SteerButtons/Left", 22, left);
      holdPointer("DriveCanvas/Gas", 23, gas && inReverse == reverse);
      holdPointer("DriveCanvas/Brake", 24, stop || inReverse != reverse);
      return;
    }
    case Hands::Gamepad:
      if (!padAxis) return;
      padAxis(kPadLeftX, steer);
      // Backing up, the right trigger would brake and then pull away forwards: a player lets go.
      padAxis(reverse ? kPadLeftTrigger : kPadRightTrigger, stop ? 0 : throttle);
      padAxis(reverse ? kPadRightTrigger : kPadLeftTrigger, reverse ? 0 : brake);
      return;
  }
}

bool GamePlayTest::walkIn() {
  pressButton("PlayUI/LevelIntroPanel/Card/OnStartLevelClick", "return");
  play("wait 4.2\n");
  // Ahead: W, the on-screen stick pushed up, or the gamepad's left stick pushed up.
  auto walk = [&](bool on) {
    // A gamepad player without `padAxis` falls through to the W key.
    if (hands == Hands::Gamepad && padAxis) padAxis(kPadLeftY, on ? -1.0f : 0.0f);
    else if (hands == Hands::Pointer) holdPointer("FPCanvas/Joystick", 30, on);
    else hold("w", on);
  };
  walk(true);
  for (int i = 0; i < 60 * 12 && !active("FPCanvas/EnterButton"); ++i) frame();
  walk(false);
  // Lets the release take effect; the prompt is then checked again, as the player may have moved
  // out of its range.
  frame();
  if (!active("FPCanvas/EnterButton")) return false;
  pressButton("FPCanvas/EnterButton", "e");
  play("wait 0.5\n");
  return active("DriveCanvas");
}

void GamePlayTest::startEngine() {
  pressButton("DriveCanvas/OnStartEngineClick", "return");
  play("wait 0.5\n");
}

bool GamePlayTest::reverseToLoad(double maxSeconds) {
  VehicleController* vc = tractor();
  if (!vc) return false;
  if (hands == Hands::Controls) selectGear(1);
  const Vec2 f = forwardOf(layout.load.heading);
  // For heading 0, f is (0, 1) and this is (1, 0), which is +x.
  const Vec2 right{f.y, -f.x};
  const Vec2 load{layout.load.x, layout.load.z};
  const CouplingGuide* guide = world_->findObjectOfType<CouplingGuide>();
  for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
    if (active("PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton")) {
      // The brake is set but no frame is stepped, so it stays applied for whatever step comes
      // next.
      drive(0, 0, 1, true);
      return true;
    }
    if (ended()) return false;
    const Transform& t = vc->transform();
    const Vec2 pivot = flat(t.position());
    const Vec2 ahead = flat(t.forward());
    // Across the load's line (metres, right of it seen facing away from the load) and off its heading.
    float across = glm::dot(pivot - load, right);
    float heading = turn(f, glm::normalize(ahead));
    const float along = glm::dot(pivot - load, f);
    // In the zone the guide says it: the ball's offset and the heading error.
    if (guide && std::isfinite(guide->lateralOffset()) && std::isfinite(guide->headingError())) {
      // Both readings must be finite to replace the estimates from the pose; `along` still comes
      // from the pose.
      across = guide->lateralOffset();
      heading = guide->headingError();
    }
    // Backing up, the rear goes the way the nose points away from: aim the nose a little to the side
    // the rear must leave, and steer to hold that aim.
    const float limit = along > 14 ? 16.0f : 5.0f;
    // Two metres right of the line asks for the nose 10 degrees right. That is allowed beyond 14 m
    // but cut to 5 closer in, so the tractor arrives nearly straight.
    const float aim = std::clamp(across * 5.0f, -limit, limit);
    const float want = along > 13 ? 2.5f : 1.2f;
    const float speed = -vc->forwardSpeed();
    // In reverse, left lock swings the nose right, hence heading minus aim, with full lock from
    // about 8 degrees of error. From rest, wanting 1.2 m/s, the throttle comes to 0.85 and is
    // capped at 0.7.
    drive(std::clamp((heading - aim) * 0.12f, -1.0f, 1.0f), std::clamp(0.25f + (want - speed) * 0.5f, 0.0f, 0.7f),
          speed > want + 0.8f ? 0.4f : 0, true);
    frame();
  }
  return false;
}

// Needs the exit button on screen, as reverseToLoad leaves it. The waits let each view change
// finish before the next press.
bool GamePlayTest::hitch() {
  pressButton("PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton", "e");
  play("wait 3.7\n");
  pressButton("PlayUI/TractorAttachingPanel/OnAttachCar", "return");
  play("wait 4.2\n");
  return GamePlay::Instance && GamePlay::Instance->IsTrailerConnected && active("PlayUI/PlayPanel");
}

bool GamePlayTest::driveTo(Vec2 target, float speed, float within, double maxSeconds) {
  VehicleController* vc = tractor();
  if (!vc) return false;
  if (hands == Hands::Controls) selectGear(0);
  for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
    if (ended()) return false;
    const Transform& t = vc->transform();
    const Vec2 to = target - flat(t.position());
    // Arrival does not brake: the last controls stay set and the tractor rolls on into the next
    // step.
    if (glm::length(to) < within) return true;
    const float v = vc->forwardSpeed();
    // Full lock from 25 degrees off. Throttle is 0.3 at the wanted speed and reaches 1 about 2.3
    // m/s below it; the brake waits until 1.5 m/s above, leaving a band for coasting.
    drive(std::clamp(turn(glm::normalize(flat(t.forward())), glm::normalize(to)) / 25.0f, -1.0f, 1.0f),
          std::clamp(0.3f + (speed - v) * 0.3f, 0.0f, 1.0f), v > speed + 1.5f ? 0.5f : 0, false);
    frame();
  }
  return false;
}

// Any end panel stops the tow, but only the level-complete one counts as success. The route needs
// at least one waypoint.
bool GamePlayTest::towToBay(double maxSeconds) {
  VehicleController* vc = tractor();
  if (!vc) return false;
  if (hands == Hands::Controls) selectGear(0);
  const auto& route = layout.route.tow;
  const Vec2 bay{layout.parkingBay.x, layout.parkingBay.z};
  // Only ever moves forward: waypoints closer than 7 m are passed over, and it stops at the last
  // one.
  std::size_t next = 0;
  // Kept between frames because within 0.5 m of the target the direction to it is unreliable, and
  // the previous steering is held instead.
  float steer = 0;
  for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
    if (ended()) return active("PlayUI/LevelCompletePanel");
    const Transform& t = vc->transform();
    const Vec2 pivot = flat(t.position());
    // The next waypoint still ahead, 6 m of look-ahead.
    while (next + 1 < route.size() && glm::length(Vec2{route[next][0], route[next][1]} - pivot) < 7) ++next;
    const Vec2 target{route[next][0], route[next][1]};
    const Vec2 to = target - pivot;
    const bool last = next + 1 == route.size();
    const float dist = glm::length(bay - pivot);
    // On the last waypoint the speed falls with the distance to the bay: 4 m/s from 10 m out, 2
    // m/s at 5 m.
    const float speed = last ? std::clamp(dist * 0.4f, 0.0f, 4.0f) : 6.0f;
    if (glm::length(to) > 0.5f)
      steer = std::clamp(turn(glm::normalize(flat(t.forward())), glm::normalize(to)) / 25.0f, -1.0f, 1.0f);
    const float v = vc->forwardSpeed();
    // The loop keeps braking here rather than returning, since the level ends only when a panel
    // shows.
    const bool stop = last && dist < 1.5f;
    drive(steer, stop ? 0 : std::clamp(0.3f + (speed - v) * 0.3f, 0.0f, 1.0f), stop || v > speed + 1.5f ? 0.6f : 0,
          false);
    if (std::getenv("HF_TRACE") && i % 60 == 0)
      std::printf("tow %d: at %.1f %.1f next %zu v %.1f thr %.2f brk %.2f steer %.2f gear %d\n", i / 60, pivot.x, pivot.y, next, v, vc->controls.throttle, vc->controls.brake, vc->controls.steer, vc->currentGear());
    frame();
  }
  return false;
}

}  // namespace hf::test
