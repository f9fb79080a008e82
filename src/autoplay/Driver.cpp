#include "autoplay/Driver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/vehicle/DrivingControls.h"
#include "engine/vehicle/GearSelector.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/Walker.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace autoplay {
namespace {

// What the player presses and reads, by the interface's paths.
constexpr const char* kStart = "PlayUI/LevelIntroPanel/Card/OnStartLevelClick";
constexpr const char* kEnter = "FPCanvas/EnterButton";
constexpr const char* kDriveCanvas = "DriveCanvas";
constexpr const char* kEngine = "DriveCanvas/OnStartEngineClick";
constexpr const char* kExit = "PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton";
constexpr const char* kAttach = "PlayUI/TractorAttachingPanel/OnAttachCar";
constexpr const char* kPlayPanel = "PlayUI/PlayPanel";
constexpr const char* kComplete = "PlayUI/LevelCompletePanel";
constexpr const char* kFail = "PlayUI/LevelFailPanel";
constexpr const char* kTimesUp = "PlayUI/TimesUpPanel";

// The touch the driver presses buttons with (the mouse and the first fingers stay the player's).
constexpr int kPointer = 9;

// Game seconds each phase may take before the drive counts as stuck.
double phaseLimit(Phase p) {
  switch (p) {
    case Phase::Start: return 20;
    case Phase::Walk: return 60;
    case Phase::Enter:
    case Phase::Engine:
    case Phase::Exit: return 10;
    case Phase::Attach: return 20;
    case Phase::Approach: return 150;
    case Phase::Reverse: return 90;
    case Phase::Tow: return 600;
    case Phase::Done: return 1e9;
  }
  return 1e9;
}

hf::Vec2 flat(const hf::Vec3& v) { return {v.x, v.z}; }
hf::Vec2 forwardOf(float headingDegrees) {
  const float a = glm::radians(headingDegrees);
  return {std::sin(a), std::cos(a)};
}
// Signed degrees from `from` to `to` (positive: turned to the right, from +z towards +x).
float turn(hf::Vec2 from, hf::Vec2 to) {
  const float a = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
  return -glm::degrees(a);
}
hf::Vec2 point(const levels::Point& p) { return {p[0], p[1]}; }

// "mm:ss" as seconds; -1 when the text is not a time.
int clockSeconds(const std::string& text) {
  int m = 0, s = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d:%d%c", &m, &s, &extra) != 2 || m < 0 || s < 0 || s > 59) return -1;
  return m * 60 + s;
}

}  // namespace

const char* phaseName(Phase phase) {
  switch (phase) {
    case Phase::Start: return "start";
    case Phase::Walk: return "walk";
    case Phase::Enter: return "enter";
    case Phase::Engine: return "engine";
    case Phase::Approach: return "approach";
    case Phase::Reverse: return "reverse";
    case Phase::Exit: return "exit";
    case Phase::Attach: return "attach";
    case Phase::Tow: return "tow";
    case Phase::Done: return "done";
  }
  return "?";
}

const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Playing: return "playing";
    case Outcome::Completed: return "completed";
    case Outcome::Failed: return "failed";
    case Outcome::TimesUp: return "time's up";
    case Outcome::Stuck: return "stuck";
    case Outcome::TakenOver: return "taken over";
  }
  return "?";
}

Outcome shownOutcome(const hf::World& world) {
  auto shown = [&](const char* path) {
    hf::GameObject* o = world.find(path);
    return o && o->activeInHierarchy();
  };
  if (shown(kComplete)) return Outcome::Completed;
  if (shown(kFail)) return Outcome::Failed;
  if (shown(kTimesUp)) return Outcome::TimesUp;
  return Outcome::Playing;
}

Driver::Driver(hf::World& world, levels::LevelLayout layout) : world_(world), layout_(std::move(layout)) {}

Driver::~Driver() = default;

hf::VehicleController* Driver::tractor() const { return hf::DrivingControls::playerVehicle(world_); }

bool Driver::shown(const char* path) const {
  hf::GameObject* o = world_.find(path);
  return o && o->activeInHierarchy();
}

