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
#include "engine/nav/NavAgent.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

hf::VehicleController* Driver::tractor() const {
  hf::VehicleController* vc = tractor_.get();
  if (!vc || !vc->gameObject().activeInHierarchy()) tractor_ = vc = hf::DrivingControls::playerVehicle(world_);
  return vc;
}

hf::GameObject* Driver::drawbar() const {
  if (!drawbar_)
    for (hf::GameObject* o : world_.findAllWithTag("Trailer"))
      if (o->name() == "Hitch") drawbar_ = o;
  return drawbar_.get();
}

std::optional<hf::Vec2> Driver::tractorAt() const {
  if (hf::VehicleController* vc = tractor()) return flat(vc->transform().position());
  return std::nullopt;
}

std::optional<hf::Vec2> Driver::loadAt() const {
  if (hf::GameObject* bar = drawbar(); bar && bar->parent()) return flat(bar->parent()->transform().position());
  return std::nullopt;
}

hf::GameObject* Driver::find(const char* path) const {
  hf::Ref<hf::GameObject>& ref = found_[path];
  if (!ref) ref = world_.find(path);
  return ref.get();
}

bool Driver::shown(const char* path) const {
  hf::GameObject* o = find(path);
  return o && o->activeInHierarchy();
}

bool Driver::click(const char* path) {
  if (clickPointer_ >= 0) return false;  // one press at a time
  hf::GameObject* o = find(path);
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

void Driver::enter(Phase p) {
  phase_ = p;
  phaseStart_ = world_.time().time;
  waypoint_ = 0;
  path_ = Path();
  progress_ = 0;
  speedTrim_ = 0;
  realigning_ = false;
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
  if (o != Outcome::TakenOver) {
    drive(0, 0, 1);
  } else if (hf::VehicleController* vc = tractor()) {
    // From now on the tractor does what the player's own controls ask, from this frame on.
    auto* own = world_.findObjectOfType<hf::DrivingControls>();
    vc->controls = own ? own->output() : hf::VehicleControls{};
  }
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
  static const bool traceOn = std::getenv("HF_AUTOPLAY_TRACE") != nullptr;
  if (traceOn && world.time().frameCount % 15 == 0) {
    if (hf::VehicleController* vc = tractor()) {
      const auto p = vc->transform().position();
      const auto f = flat(vc->transform().forward());
      float latT = 0, latL = 0;
      hf::Vec2 lp{0, 0};
      if (!path_.empty()) {
        auto lat = [&](hf::Vec2 q, float from) {
          const float s = path_.project(q, from, 40);
          const hf::Vec2 d = path_.direction(s);
          return glm::dot(q - path_.at(s), hf::Vec2{d.y, -d.x});
        };
        latT = lat(flat(p) - glm::normalize(f) * 1.2f, progress_ - 2);
        for (hf::GameObject* o : world_.findAllWithTag("Trailer"))
          if (o->name() == "Hitch" && o->parent()) lp = flat(o->parent()->transform().position());
        latL = lat(lp, progress_ - 25);
      }
      static const bool cargoOn = std::getenv("HF_AUTOPLAY_CARGO") != nullptr;
      if (cargoOn) {
        hf::GameObject* loadRoot = nullptr;
        for (hf::GameObject* o : world_.findAllWithTag("Trailer"))
          if (o->name() == "Hitch") loadRoot = o->parent();
        if (loadRoot) {
          const hf::Vec2 lf = glm::normalize(flat(loadRoot->transform().forward()));
          const hf::Vec2 lr{lf.y, -lf.x};
          for (hf::GameObject* c : world_.findAllWithTag("Cargo")) {
            const hf::Vec2 d = flat(c->transform().position()) - flat(loadRoot->transform().position());
            std::fprintf(stderr, "  C %s x %5.2f z %5.2f y %5.2f\n", c->name().c_str(), glm::dot(d, lr), glm::dot(d, lf),
                         c->transform().position().y - loadRoot->transform().position().y);
          }
        }
      }
      std::fprintf(stderr, "T %6.1f %-8s s%6.1f pos %7.2f %7.2f %6.2f hdg %6.1f v %5.2f c %5.2f %4.2f %4.2f latT %5.2f load %7.2f %7.2f latL %5.2f\n", world.time().time,
                   phaseName(phase_), progress_, p.x, p.z, p.y, glm::degrees(std::atan2(f.x, f.y)), vc->forwardSpeed(),
                   vc->controls.steer, vc->controls.throttle, vc->controls.brake, latT, lp.x, lp.y, latL);
    }
  }
  if (shown(kComplete)) return end(Outcome::Completed);
  if (shown(kFail)) return end(Outcome::Failed);
  if (shown(kTimesUp)) return end(Outcome::TimesUp);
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

std::optional<Driver::Pose> Driver::pose() const {
  hf::VehicleController* vc = tractor();
  if (!vc) return std::nullopt;
  const hf::Transform& t = vc->transform();
  Pose p;
  p.pivot = flat(t.position());
  p.forward = glm::normalize(flat(t.forward()));
  p.speed = vc->forwardSpeed();
  p.rear = p.pivot - p.forward * 1.2f;
  // The axles as the wheels show them.
  hf::GameObject& body = vc->gameObject();
  hf::GameObject *fl = body.findChild("WheelFL"), *fr = body.findChild("WheelFR");
  hf::GameObject *rl = body.findChild("WheelRL"), *rr = body.findChild("WheelRR");
  if (fl && fr && rl && rr) {
    const hf::Vec2 front = (flat(fl->transform().position()) + flat(fr->transform().position())) * 0.5f;
    p.rear = (flat(rl->transform().position()) + flat(rr->transform().position())) * 0.5f;
    p.wheelbase = std::max(1.0f, glm::length(front - p.rear));
  }
  return p;
}

Driver::Line Driver::hitchLine() const {
  // The zone marked on the ground; without one, the load's line from the level file.
  if (hf::GameObject* zone = world_.findWithTag("AttachingPointParking"))
    return {flat(zone->transform().position()), glm::normalize(flat(zone->transform().forward()))};
  return {{layout_.load.x, layout_.load.z}, forwardOf(layout_.load.heading)};
}

float Driver::gapToEye(const Line& line) const {
  hf::VehicleController* vc = tractor();
  hf::GameObject* ball = vc ? vc->gameObject().findChild("TrailerProbe") : nullptr;
  // The drawbar: its box reaches from the load's deck to the eye, along the load's heading.
  hf::GameObject* bar = drawbar();
  if (!ball || !bar) return 1e9f;
  const auto* box = bar->getComponent<hf::BoxCollider>();
  const hf::Vec2 eye = flat(bar->transform().position()) + line.forward * (box ? box->size().z * 0.5f : 0.0f);
  return glm::dot(flat(ball->transform().position()) - eye, line.forward);
}

float Driver::steerAt(const Pose& p, hf::Vec2 target) const {
  // The arc from the rear axle, tangent to the tractor, through the target: its curvature asks for
  // the same wheel angle going forwards or backing up.
  const hf::Vec2 right{p.forward.y, -p.forward.x};
  const hf::Vec2 d = target - p.rear;
  const float x = glm::dot(d, right), z = glm::dot(d, p.forward);
  const float wheels = glm::degrees(std::atan2(2 * p.wheelbase * x, x * x + z * z));
  hf::VehicleController* vc = tractor();
  if (!vc) return 0;
  // The wheels turn less at speed: the same share of the lock the controller allows there.
  const hf::VehicleTuning& tune = vc->tuning;
  const float atSpeed = std::clamp(std::abs(p.speed) * 3.6f / std::max(1.0f, tune.maxForwardSpeed), 0.0f, 1.0f);
  const float lock = tune.maxSteerAngle + (tune.highSpeedSteerAngle - tune.maxSteerAngle) * atSpeed;
  return std::clamp(wheels / std::max(1.0f, lock), -1.0f, 1.0f);
}

void Driver::holdSpeed(const Pose& p, float want, float steer, bool backwards) {
  const float v = backwards ? -p.speed : p.speed;
  const float dt = world_.time().deltaTime;
  const float error = want - v;
  // A slowly learnt share of the throttle carries the load up a grade; the rest answers the error.
  speedTrim_ = std::clamp(speedTrim_ + error * 0.25f * dt, 0.0f, 0.7f);
  if (want <= 0.01f) {
    drive(steer, 0, 1);
    return;
  }
  if (v > want + 0.6f) {
    drive(steer, 0, std::clamp((v - want) * 0.3f, 0.1f, 1.0f));
    return;
  }
  drive(steer, std::clamp(0.15f + speedTrim_ + error * 0.5f, 0.0f, 1.0f), 0);
}

bool Driver::follow(const Pose& p, float most, float stopAt, bool backwards, float bends) {
  progress_ = path_.project(p.rear, progress_ - 2, 12);
  const float left = stopAt - progress_;
  if (left <= 0.05f) {
    holdSpeed(p, 0, 0, backwards);
    return true;
  }
  const float v = std::abs(p.speed);
  // Steer at a point further on the faster the tractor goes; slow down before a bend, the more
  // the sharper, and to a stop at the end.
  const float ahead = backwards ? 3.5f : std::clamp(2.0f + 0.6f * v, 3.5f, 6.0f);
  // The speed to keep at `s` metres along, going `speed` m/s there.
  const auto plan = [&](float s, float speed) {
    const float turn = path_.turnWithin(s, 6 + 2.5f * speed);
    const float forBend = turn > 10 ? std::clamp((7.5f - turn * 0.06f) * bends, 1.8f, most) : most;
    const float forStop = std::sqrt(2 * 0.8f * std::max(0.0f, stopAt - s)) + 0.3f;
    return std::min({most, forBend, forStop});
  };
  float want = plan(progress_, v);
  if (!backwards) want = mindStones(p, giveWay(p, want, plan));
  float steer = steerAt(p, path_.at(progress_ + ahead));
  // Towing, the tractor keeps in line enough with its load to pull it: within 20 degrees of the
  // most it lets the two bend, it steers less the way that bends them further, and not at all
  // past that.
  if (!backwards && attached_) {
    if (hf::GameObject* bar = drawbar(); bar && bar->parent()) {
      const hf::Vec2 load = glm::normalize(flat(bar->parent()->transform().forward()));
      const float bend = glm::degrees(std::atan2(load.y * p.forward.x - load.x * p.forward.y, glm::dot(load, p.forward)));
      const float most = mostBend(p);
      if (bend * steer > 0) steer *= std::clamp((most - std::abs(bend)) / 20, 0.0f, 1.0f);
    }
  }
  holdSpeed(p, want, steer, backwards);
  return false;
}

float Driver::mostBend(const Pose& p) const {
  hf::GameObject* bar = drawbar();
  hf::GameObject* load = bar ? bar->parent() : nullptr;
  const auto* box = bar ? bar->getComponent<hf::BoxCollider>() : nullptr;
  if (!load || !box) return 50;
  // The load pivots round its rearmost axle (a trailer's only one, a car's or a bus's back one):
  // the further that lies behind the eye, the more the pair bends on an arc.
  const hf::Transform& t = load->transform();
  const float eye = t.inverseTransformPoint(bar->transform().position()).z + box->size().z * 0.5f;
  float axle = eye;
  for (hf::GameObject* child : load->children())
    if (child->name().starts_with("Wheel") && child->name() != "WheelColliders")  // the wheels a player sees
      axle = std::min(axle, child->transform().localPosition.z);
  const hf::Vec2 eyeAt = flat(t.transformPoint({0, 0, eye}));
  const float reach = eye - axle, behind = std::max(0.0f, glm::dot(p.rear - eyeAt, p.forward));
  // Pulled round the route's arcs: the angle at the eye between the tractor and the load once the
  // load has settled on the arc, and a little room past it.
  const float r = towRadius_, atEye = std::hypot(r, behind);
  const float settled = glm::degrees(std::atan2(behind, r) + std::asin(std::min(1.0f, reach / atEye)));
  return std::clamp(settled + 5, 50.0f, 75.0f);
}

void Driver::findTraffic() {
  trafficFound_ = true;
  for (hf::NavAgent* agent : world_.findObjectsOfType<hf::NavAgent>()) {
    hf::GameObject& car = agent->gameObject();
    if (!car.compareTag("Hurdle")) continue;
    // The loop it drives: the one it stands on.
    const hf::Vec2 at = flat(car.transform().position());
    const levels::Traffic* best = nullptr;
    float nearest = 4;
    Path bestLoop;
    for (const levels::Traffic& t : layout_.traffic) {
      std::vector<hf::Vec2> points;
      for (const auto& q : t.points) points.push_back(point(q));
      if (points.size() < 2) continue;
      points.push_back(points.front());
      Path loop(points);
      const float d = glm::length(loop.at(loop.project(at, 0, loop.length())) - at);
      if (d < nearest) nearest = d, best = &t, bestLoop = loop;
    }
    if (!best) continue;
    Traffic t;
    t.car = &car;
    t.loop = bestLoop;
    t.speed = best->speed;
    if (const auto* box = car.getComponent<hf::BoxCollider>()) {
      t.halfLength = box->size().z * 0.5f;
      t.halfWidth = box->size().x * 0.5f;
    }
    traffic_.push_back(t);
  }
}

namespace {
float distanceToSegment(hf::Vec2 p, hf::Vec2 a, hf::Vec2 b) {
  const hf::Vec2 d = b - a;
  const float len2 = glm::dot(d, d);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + d * t));
}
}  // namespace

