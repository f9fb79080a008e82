#pragma once
// The automated driver: plays a level as a player does, and only through a player's means. It reads
// what a player sees (the level's route hint, the tractor's pose and speed, the hitch zone marked on
// the ground and the load's drawbar, which buttons show and the countdown's text) and acts by
// pressing buttons as pointer clicks, walking with the gamepad's stick, choosing the gear with the
// R key and writing the tractor's controls struct, as the keyboard, touch and gamepad do. It never
// sets a pose, a flag or a component's state.
//
// Phases: start (the intro's button), walk (the route's walk to the tractor, on until the enter
// button shows), enter, engine, approach (the route's approach, forwards, on to where the tractor
// stands in the hitch zone's line), reverse (back along that line until the exit button shows;
// short of it, forwards again for another try), exit, attach, tow (the route's tow through the
// gates to the bay, where it stops) and the outcome. The tractor follows a route by steering at a
// point a few metres on along it (from its rear axle, forwards and backing up alike) and slows down
// before bends. Each phase has a time limit; one that runs out ends the drive as "stuck" there.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "autoplay/Path.h"
#include "scenes/LevelFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hf {
class GameObject;
class GearSelector;
class VehicleController;
}  // namespace hf

namespace autoplay {

enum class Phase { Start, Walk, Enter, Engine, Approach, Reverse, Exit, Attach, Tow, Done };
const char* phaseName(Phase phase);

enum class Outcome { Playing, Completed, Failed, TimesUp, Stuck, TakenOver };
const char* outcomeName(Outcome outcome);

// The ending the level's interface shows (Completed, Failed, TimesUp), or Playing.
Outcome shownOutcome(const hf::World& world);

class Driver : public hf::Subsystem {
 public:
  Driver(hf::World& world, levels::LevelLayout layout);
  ~Driver() override;
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  Phase phase() const { return phase_; }
  Outcome outcome() const { return outcome_; }
  bool finished() const { return outcome_ != Outcome::Playing; }
  // The countdown as first shown and as last read, seconds (-1 until shown).
  int countdown() const { return countdown_; }
  int timeLeft() const { return timeLeft_; }
  // The phase a stuck drive stopped at.
  Phase stuckAt() const { return stuckAt_; }
  // Where the tractor and the load stand on the ground (x and z), while they are in the level.
  std::optional<hf::Vec2> tractorAt() const;
  std::optional<hf::Vec2> loadAt() const;

  // Called with the phase's name and the game time as each phase begins (one line headless).
  std::function<void(const std::string&, double)> onPhase;
  // In a window: hand the tractor to the player when they touch a key, a button or the stick.
  bool yieldToPlayer = false;

  void onLateFrame(hf::World& world) override;

 private:
  // Where the tractor stands: its pivot, the middle of its rear axle, its forward unit vector
  // (all on the ground, x and z), the axles' distance apart and its speed forwards (m/s).
  struct Pose {
    hf::Vec2 pivot, rear, forward;
    float wheelbase = 2.6f;
    float speed = 0;
  };
  // The hitch zone's line: a point on it and the way the tractor faces in it (the load's heading).
  struct Line {
    hf::Vec2 at, forward;
  };