bool Driver::click(const char* path) {
  if (clickPointer_ >= 0) return false;  // one press at a time
  hf::GameObject* o = world_.find(path);
  if (!o || !o->activeInHierarchy()) return false;
  auto* b = o->getComponent<hf::Button>();
  if (!b || !b->interactable || !b->isActiveAndEnabled()) return false;
  hf::Ui& ui = hf::Ui::of(world_);
  const auto r = ui.screenRect(*o);
  if (!r) return false;
  const hf::Vec2 screen = ui.screenSize();
  const float x0 = std::max(r->x, 0.0f), y0 = std::max(r->y, 0.0f);
  const float x1 = std::min(r->x + r->w, screen.x), y1 = std::min(r->y + r->h, screen.y);
  if (x1 <= x0 || y1 <= y0) return false;
  clickAt_ = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  clickPointer_ = kPointer;
  hf::Input::of(world_).pointerDown(kPointer, clickAt_);
  ++presses_;
  return true;
}

void Driver::setAxis(const char* name, float value) {
  hf::Input& in = hf::Input::of(world_);
  if (in.axis(name) == value) return;
  if (std::abs(value) > 0.25f) ++presses_;
  in.setAxis(name, value);
}

void Driver::drive(float steer, float throttle, float brake) {
  if (hf::VehicleController* vc = tractor()) {
    vc->controls.steer = std::clamp(steer, -1.0f, 1.0f);
    vc->controls.throttle = std::clamp(throttle, 0.0f, 1.0f);
    vc->controls.brake = std::clamp(brake, 0.0f, 1.0f);
    vc->controls.handbrake = false;
  }
}

void Driver::wantGear(bool reverse) {
  auto* selector = world_.findObjectOfType<hf::GearSelector>();
  if (!selector) return;
  const bool isReverse = selector->position() == hf::GearSelector::Reverse;
  if (isReverse == reverse || ++gearWait_ < 10) return;
  // R swaps drive and reverse on the selector, as a player's keyboard does.
  hf::Input& in = hf::Input::of(world_);
  in.keyDown("r");
  in.keyUp("r");
  ++presses_;
  gearWait_ = 0;
}

void Driver::enter(Phase p) {
  phase_ = p;
  phaseStart_ = world_.time().time;
  phaseStartReal_ = world_.time().unscaledTime;
  waypoint_ = 0;
  if (onPhase && p != Phase::Done) onPhase(phaseName(p), world_.time().time);
}

void Driver::end(Outcome o) {
  if (finished()) return;
  outcome_ = o;
  stuckAt_ = phase_;
  readCountdown();
  setAxis("Gamepad Steer", 0);
  setAxis("Gamepad Gas", 0);
  setAxis("Gamepad Brake", 0);
  if (o != Outcome::TakenOver) drive(0, 0, 1);
  phase_ = Phase::Done;
}

void Driver::readCountdown() {
  if (!timeText_)
    for (auto* t : world_.findObjectsOfType<hf::Text>(true))
      if (t->gameObject().name() == "TimeLeft") timeText_ = &t->gameObject();
  if (!timeText_ || !timeText_->activeInHierarchy()) return;
  const int s = clockSeconds(timeText_->getComponent<hf::Text>()->text);
  if (s < 0) return;
  if (countdown_ < 0) countdown_ = s;
  timeLeft_ = s;
}