bool Driver::meetsTraffic(float s, float back, float t, const std::vector<float>& at) const {
  // The tractor's front is about its wheelbase and a bonnet ahead of its rear axle; the rig is some
  // 1.3 m either side of the route; and a car keeps a metre off it.
  constexpr float kFront = 4, kRigHalfWidth = 1.3f, kMargin = 1;
  for (std::size_t i = 0; i < traffic_.size(); ++i) {
    const Traffic& tr = traffic_[i];
    const float u = std::fmod(at[i] + tr.speed * t, tr.loop.length());
    // The car's body lies along the chord between the points of its loop under its two ends: along
    // a leg, the leg; round a corner, across it (a long bus turning at the end of a short leg
    // reaches well out of its loop).
    const auto round = [&](float x) { return tr.loop.at(x - tr.loop.length() * std::floor(x / tr.loop.length())); };
    const hf::Vec2 c = round(u), chord = round(u + tr.halfLength) - round(u - tr.halfLength);
    const hf::Vec2 d = glm::length(chord) > 0.01f ? glm::normalize(chord) : tr.loop.direction(u);
    const hf::Vec2 a = c - d * tr.halfLength, b = c + d * tr.halfLength;
    for (float x = s - back; x <= s + kFront; x += 1)
      if (distanceToSegment(path_.at(x), a, b) < tr.halfWidth + kRigHalfWidth + kMargin) return true;
  }
  return false;
}

