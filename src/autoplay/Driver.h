#pragma once
// The automated driver: plays a level as a player does, and only through a player's means. It reads
// what a player sees (the level's route hint and where the load stands, the tractor's pose and
// speed, which buttons show, the coupling guide's heading and the countdown's text) and acts by
// pressing buttons as pointer clicks, walking with the gamepad's stick, choosing the gear with the
// R key and writing the tractor's controls struct, as the keyboard, touch and gamepad do. It never
// sets a pose, a flag or a component's state.
//
// Phases: start (the intro's button), walk (the route's walk to the tractor, on until the enter
// button shows), enter, engine, approach (the route's approach, forwards), reverse (back onto the
// load in its line, until the exit button shows), exit, attach, tow (the route's tow through the
// gates to the bay, where it stops) and the outcome. Each phase has a time limit; one that runs
// out ends the drive as "stuck" at that phase.
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "scenes/LevelFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace hf {
class GameObject;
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

  // Called with the phase's name and the game time as each phase begins (one line headless).
  std::function<void(const std::string&, double)> onPhase;
  // In a window: hand the tractor to the player when they touch a key, a button or the stick.
  bool yieldToPlayer = false;

  void onLateFrame(hf::World& world) override;

 private:
  void enter(Phase p);
  bool shown(const char* path) const;
  // Presses the button at `path` with a pointer (down this frame, up the next); false while hidden.
  bool click(const char* path);
  void readCountdown();
  void walk();
  void approach();
  void reverse();
  void tow();
  // Forwards towards `target` at `speed` m/s; true within `within` metres.
  bool driveTowards(hf::Vec2 target, float speed, float within, float steerGain = 25);
  void wantGear(bool reverse);
  void drive(float steer, float throttle, float brake);
  void setAxis(const char* name, float value);
  hf::VehicleController* tractor() const;
  void end(Outcome o);

  hf::World& world_;
  levels::LevelLayout layout_;
  Phase phase_ = Phase::Start;
  Outcome outcome_ = Outcome::Playing;
  Phase stuckAt_ = Phase::Start;
  double phaseStart_ = 0;   // game time
  double phaseStartReal_ = 0;  // loop time
  std::size_t waypoint_ = 0;
  int clickPointer_ = -1;   // pointer held down by a click, released next frame
  hf::Vec2 clickAt_{0, 0};
  int countdown_ = -1, timeLeft_ = -1;
  bool attached_ = false;   // the hitch button was pressed
  int gearWait_ = 0;        // frames since the R key was pressed
  std::uint64_t presses_ = 0;  // presses the driver fed (to tell the player's own)
  hf::GameObject* timeText_ = nullptr;
};

}  // namespace autoplay