  void enter(Phase p);
  // The object at an interface path, looked up once.
  hf::GameObject* find(const char* path) const;
  bool shown(const char* path) const;
  // Presses the button at `path` with a pointer (down this frame, up the next); false while hidden.
  bool click(const char* path);
  void readCountdown();
  void walk();
  void approach();
  void reverse();
  void tow();
  std::optional<Pose> pose() const;
  Line hitchLine() const;
  // The tow ball's distance ahead of the load's drawbar eye along `line` (m; negative past it).
  float gapToEye(const Line& line) const;
  // Steering that takes the rear axle towards `target`, in the direction the tractor moves.
  float steerAt(const Pose& p, hf::Vec2 target) const;
  // Follows path_ at up to `most` m/s (backwards when `backwards`), slowing for its bends (the
  // more, the smaller `bends`) and to stop at `stopAt` metres along it; true once there.
  bool follow(const Pose& p, float most, float stopAt, bool backwards, float bends = 1);
  // Patrolling traffic: a car, the loop it drives (from the level file: a player watches it go
  // round) and its size.
  struct Traffic {
    hf::Ref<hf::GameObject> car;
    Path loop;
    float speed = 0, halfLength = 2, halfWidth = 1;
  };
  void findTraffic();
  // The most the tractor lets itself and its load bend at the hitch, towing round the route's
  // arcs, degrees.
  float mostBend(const Pose& p) const;
  // Whether the rig, its rear axle at `s` metres along path_ and `back` metres of tractor and load
  // behind it, stands in the way of a patrolling car `t` seconds from now (each car `at[i]` metres
  // round its loop now).
  bool meetsTraffic(float s, float back, float t, const std::vector<float>& at) const;
  // The speed to keep now for the traffic: `want`, or 0 to let a car pass first. `plan` gives the
  // speed the tractor keeps at a distance along path_, going at a speed there.
  float giveWay(const Pose& p, float want, const std::function<float(float, float)>& plan);
  // A landslide's stones: the speed to keep now (0 while they roll) and, once they lie still, a way
  // round those on the route.
  float mindStones(const Pose& p, float want);
  void detourStones(const Pose& p);
  // The pedals for `want` m/s in the direction of travel.
  void holdSpeed(const Pose& p, float want, float steer, bool backwards);
  // True when the selector stands at the wanted gear and the gearbox has changed to it.
  bool inGear(bool reverse);
  void drive(float steer, float throttle, float brake);
  void setAxis(const char* name, float value);
  hf::VehicleController* tractor() const;
  // The load's drawbar ("Hitch", tagged "Trailer"), or null.
  hf::GameObject* drawbar() const;
  void end(Outcome o);

  hf::World& world_;
  levels::LevelLayout layout_;
  Phase phase_ = Phase::Start;
  Outcome outcome_ = Outcome::Playing;
  Phase stuckAt_ = Phase::Start;
  double phaseStart_ = 0;   // game time
  std::size_t waypoint_ = 0;
  int clickPointer_ = -1;   // pointer held down by a click, released next frame
  hf::Vec2 clickAt_{0, 0};
  int countdown_ = -1, timeLeft_ = -1;
  bool attached_ = false;   // the hitch button was pressed
  int gearWait_ = 0;        // frames since the R key was pressed
  std::uint64_t presses_ = 0;  // presses the driver fed (to tell the player's own)
  hf::GameObject* timeText_ = nullptr;
  // What the driver looks at, found once.
  mutable hf::Ref<hf::VehicleController> tractor_;
  mutable hf::Ref<hf::GameObject> drawbar_;
  hf::Ref<hf::GearSelector> selector_;
  hf::Ref<hf::GameObject> slide_;  // the landslide's stones, shown when they fall
  bool slideLooked_ = false;
  mutable std::map<std::string, hf::Ref<hf::GameObject>, std::less<>> found_;
  // Following a route.
  Path path_;
  float progress_ = 0;      // metres along path_ of the rear axle
  float stopAt_ = 0;        // metres along path_ where the tractor stops
  float speedTrim_ = 0;     // the throttle's slowly learnt share (hills and heavy loads)
  float towRadius_ = 6;     // metres: the arcs round the tow route's bends
  // Backing up: tries so far, and game seconds spent without moving.
  int tries_ = 0;
  double stalled_ = 0;
  bool realigning_ = false;  // forwards along the line for another try
  std::vector<Traffic> traffic_;
  bool trafficFound_ = false;
  bool waiting_ = false;     // stopped for a car to pass
  double lastGiveWay_ = -1e9;  // game time of the last wait
  struct Stone {
    hf::Ref<hf::GameObject> stone;
    float radius = 0.5f;
    hf::Vec3 last{0, 0, 0};
    double movedAt = 0;  // game time it last moved
  };
  std::vector<Stone> stones_;
  bool stonesFallen_ = false, detoured_ = false;
};

}  // namespace autoplay