float Driver::giveWay(const Pose& p, float want, const std::function<float(float, float)>& plan) {
  if (!trafficFound_) findTraffic();
  if (traffic_.empty()) return want;
  // The rig reaches back from the rear axle over the load, once hitched.
  float back = 2;
  if (hf::GameObject* bar = drawbar(); bar && bar->parent() && attached_)
    back = glm::length(flat(bar->parent()->transform().position()) - p.rear) + 5.5f;
  // Where each car is round its loop now.
  std::vector<float> at;
  // A car gone from the level is in nobody's way.
  std::erase_if(traffic_, [](const Traffic& tr) { return !tr.car; });
  for (const Traffic& tr : traffic_) at.push_back(tr.loop.project(flat(tr.car->transform().position()), 0, tr.loop.length()));
  constexpr float kHorizon = 8, kStep = 0.25f, kAccel = 1.0f, kBrake = 1.5f;
  const float v = std::max(0.0f, p.speed);
  // Going on: from the speed it has (from a standstill, pulling away), at the speeds it will
  // keep further on (slower round the bends).
  auto goingOnMeets = [&] {
    float s = progress_, speed = v;
    for (float t = 0; t <= kHorizon; t += kStep) {
      if (meetsTraffic(s, back, t, at)) return true;
      const float next = std::max(t == 0 ? want : plan(s, speed), 0.0f);
      speed = std::clamp(next, speed - kBrake * kStep, speed + kAccel * kStep);
      s += speed * kStep;
    }
    return false;
  };
  // Stopping: where it comes to rest.
  auto stoppingMeets = [&] {
    const float s = progress_ + v * v / (2 * kBrake);
    for (float t = 0; t <= kHorizon; t += kStep)
      if (meetsTraffic(s, back, t, at)) return true;
    return false;
  };
  // Once stopped it waits until the way is clear, also when a car comes close to where it stands
  // (the cars steer round a standing tractor).
  const bool wasWaiting = waiting_;
  waiting_ = goingOnMeets() && (waiting_ || !stoppingMeets());
  // A line for each wait, not for each time it eases off and on again while a car goes by.
  if (waiting_ && !wasWaiting && world_.time().time - lastGiveWay_ > 5)
    hf::log("Autoplay: gives way to the traffic at {:.1f} s", world_.time().time);
  if (waiting_) lastGiveWay_ = world_.time().time;
  return waiting_ ? 0 : want;
}

