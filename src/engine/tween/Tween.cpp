/*
 * Changes values over time. A tween holds the timing (delay, passes, curve) and its driver reads a
 * start value and writes the blend. The functions in `tween` build a driver and hand it to the
 * world's service, which returns the tween for further settings. Once a frame onLateFrame() passes
 * game and real seconds to update(), which lets advance() start each due driver and apply its
 * progress. Ended tweens are first marked dead and are erased when the outermost update() ends, so
 * callbacks can add or kill tweens while the list is being walked.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace hf {
namespace {

// Float sums of frame times land a hair short of round durations; this much counts as reached.
constexpr float kTimeEpsilon = 1e-5f;

// Keeps NaN and infinity out of the timing: an infinite duration, for one, would never be reached.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// --- Tween settings

Tween& Tween::ease(Ease e) {
  ease_ = e;
  return *this;
}

Tween& Tween::loops(int count, LoopType type) {
  // Negative counts become -1, which is endless, and 0 becomes one pass. Elsewhere `loops_ > 0`
  // therefore means that the tween ends by itself.
  loops_ = count < 0 ? -1 : std::max(1, count);
  loopType_ = type;
  return *this;
}

Tween& Tween::delay(float seconds) {
  delay_ = std::max(0.0f, finiteOr(seconds, 0));
  return *this;
}

Tween& Tween::realTime(bool on) {
  realTime_ = on;
  return *this;
}

Tween& Tween::onComplete(Component& owner, std::string method) {
  callbackOwner_ = &owner;
  callbackMethod_ = std::move(method);
  return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
  callback_ = std::move(fn);
  return *this;
}

// --- the service

Tweens& Tweens::of(World& world) {
  if (auto* t = world.get<Tweens>()) return *t;
  return world.emplace<Tweens>(world);
}

Tween& Tweens::add(GameObject& target, float duration, std::unique_ptr<Tween::Driver> driver) {
  auto t = std::make_unique<Tween>();
  t->id_ = nextId_++;
  t->target_ = &target;
  t->driver_ = std::move(driver);
  t->duration_ = std::max(0.0f, finiteOr(duration, 0));
  // A tween made during a frame begins at that frame's time: the frame's step is already behind it.
  t->createdFrame_ = world_.time().frameCount;
  // The list holds pointers, so the returned reference survives its growth, but not the sweep
  // after the tween has died. To refer to a tween later, keep its id and use find().
  tweens_.push_back(std::move(t));
  return *tweens_.back();
}

Tween* Tweens::find(TweenId id) {
  for (auto& t : tweens_)
    if (t->id_ == id) return t->dead_ ? nullptr : t.get();
  return nullptr;
}

std::size_t Tweens::count() const {
  return std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->dead_; });
}

void Tweens::finish(Tween& t, bool runCallback) {
  // Marked dead before the callbacks run, so a callback that kills this same tween finds nothing
  // and cannot finish it twice.
  t.dead_ = true;
  if (!runCallback) return;
  if (t.callback_) t.callback_();
  if (!t.callbackMethod_.empty())
    if (Component* c = t.callbackOwner_.get()) c->callMethod(t.callbackMethod_);
}

void Tweens::kill(TweenId id, bool complete) {
  Tween* t = find(id);
  if (!t) return;
  if (complete && t->target_ && t->driver_->alive()) {
    // A tween still in its delay has not read its start value; without this, going to the end of
    // an even ping-pong would write the driver's default.
    if (!t->started_) t->driver_->start();
    // The end of an even ping-pong pass count is the start value.
    const bool back = t->loopType_ == LoopType::PingPong && t->loops_ > 0 && t->loops_ % 2 == 0;
    t->driver_->apply(back ? 0.0f : 1.0f);
    // Completing an endless tween moves it to the end value but runs no callback.
    finish(*t, t->loops_ > 0);
  } else {
    finish(*t, false);
  }
}

// Walks up the parents of each live tween's target, so tweens on the object's descendants are
// included. Returns how many were visited.
template <class Fn>
int Tweens::forEachOn(GameObject& object, Fn fn) {
  int n = 0;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = *tweens_[i];
    if (t.dead_) continue;
    GameObject* o = t.target_.get();
    while (o && o != &object) o = o->parent();
    if (!o) continue;
    fn(t);
    ++n;
  }
  return n;
}

// Flags the tweens present now; one made later on the same object runs.
int Tweens::pauseAll(GameObject& object) {
  return forEachOn(object, [](Tween& t) { t.paused_ = true; });
}

int Tweens::resumeAll(GameObject& object) {
  return forEachOn(object, [](Tween& t) { t.paused_ = false; });
}

int Tweens::stopAll(GameObject& object, bool complete) {
  // Ids are gathered first because completing a tween runs callbacks that may add or kill others.
  // kill() looks each id up again and ignores one that has died meanwhile, though it stays in the
  // returned count.
  std::vector<TweenId> ids;
  int n = forEachOn(object, [&](Tween& t) { ids.push_back(t.id_); });
  for (TweenId id : ids) kill(id, complete);
  return n;
}

void Tweens::advance(Tween& t, float dt) {
  if (t.paused_) return;
  if (!t.target_ || !t.driver_->alive()) {
    t.dead_ = true;
    return;
  }
  if (t.delay_ > 0) {
    t.delay_ -= dt;
    if (t.delay_ > kTimeEpsilon) return;
    // Time beyond the delay goes into the first pass: a delay of 0.10 and a step of 0.15 leave
    // 0.05.
    dt = std::max(0.0f, -t.delay_);
    t.delay_ = 0;
  }
  if (!t.started_) {
    t.started_ = true;
    // The start value is read after the delay, so the tween sets out from wherever its target
    // stands by then.
    t.driver_->start();
  }
  t.elapsed_ += dt;
  bool forward = true;
  // Uses up whole passes, then draws the part left over. With duration 1, three ping-pong passes
  // and 1.25 elapsed, the first round leaves 0.25 in pass 1, which runs backward, so the curve is
  // evaluated at 0.75.
  for (;;) {
    forward = t.loopType_ == LoopType::Restart || t.passes_ % 2 == 0;
    if (t.elapsed_ < t.duration_ - kTimeEpsilon) break;
    ++t.passes_;
    if (t.loops_ > 0 && t.passes_ >= t.loops_) {
      t.driver_->apply(forward ? 1.0f : 0.0f);
      finish(t, true);
      return;
    }
    // A zero-length endless tween plays one pass a frame rather than spinning here (so does one
    // too short for a frame's time to lose it, which would spin for ever).
    if (t.duration_ <= kTimeEpsilon) {
      t.elapsed_ = 0;
      t.driver_->apply(forward ? 1.0f : 0.0f);
      return;
    }
    // A pass may end a hair early: 0.999995 of 1 counts as reached and would leave a negative
    // time.
    t.elapsed_ = std::max(0.0f, t.elapsed_ - t.duration_);
  }
  // A zero duration does not get here: with elapsed time at 0 or more, the break needs a duration
  // above the epsilon.
  const float u = t.elapsed_ / t.duration_;
  t.driver_->apply(evaluate(t.ease_, forward ? u : 1.0f - u));
}

void Tweens::update(float gameSeconds, float realSeconds) {
  ++updating_;
  const std::int64_t frame = world_.time().frameCount;
  // Tweens made by callbacks during this pass wait for the next one.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Refers to the tween itself, not to its slot in the vector, which may move when a callback
    // adds another.
    Tween& t = *tweens_[i];
    if (t.dead_) continue;
    // A tween made this frame still advances, by 0: without a delay it starts now, and with zero
    // duration it also completes a pass.
    const float dt = t.createdFrame_ < frame ? (t.realTime_ ? realSeconds : gameSeconds) : 0.0f;
    advance(t, dt);
  }
  --updating_;
  // A nested update() from a callback must not erase, because the outer loop still counts on its
  // indexes.
  if (updating_ == 0) std::erase_if(tweens_, [](auto& t) { return t->dead_; });
}

void Tweens::onLateFrame(World& world) {
  const Time& time = world.time();
  // At a time scale of 0 game-time tweens stand still, while those set to real time run on.
  update(time.unscaledDeltaTime * time.timeScale, time.unscaledDeltaTime);
}

// --- drivers

namespace {

// Writes x alone, leaving y and z free for other movers. The transform reference relies on
// advance() and kill() testing the target before they call the driver.
struct MoveLocalX : Tween::Driver {
  Transform& tr;
  float from = 0, to;
  MoveLocalX(Transform& t, float to) : tr(t), to(to) {}
  void start() override { from = tr.localPosition.x; }
  void apply(float p) override { tr.localPosition.x = lerp(from, to, p); }
};

struct MoveVec : Tween::Driver {
  enum Kind { LocalPosition, WorldPosition, LocalScale };
  Transform& tr;
  Kind kind;
  Vec3 from{0}, to;
  MoveVec(Transform& t, Kind k, const Vec3& to) : tr(t), kind(k), to(to) {}
  void start() override {
    from = kind == LocalPosition ? tr.localPosition : kind == WorldPosition ? tr.position() : tr.localScale;
  }
  void apply(float p) override {
    const Vec3 v = lerp(from, to, p);
    if (kind == LocalPosition) tr.localPosition = v;
    else if (kind == WorldPosition) tr.setPosition(v);
    else tr.localScale = v;
  }
};

struct RotateBy : Tween::Driver {
  Transform& tr;
  Vec3 euler;
  Quat from{1, 0, 0, 0};
  RotateBy(Transform& t, const Vec3& e) : tr(t), euler(e) {}
  void start() override { from = tr.localRotation; }
  // Turning the angles (not slerping the end pose) keeps a 360 turn a turn, about the own axes.
  void apply(float p) override { tr.localRotation = glm::normalize(from * quatFromEuler(euler * p)); }
};

// Follows offsets from the start value: 0 → w0 → w1 → … → the last, which is 0 again.
struct OffsetPath : Tween::Driver {
  Transform& tr;
  bool scale;
  bool snapping;
  // Needs at least one point, or `size() - 1` would wrap round; both builders end their list with
  // a zero offset.
  std::vector<Vec3> points;
  Vec3 base{0};
  OffsetPath(Transform& t, bool scale, bool snapping, std::vector<Vec3> pts)
      : tr(t), scale(scale), snapping(snapping), points(std::move(pts)) {}
  void start() override { base = scale ? tr.localScale : tr.localPosition; }
  void apply(float p) override {
    // Four points at p = 0.625 give s = 2.5: index 2, halfway from points[1] to points[2]. At p =
    // 1 the min keeps the index at 3.
    const float s = std::clamp(p, 0.0f, 1.0f) * float(points.size());
    const auto i = std::min(points.size() - 1, std::size_t(s));
    const Vec3 a = i == 0 ? Vec3(0) : points[i - 1];
    Vec3 v = base + lerp(a, points[i], s - float(i));
    if (p >= 1.0f) v = base;
    if (snapping) v = glm::round(v);
    (scale ? tr.localScale : tr.localPosition) = v;
  }
};

// `vibrato` counts swings per second: 10 over 0.5 s gives 5. The floor of 2 leaves one swing and
// the return, and keeps the divisor n - 1 in the fades above zero.
int swings(float duration, int vibrato) { return std::max(2, int(std::lround(double(vibrato) * duration))); }

std::vector<Vec3> shakePoints(const tween::Shake& s) {
  const int n = swings(s.duration, s.vibrato);
  const float randomness = std::clamp(finiteOr(s.randomness, 0), 0.0f, 180.0f);
  std::vector<Vec3> pts;
  // Corners of the unit box, so that each axis reaches its full strength when nothing turns.
  Vec3 d(Random::value() < 0.5f ? -1.0f : 1.0f, Random::value() < 0.5f ? -1.0f : 1.0f,
         Random::value() < 0.5f ? -1.0f : 1.0f);
  for (int i = 0; i < n - 1; ++i) {
    // With n = 5 the strengths are 1, 0.75, 0.5 and 0.25, before the closing zero.
    const float fade = s.fadeOut ? float(n - 1 - i) / float(n - 1) : 1.0f;
    pts.push_back(s.strength * d * fade);
    // Next swing: straight back, turned by up to `randomness` degrees about a random axis.
    d = -d;
    if (randomness > 0) {
      Vec3 axis(Random::rangeFloat(-1, 1), Random::rangeFloat(-1, 1), Random::rangeFloat(-1, 1));
      // An axis this short cannot be normalised reliably, so that swing goes straight back. The
      // clamp matters because a turned corner can leave the box: (1, 1, 1) may swing to about 1.73
      // on one axis.
      if (glm::length(axis) > 1e-4f)
        d = glm::clamp(angleAxis(Random::rangeFloat(-randomness, randomness), glm::normalize(axis)) * d,
                       Vec3(-1), Vec3(1));
    }
  }
  pts.push_back(Vec3(0));
  return pts;
}

struct Alpha : Tween::Driver {
  Ref<Component> owner;
  std::function<float()> get;
  std::function<void(float)> set;
  float from = 0, to;
  Alpha(Component& c, std::function<float()> g, std::function<void(float)> s, float to)
      : owner(&c), get(std::move(g)), set(std::move(s)), to(to) {}
  // The component can be destroyed while its object lives on, so the target test alone would not
  // be enough.
  bool alive() const override { return bool(owner); }
  void start() override { from = get ? get() : 0.0f; }
  void apply(float p) override {
    if (set) set(lerp(from, to, p));
  }
};

// Writes no value: interval() uses it to spend time until the completion callback.
struct Nothing : Tween::Driver {
  void apply(float) override {}
};

Tweens& tweensOf(GameObject& o) { return Tweens::of(o.world()); }

}  // namespace

namespace tween {

Tween& moveLocalX(Transform& t, float to, float duration) {
  return tweensOf(t.gameObject()).add(t.gameObject(), duration, std::make_unique<MoveLocalX>(t, to));
}

Tween& moveLocal(Transform& t, const Vec3& to, float duration) {
  return tweensOf(t.gameObject()).add(t.gameObject(), duration, std::make_unique<MoveVec>(t, MoveVec::LocalPosition, to));
}

Tween& move(Transform& t, const Vec3& to, float duration) {
  return tweensOf(t.gameObject()).add(t.gameObject(), duration, std::make_unique<MoveVec>(t, MoveVec::WorldPosition, to));
}

Tween& scaleTo(Transform& t, const Vec3& to, float duration) {
  return tweensOf(t.gameObject()).add(t.gameObject(), duration, std::make_unique<MoveVec>(t, MoveVec::LocalScale, to));
}

Tween& rotateBy(Transform& t, const Vec3& eulerDegrees, float duration) {
  return tweensOf(t.gameObject()).add(t.gameObject(), duration, std::make_unique<RotateBy>(t, eulerDegrees));
}

Tween& punchPosition(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  const int n = swings(duration, vibrato);
  elasticity = std::clamp(finiteOr(elasticity, 1), 0.0f, 1.0f);
  std::vector<Vec3> pts;
  // Out towards the punch, back past the start by `elasticity`, each swing smaller, then home.
  for (int i = 0; i < n - 1; ++i) {
    const float fade = float(n - 1 - i) / float(n - 1);
    // With n = 4 and elasticity 0.5 the offsets are 1, -1/3 and 1/3 of the punch, then 0.
    pts.push_back(punch * fade * (i % 2 == 0 ? 1.0f : -elasticity));
  }
  pts.push_back(Vec3(0));
  return tweensOf(t.gameObject()).add(t.gameObject(), duration, std::make_unique<OffsetPath>(t, false, false, std::move(pts)));
}

Tween& shakePosition(Transform& t, const Shake& s) {
  return tweensOf(t.gameObject())
      .add(t.gameObject(), s.duration, std::make_unique<OffsetPath>(t, false, s.snapping, shakePoints(s)));
}

Tween& shakeScale(Transform& t, const Shake& s) {
  return tweensOf(t.gameObject())
      .add(t.gameObject(), s.duration, std::make_unique<OffsetPath>(t, true, s.snapping, shakePoints(s)));
}

Tween& fadeAlpha(Component& owner, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration) {
  return tweensOf(owner.gameObject())
      .add(owner.gameObject(), duration, std::make_unique<Alpha>(owner, std::move(get), std::move(set), to));
}

Tween& fade(Graphic& graphic, float to, float duration) {
  // The driver's owner reference ends the tween once the graphic is destroyed, before these run.
  Graphic* g = &graphic;
  return fadeAlpha(graphic, [g] { return g->alpha(); }, [g](float a) { g->setAlpha(a); }, to, duration);
}

Tween& interval(GameObject& target, float seconds) {
  return tweensOf(target).add(target, seconds, std::make_unique<Nothing>());
}

}  // namespace tween
}  // namespace hf