void Driver::onLateFrame(hf::World& world) {
  if (finished()) return;
  hf::Input& in = hf::Input::of(world);
  if (yieldToPlayer && in.pressesFed() > presses_) {
    hf::log("Autoplay: the player took over at {:.1f} s", world.time().time);
    end(Outcome::TakenOver);
    return;
  }
  // A press lasts one frame.
  if (clickPointer_ >= 0) {
    in.pointerUp(clickPointer_, clickAt_);
    clickPointer_ = -1;
  }
  if (phase_ == Phase::Start && phaseStart_ == 0 && onPhase && world.time().frameCount > 0) {
    phaseStart_ = world.time().time;
    onPhase(phaseName(phase_), phaseStart_);
  }
  readCountdown();
  if (const Outcome o = shownOutcome(world); o != Outcome::Playing) return end(o);
  if (world.time().time - phaseStart_ > phaseLimit(phase_)) {
    hf::log("Autoplay: stuck at the {} phase after {:.0f} s", phaseName(phase_), phaseLimit(phase_));
    return end(Outcome::Stuck);
  }

  switch (phase_) {
    case Phase::Start:
      if (click(kStart)) enter(Phase::Walk);
      break;
    case Phase::Walk:
      if (shown(kEnter)) {
        setAxis("Gamepad Steer", 0);
        setAxis("Gamepad Gas", 0);
        setAxis("Gamepad Brake", 0);
        enter(Phase::Enter);
      } else {
        walk();
      }
      break;
    case Phase::Enter:
      if (shown(kDriveCanvas) && !shown(kEnter)) enter(Phase::Engine);
      else click(kEnter);
      break;
    case Phase::Engine:
      if (shown(kEngine)) {
        click(kEngine);
      } else if (hf::VehicleController* vc = tractor(); vc && vc->engineRunning()) {
        enter(Phase::Approach);
      }
      break;
    case Phase::Approach: approach(); break;
    case Phase::Reverse: reverse(); break;
    case Phase::Exit:
      if (click(kExit)) enter(Phase::Attach);
      break;
    case Phase::Attach:
      // Hitch once the hitch view offers it, then drive on once the driving panel is back.
      if (shown(kAttach)) {
        if (click(kAttach)) attached_ = true;
      } else if (attached_ && shown(kPlayPanel) && clickPointer_ < 0) {
        enter(Phase::Tow);
      }
      break;
    case Phase::Tow: tow(); break;
    case Phase::Done: break;
  }
}

void Driver::walk() {
  auto* walker = world_.findObjectOfType<hf::Walker>();
  if (!walker) return;
  const hf::Transform& t = walker->transform();
  const hf::Vec2 at = flat(t.position());
  const auto& route = layout_.route.walk;
  while (waypoint_ < route.size() && glm::length(point(route[waypoint_]) - at) < 0.8f) ++waypoint_;
  // After the route, on towards the tractor's side until the enter button shows.
  hf::Vec2 target = waypoint_ < route.size() ? point(route[waypoint_]) : at;
  if (waypoint_ >= route.size())
    if (hf::VehicleController* vc = tractor()) target = flat(vc->transform().position());
  hf::Vec2 to = target - at;
  const float d = glm::length(to);
  if (d < 0.05f) return;
  to /= d;
  // The stick is read in the walker's own frame: sideways and forwards.
  const hf::Vec2 fwd = glm::normalize(flat(t.forward()));
  const hf::Vec2 right{fwd.y, -fwd.x};
  const float side = glm::dot(to, right), ahead = glm::dot(to, fwd);
  setAxis("Gamepad Steer", side);
  setAxis("Gamepad Gas", std::max(ahead, 0.0f));
  setAxis("Gamepad Brake", std::max(-ahead, 0.0f));
}

bool Driver::driveTowards(hf::Vec2 target, float speed, float within, float steerGain) {
  hf::VehicleController* vc = tractor();
  if (!vc) return false;
  const hf::Transform& t = vc->transform();
  const hf::Vec2 to = target - flat(t.position());
  if (glm::length(to) < within) return true;
  const float steer = turn(glm::normalize(flat(t.forward())), glm::normalize(to)) / steerGain;
  const float v = vc->forwardSpeed();
  drive(steer, 0.3f + (speed - v) * 0.3f, v > speed + 1.5f ? 0.5f : 0);
  return false;
}