float Driver::mindStones(const Pose& p, float want) {
  if (!stonesFallen_) {
    // The slide lets its stones go as the tractor drives into it: they show and fall.
    if (!slideLooked_) {
      slideLooked_ = true;
      for (hf::SphereCollider* c : world_.findObjectsOfType<hf::SphereCollider>(true))
        if (c->gameObject().compareTag("Hurdle") && c->gameObject().parent() &&
            c->gameObject().parent()->name() == "Stones")
          slide_ = c->gameObject().parent();
    }
    hf::GameObject* slide = slide_.get();
    if (!slide || !slide->activeInHierarchy()) return want;
    for (hf::GameObject* o : slide->children())
      if (auto* c = o->getComponent<hf::SphereCollider>(); c && o->activeInHierarchy())
        stones_.push_back({o, c->radius(), o->transform().position(), world_.time().time});
    if (stones_.empty()) return want;
    stonesFallen_ = true;
    hf::log("Autoplay: stops for the landslide at {:.1f} s", world_.time().time);
  }
  const double now = world_.time().time;
  bool rolling = false;
  std::erase_if(stones_, [](const Stone& st) { return !st.stone; });
  for (Stone& st : stones_) {
    const hf::Vec3 at = st.stone->transform().position();
    const float dt = std::max(world_.time().deltaTime, 1e-3f);
    if (glm::length(at - st.last) / dt > 0.3f) st.movedAt = now;
    st.last = at;
    if (now - st.movedAt < 1.0 && glm::length(flat(at) - p.pivot) < 40) rolling = true;
  }
  if (rolling) return 0;
  if (!detoured_) {
    hf::log("Autoplay: the stones lie still at {:.1f} s", now);
    detourStones(p);
  }
  // Slowly past them.
  for (const Stone& st : stones_)
    if (glm::length(flat(st.last) - p.pivot) < 15) return std::min(want, 3.0f);
  return want;
}

