#pragma once
// Tweens: timed changes of an object's transform (move, scale, rotate, punch, shake), of an image's
// alpha, or of nothing at all (a timer), advanced by the world's Tweens service after the frame's
// late updates.
//
//   hf::tween::moveLocalX(panel.transform(), -4000, 0.5f).ease(hf::Ease::InBack);
//   hf::tween::shakeScale(board.transform(), 2, {1, 1, 1}, 10, 45).loops(-1);
//   hf::tween::interval(gameObject(), 0.2f).onComplete(*this, "Blink");
//
// Game-time tweens (the default) stand still while the time scale is 0; real-time ones run on.
// A tween takes its start values on its first update. Loops: a pass plays the curve once; a
// ping-pong pass alternates direction; -1 passes is endless (it never completes). A tween of an
// object that has been destroyed ends quietly, without its completion callback.
// The reference a builder returns is for chaining at once; keep id() to reach the tween later.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hf {

class Component;
class GameObject;
class Graphic;
class Transform;

enum class LoopType { Restart, PingPong };

using TweenId = std::uint64_t;

class Tween {
 public:
  // What a tween changes; start() runs on its first update, apply() with the eased progress.
  struct Driver {
    virtual ~Driver() = default;
    virtual void start() {}
    virtual void apply(float progress) = 0;
    // False once what it drives is gone (beyond the target object, which is always checked).
    virtual bool alive() const { return true; }
  };

  Tween& ease(Ease e);
  // Plays `count` passes (1 by default; -1 endless).
  Tween& loops(int count, LoopType type = LoopType::Restart);
  // Seconds to wait before the first pass (in the tween's own time).
  Tween& delay(float seconds);
  // Real time: runs on while the time scale is 0.
  Tween& realTime(bool on = true);
  // Calls the component's registered method when the last pass ends (not when stopped or endless).
  Tween& onComplete(Component& owner, std::string method);
  Tween& onComplete(std::function<void()> fn);

  TweenId id() const { return id_; }
  float duration() const { return duration_; }
  bool paused() const { return paused_; }
  // Passes played to their end.
  int completedLoops() const { return passes_; }
  // Seconds into the current pass.
  float elapsed() const { return elapsed_; }

 private:
  friend class Tweens;
  TweenId id_ = 0;
  Ref<GameObject> target_;
  std::unique_ptr<Driver> driver_;
  float duration_ = 0;
  Ease ease_ = kDefaultEase;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  float delay_ = 0;
  bool realTime_ = false;
  std::int64_t createdFrame_ = 0;
  bool started_ = false;
  bool paused_ = false;
  bool dead_ = false;
  int passes_ = 0;
  float elapsed_ = 0;
  Ref<Component> callbackOwner_;
  std::string callbackMethod_;
  std::function<void()> callback_;
};

class Tweens : public Subsystem {
 public:
  explicit Tweens(World& world) : world_(world) {}
  // The world's tween service, made on first use.
  static Tweens& of(World& world);

  // A tween of `duration` seconds on `target`, driven by `driver`.
  Tween& add(GameObject& target, float duration, std::unique_ptr<Tween::Driver> driver);
  // Null once the tween has ended or been stopped.
  Tween* find(TweenId id);
  bool isActive(TweenId id) { return find(id) != nullptr; }
  // Ends a tween; with `complete` it first jumps to its end value and runs its callback.
  void kill(TweenId id, bool complete = false);
  // Every tween on `object` and its children; each returns how many it touched.
  int pauseAll(GameObject& object);
  int resumeAll(GameObject& object);
  int stopAll(GameObject& object, bool complete = false);
  // Tweens not yet ended.
  std::size_t count() const;

  // Advances every tween: `gameSeconds` for game-time tweens, `realSeconds` for real-time ones.
  void update(float gameSeconds, float realSeconds);
  void onLateFrame(World& world) override;

 private:
  template <class Fn>
  int forEachOn(GameObject& object, Fn fn);
  void advance(Tween& t, float dt);
  void finish(Tween& t, bool runCallback);

  World& world_;
  std::vector<std::unique_ptr<Tween>> tweens_;
  TweenId nextId_ = 1;
  int updating_ = 0;
};

namespace tween {

Tween& moveLocalX(Transform& t, float to, float duration);
Tween& moveLocal(Transform& t, const Vec3& to, float duration);
// World position.
Tween& move(Transform& t, const Vec3& to, float duration);
Tween& scaleTo(Transform& t, const Vec3& to, float duration);
// Turns by Euler degrees about the object's own axes, from wherever it stands (360 is one full turn).
Tween& rotateBy(Transform& t, const Vec3& eulerDegrees, float duration);
// Knocks the local position towards `punch` and lets it spring back, `vibrato` swings a second,
// overshooting backwards by `elasticity` (0..1) of each swing.
Tween& punchPosition(Transform& t, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1);

struct Shake {
  float duration = 1;       // seconds of one pass
  Vec3 strength{1, 1, 1};   // largest offset on each axis
  int vibrato = 10;         // swings a second
  float randomness = 90;    // degrees each swing may turn away from straight back (0: straight back)
  bool snapping = false;    // round the shaken value to whole units
  bool fadeOut = true;      // swings shrink to nothing over the pass
};
// Shakes the local position (or the local scale) about its start; each pass returns to the start.
Tween& shakePosition(Transform& t, const Shake& shake);
Tween& shakeScale(Transform& t, const Shake& shake);

// An alpha (0..1) reached through `get` and `set` on a component (an interface image); the tween
// ends quietly when the component is destroyed.
Tween& fadeAlpha(Component& owner, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration);
// The alpha of an interface image or text, from its current value.
Tween& fade(Graphic& graphic, float to, float duration);
// A timer: changes nothing, completes after `seconds` (to call a method by name).
Tween& interval(GameObject& target, float seconds);

}  // namespace tween
}  // namespace hf