void Driver::approach() {
  wantGear(false);
  const auto& route = layout_.route.approach;
  hf::VehicleController* vc = tractor();
  if (!vc) return;
  const hf::Vec2 at = flat(vc->transform().position());
  // The first point is where the tractor starts.
  if (waypoint_ == 0) waypoint_ = route.size() > 1 ? 1 : route.size();
  while (waypoint_ + 1 < route.size() && glm::length(point(route[waypoint_]) - at) < 4) ++waypoint_;
  if (waypoint_ >= route.size()) {
    drive(0, 0, 1);
    if (std::abs(vc->forwardSpeed()) < 0.3f) enter(Phase::Reverse);
    return;
  }
  const bool last = waypoint_ + 1 == route.size();
  const hf::Vec2 target = point(route[waypoint_]);
  const float dist = glm::length(target - at);
  const float speed = last ? std::clamp(dist * 0.5f, 1.0f, 5.0f) : 5.0f;
  if (driveTowards(target, speed, last ? 1.5f : 4)) ++waypoint_;
}

void Driver::reverse() {
  hf::VehicleController* vc = tractor();
  if (!vc) return;
  if (shown(kExit)) {
    drive(0, 0, 1);
    enter(Phase::Exit);
    return;
  }
  wantGear(true);
  const hf::Vec2 f = forwardOf(layout_.load.heading);
  const hf::Vec2 right{f.y, -f.x};
  const hf::Vec2 load{layout_.load.x, layout_.load.z};
  const hf::Transform& t = vc->transform();
  const hf::Vec2 pivot = flat(t.position());
  // Across the load's line (metres, right of it seen facing away from the load) and off its heading.
  const float across = glm::dot(pivot - load, right);
  float heading = turn(f, glm::normalize(flat(t.forward())));
  const float along = glm::dot(pivot - load, f);
  // In the hitch zone the coupling guide shows the heading off the zone's line.
  for (auto* text : world_.findObjectsOfType<hf::Text>()) {
    float deg = 0;
    char side[8] = {};
    const std::string& s = text->text;
    if (s.rfind("Heading ", 0) != 0) continue;
    const int n = std::sscanf(s.c_str() + 8, "%f%*[^ ] %7s", &deg, side);
    if (n >= 1) heading = std::strcmp(side, "left") == 0 ? -deg : deg;
    break;
  }
  // Backing up, the rear goes the way the nose points away from: aim the nose a little to the side
  // the rear must leave, and steer to hold that aim.
  const float limit = along > 14 ? 16.0f : 5.0f;
  const float aim = std::clamp(across * 5.0f, -limit, limit);
  const float want = along > 13 ? 2.5f : 1.2f;
  const float speed = -vc->forwardSpeed();
  drive((heading - aim) * 0.12f, 0.25f + (want - speed) * 0.5f, speed > want + 0.8f ? 0.4f : 0);
  if (auto* selector = world_.findObjectOfType<hf::GearSelector>();
      selector && selector->position() != hf::GearSelector::Reverse)
    drive(0, 0, 1);  // wait for reverse before pressing on
}

void Driver::tow() {
  wantGear(false);
  hf::VehicleController* vc = tractor();
  if (!vc) return;
  const auto& route = layout_.route.tow;
  if (route.empty()) return end(Outcome::Stuck);
  const hf::Vec2 bay{layout_.parkingBay.x, layout_.parkingBay.z};
  const hf::Transform& t = vc->transform();
  const hf::Vec2 pivot = flat(t.position());
  // The next waypoint still ahead, 7 m of look-ahead.
  while (waypoint_ + 1 < route.size() && glm::length(point(route[waypoint_]) - pivot) < 7) ++waypoint_;
  const hf::Vec2 target = point(route[waypoint_]);
  const hf::Vec2 to = target - pivot;
  const bool last = waypoint_ + 1 == route.size();
  const float dist = glm::length(bay - pivot);
  const float speed = last ? std::clamp(dist * 0.4f, 0.0f, 4.0f) : 6.0f;
  float steer = vc->controls.steer;
  if (glm::length(to) > 0.5f) steer = turn(glm::normalize(flat(t.forward())), glm::normalize(to)) / 25.0f;
  const float v = vc->forwardSpeed();
  const bool stop = last && dist < 1.5f;
  drive(steer, stop ? 0 : 0.3f + (speed - v) * 0.3f, stop || v > speed + 1.5f ? 0.6f : 0);
}

}  // namespace autoplay