void Driver::detourStones(const Pose& p) {
  detoured_ = true;
  // Each stone near the way ahead asks the rig to pass it with room to spare on the side away
  // from it; the route bends out from 12 m before it to the load's length after it.
  struct Ask {
    float at, offset;
  };
  std::vector<Ask> asks;
  for (const Stone& st : stones_) {
    const hf::Vec2 at = flat(st.last);
    const float s = path_.project(at, progress_ - 5, 150);
    const hf::Vec2 d = path_.direction(s);
    const float side = glm::dot(at - path_.at(s), hf::Vec2{d.y, -d.x});
    const float room = st.radius + 2.2f;
    if (std::abs(side) >= room || s < progress_ - 3) continue;
    asks.push_back({s, side >= 0 ? side - room : side + room});
  }
  if (asks.empty()) return;
  auto offsetAt = [&](float s) {
    float o = 0;
    for (const Ask& a : asks) {
      const float before = a.at - 12, after = a.at + 14;
      float w = 0;
      if (s >= before - 10 && s < before) w = (s - (before - 10)) / 10;
      else if (s >= before && s <= after) w = 1;
      else if (s > after && s < after + 10) w = 1 - (s - after) / 10;
      if (std::abs(a.offset * w) > std::abs(o)) o = a.offset * w;
    }
    return o;
  };
  std::vector<hf::Vec2> points;
  const float from = std::max(0.0f, progress_ - 2), keep = path_.length() - stopAt_;
  for (float s = from; s < path_.length(); s += 2) {
    const hf::Vec2 d = path_.direction(s);
    points.push_back(path_.at(s) + hf::Vec2{d.y, -d.x} * offsetAt(s));
  }
  points.push_back(path_.at(path_.length()));
  for (const Ask& a : asks) hf::log("Autoplay: steers {:.1f} m round a stone", a.offset);
  path_ = Path(points);
  progress_ = path_.project(p.rear, 0, 10);
  stopAt_ = path_.length() - keep;
}

bool Driver::inGear(bool reverse) {
  hf::VehicleController* vc = tractor();
  if (!selector_) selector_ = world_.findObjectOfType<hf::GearSelector>();
  hf::GearSelector* selector = selector_.get();
  if (!vc || !selector) return false;
  const bool isReverse = selector->position() == hf::GearSelector::Reverse;
  if (isReverse != reverse) {
    // R swaps drive and reverse on the selector, as a player's keyboard does; once stopped.
    if (std::abs(vc->forwardSpeed()) < 0.3f && ++gearWait_ >= 10) {
      hf::Input& in = hf::Input::of(world_);
      in.keyDown("r");
      in.keyUp("r");
      ++presses_;
      gearWait_ = 0;
    }
    return false;
  }
  return vc->currentGear() == (reverse ? -1 : 0) && !vc->changingGear();
}

void Driver::approach() {
  const auto p = pose();
  if (!p) return;
  if (path_.empty()) {
    // The route's forward part: up to the last point the tractor drives on to; a last point back
    // towards the load is where the backing up begins. Then on along the zone's line.
    const Line line = hitchLine();
    std::vector<hf::Vec2> points;
    for (const auto& q : layout_.route.approach) points.push_back(point(q));
    if (points.size() >= 3 && glm::dot(points.back() - points[points.size() - 2], line.forward) < 0) points.pop_back();
    if (points.empty()) points.push_back(p->pivot);
    points.front() = p->rear;
    const hf::Vec2 end = points.back();
    // The end of the forward part, squared onto the zone's line.
    const hf::Vec2 onLine = line.at + line.forward * glm::dot(end - line.at, line.forward);
    if (points.size() > 1) points.back() = onLine;
    else points.push_back(onLine);
    points.push_back(onLine + line.forward * 30.0f);
    path_ = Path(points);
    progress_ = 0;
    // The rear axle stops short of the end by the pivot's distance ahead of it.
    stopAt_ = path_.length() - 30 - glm::dot(p->pivot - p->rear, p->forward);
  }
  if (!inGear(false)) {
    holdSpeed(*p, 0, 0, false);
    return;
  }
  if (follow(*p, 5.5f, stopAt_, false) && std::abs(p->speed) < 0.2f) enter(Phase::Reverse);
}

void Driver::reverse() {
  const auto p = pose();
  if (!p) return;
  if (shown(kExit)) {
    drive(0, 0, 1);
    enter(Phase::Exit);
    return;
  }
  const Line line = hitchLine();
  if (path_.empty()) {
    // Along the zone's line 30 m either side of it: backwards towards the load, or forwards
    // away from it to come back straight for another try.
    const hf::Vec2 ahead = line.at + line.forward * 30.0f, behind = line.at - line.forward * 30.0f;
    path_ = realigning_ ? Path({behind, ahead}) : Path({ahead, behind});
    progress_ = std::max(0.0f, path_.project(p->rear, 0, 60) - 2);
    stalled_ = 0;
  }
  if (realigning_) {
    if (!inGear(false)) return holdSpeed(*p, 0, 0, false);
    // The rear axle 9 m ahead of the zone's middle.
    if (follow(*p, 2.5f, 39, false) && std::abs(p->speed) < 0.2f) {
      realigning_ = false;
      path_ = Path();
    }
    return;
  }
  if (!inGear(true)) return holdSpeed(*p, 0, 0, true);
  // Slower the nearer the tow ball comes to the drawbar eye.
  const float gap = gapToEye(line);
  follow(*p, std::clamp(0.35f * gap + 0.4f, 0.6f, 1.9f), 1e9f, true);
  // Against the drawbar, or past the eye, without the probe finding the load: forwards and again.
  stalled_ = std::abs(p->speed) < 0.05f ? stalled_ + world_.time().deltaTime : 0;
  if (stalled_ > 1.5 || gap < -1.0f) {
    ++tries_;
    hf::log("Autoplay: backing up missed the load (try {}); forwards for another", tries_);
    realigning_ = true;
    path_ = Path();
  }
}

void Driver::tow() {
  const auto p = pose();
  if (!p) return;
  if (path_.empty()) {
    const auto& route = layout_.route.tow;
    if (route.empty()) return end(Outcome::Stuck);
    // From where the tractor stands, on through the points still ahead of it.
    std::vector<hf::Vec2> points{p->rear};
    std::size_t i = 0;
    while (i + 1 < route.size() && glm::dot(point(route[i]) - p->pivot, p->forward) < 2) ++i;
    for (; i < route.size(); ++i) points.push_back(point(route[i]));
    // A heavy load is pulled round its bends on wider arcs, so that it follows the tractor
    // instead of pushing it round.
    towRadius_ = std::clamp(5 + 1.2f * layout_.load.mass / 1000, 6.0f, 14.0f);
    path_ = Path::rounded(points, towRadius_);
    progress_ = 0;
    stopAt_ = path_.length() - glm::dot(p->pivot - p->rear, p->forward);
  }
  if (!inGear(false)) {
    holdSpeed(*p, 0, 0, false);
    return;
  }
  // A heavy load pushes the tractor round in a bend and cargo slides off a lurching deck: the
  // heavier the load, the gentler the tow.
  const float heavy = layout_.load.mass / 2500.0f;
  float top = std::clamp(6.6f - heavy, 3.5f, 6.2f);
  if (layout_.load.cargo > 0) top = std::min(top, 4.5f);
  follow(*p, top, stopAt_, false, std::clamp(1.1f - 0.2f * heavy, 0.5f, 1.0f));
}

}  // namespace autoplay
