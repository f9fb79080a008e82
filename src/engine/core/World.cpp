/*
 * Runs a world frame by frame: step() moves the clocks, runs the fixed steps, updates, delayed
 * calls, routines, late updates and rendering, then frees what was destroyed and changes the
 * scene. Destroying only marks things; purgeDestroyed() later calls the closing hooks and releases
 * the memory, so pointers held during a pass stay usable. Hooks may create, destroy or switch
 * objects at nearly any point, so loops go by index and flags are set before the hook they belong
 * to. Passes walk cached lists that are rebuilt once structure_ or learned_ has moved on, so
 * changes to what is live must be reported through structureChanged().
 */
#include "engine/core/World.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace hf {
namespace {
// Live worlds, oldest first; game code talks to the newest.
std::vector<World*> g_worlds;
// Float sums of frame times land a hair short of round deadlines; this much counts as reached.
constexpr double kTimeEpsilon = 1e-6;

// Built on first use, so scenes can be registered during static initialisation of any source file.
std::map<std::string, SceneRecipe, std::less<>>& recipes() {
  static std::map<std::string, SceneRecipe, std::less<>> r;
  return r;
}
}  // namespace

// --- scene registry

void SceneRegistry::add(const std::string& name, SceneRecipe recipe) { recipes()[name] = std::move(recipe); }

// The pointer leads into the registry, so adding the same name again replaces the recipe behind
// it.
const SceneRecipe* SceneRegistry::find(std::string_view name) {
  auto it = recipes().find(name);
  return it == recipes().end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::names() {
  std::vector<std::string> out;
  for (auto& [n, r] : recipes()) out.push_back(n);
  return out;
}

// --- routine waits

std::suspend_always Routine::promise_type::await_transform(Wait w) {
  // Turns a relative wait into a deadline on the newest world's clock: two game seconds asked for
  // at time 10 give 12. The result stays in the promise, where resumeRoutines() reads it, and the
  // coroutine suspends whatever the wait.
  const Time& t = World::current().time();
  wait.kind = w.kind;
  wait.frameIssued = t.frameCount;
  wait.until = std::move(w.until);
  switch (w.kind) {
    case Wait::Kind::GameSeconds: wait.deadline = t.time + w.seconds; break;
    case Wait::Kind::RealSeconds: wait.deadline = t.realtimeSinceStartup + w.seconds; break;
    default: wait.deadline = 0; break;
  }
  return {};
}

// --- world

World::World() { g_worlds.push_back(this); }

World::~World() {
  // Destroying a root marks its whole tree; the purge then runs the closing hooks while systems
  // and services still exist.
  for (auto& o : objects_)
    if (!o->parent_) destroy(o.get());
  purgeDestroyed();
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  routinesByOwner_.clear();
  delayed_.clear();
  systems_.clear();
  while (!services_.empty()) services_.pop_back();
  // Unlisted last, so current() still finds a world during the hooks above.
  g_worlds.erase(std::remove(g_worlds.begin(), g_worlds.end(), this), g_worlds.end());
}

// Needs a live world and aborts without one; currentOrNull() is for callers that may run outside.
World& World::current() {
  if (g_worlds.empty()) {
    Log::line("No world is running");
    std::abort();
  }
  return *g_worlds.back();
}

World* World::currentOrNull() { return g_worlds.empty() ? nullptr : g_worlds.back(); }

GameObject* World::createObject(std::string name, GameObject* parent) {
  auto o = std::make_shared<GameObject>(*this, std::move(name));
  GameObject* raw = o.get();
  objects_.push_back(std::move(o));
  structureChanged();
  // A destroyed parent counts as none and the new object becomes a root. The returned pointer is
  // owned by objects_.
  if (parent && !parent->destroyed())
    raw->setParent(parent, false);
  else
    refreshActive(*raw);
  return raw;
}

void World::markDestroyed(GameObject& o) {
  if (o.destroyed_) return;
  o.destroyed_ = true;
  structureChanged();
  // Routines stop at once, while onDisable and onDestroy wait for the purge.
  for (auto& c : o.components_) {
    c->destroyed_ = true;
    stopAllRoutines(*c);
  }
  for (auto* ch : o.children_) markDestroyed(*ch);
}

void World::destroy(GameObject* o) {
  if (!o || o->destroyed_) return;
  // Only the top object is unlinked, so that its surviving parent keeps no pointer to freed
  // memory. Links inside the destroyed tree stay, as both ends go together.
  if (o->parent_ && !o->parent_->destroyed_) {
    auto& sib = o->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    o->parent_ = nullptr;
  }
  markDestroyed(*o);
  anyDestroyed_ = true;
}

// The component stays in its object's list, marked, until the purge has run its hooks.
void World::destroy(Component* c) {
  if (!c || c->destroyed_) return;
  c->destroyed_ = true;
  structureChanged();
  stopAllRoutines(*c);
  anyDestroyed_ = true;
}

void World::dontDestroyOnLoad(GameObject* o) {
  // The flag sits on the root because unloadScene() looks at roots only; keeping a child therefore
  // keeps its whole tree.
  if (o && !o->destroyed()) o->root()->survivesSceneLoads_ = true;
}

// Asks the present root, so an object moved under another root takes on that root's answer.
bool World::survivesSceneLoads(const GameObject* o) const {
  while (o && o->parent_) o = o->parent_;
  return o && o->survivesSceneLoads_;
}

void World::purgeDestroyed() {
  // Each round clears the flag first; a hook that destroys something sets it again and forces
  // another round.
  while (anyDestroyed_) {
    anyDestroyed_ = false;
    structureChanged();
    // Hooks first (they may destroy more), then the memory.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      GameObject* o = objects_[i].get();
      for (std::size_t j = 0; j < o->components_.size(); ++j) {
        Component* c = o->components_[j].get();
        // A component that is alive, or no longer has an object, gets no closing hooks.
        if (!c->destroyed_ || c->object_ == nullptr) continue;
        // Clearing each flag before its hook keeps a purge started inside the hook from calling it
        // twice. A component that was never enabled or created gets no matching closing hook.
        if (c->enableNotified_) {
          c->enableNotified_ = false;
          c->onDisable();
        }
        if (c->created_) {
          c->created_ = false;
          c->onDestroy();
        }
      }
      // Records that the hooks of this object have had their turn. An object destroyed by a later
      // hook lacks the mark and keeps its memory for the next round.
      if (o->destroyed_) o->finalized_ = true;
    }
    for (auto& o : objects_) {
      auto& cs = o->components_;
      // On a surviving object only components whose closing hooks have run are removed; one
      // destroyed by a hook just now may still be owed its own.
      if (!o->destroyed_)
        cs.erase(std::remove_if(cs.begin(), cs.end(),
                                [](auto& c) { return c->destroyed_ && !c->created_ && !c->enableNotified_; }),
                 cs.end());
    }
    // No object's memory goes while newly destroyed ones still await their hooks.
    if (anyDestroyed_) continue;
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](auto& o) { return o->destroyed_ && o->finalized_; }),
                   objects_.end());
  }
  collectDeadRoutines();
  // Calls whose owner's memory has gone can no longer run.
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                [](auto& d) { return d.dead || d.owner.expired(); }),
                 delayed_.end());
}

GameObject* World::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

// Splits off the first name and matches it against roots: for "A/B/C" it looks for a root A and
// passes "B/C" to findChild. If one root A has no such child, the next root of that name is tried.
// Unlike the tag searches, this also finds inactive objects.
GameObject* World::find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (auto& o : objects_) {
    if (o->destroyed_ || o->parent_ || o->name_ != head) continue;
    if (rest.empty()) return o.get();
    if (auto* found = o->findChild(rest)) return found;
  }
  return nullptr;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->parent_) out.push_back(o.get());
  return out;
}

// --- activation

void World::onAttached(Component& c) {
  structureChanged();
  // On an inactive object creation waits until refreshActive() switches the object on.
  if (c.object_->activeInHierarchy_) runCreation(c);
}

// Brings a component up as far as its state allows: onCreate once in its life, then onEnable if it
// is enabled and has not been told so. Repeated calls do no harm, since the flags record what has
// run.
void World::runCreation(Component& c) {
  if (building_ > 0) {
    // During a build creation is put off, so that hooks find the finished tree. The weak pointer
    // lets a component freed meanwhile drop out.
    pendingCreation_.push_back(c.weak_from_this());
    return;
  }
  if (c.destroyed() || !c.object_->activeInHierarchy_) return;
  if (!c.created_) {
    c.created_ = true;
    structureChanged();
    c.onCreate();
  }
  // Tested again because onCreate may have destroyed the component or switched its object off.
  if (c.destroyed() || !c.object_->activeInHierarchy_) return;
  if (c.enabled_ && !c.enableNotified_) {
    c.enableNotified_ = true;
    c.onEnable();
  }
}

// Switching on goes through runCreation(), as this may be the first time the component is active.
// Switching off calls onDisable only after an onEnable, so the two stay paired.
void World::setEnableState(Component& c, bool on) {
  if (on) {
    runCreation(c);
  } else if (c.enableNotified_) {
    c.enableNotified_ = false;
    c.onDisable();
  }
}

// Works out whether the object is active from its own switch and its parent's state, tells its
// components if that changed, then goes down to the children.
void World::refreshActive(GameObject& o) {
  structureChanged();  // also the end of every change of parent
  const bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
  const bool now = o.activeSelf_ && parentActive && !o.destroyed_;
  if (now != o.activeInHierarchy_) {
    o.activeInHierarchy_ = now;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.destroyed_) continue;
      if (now) {
        runCreation(c);
      } else {
        setEnableState(c, false);
        // Deactivating the object ends its routines; merely disabling a component leaves them
        // running.
        stopAllRoutines(c);
      }
      // A hook may have switched the object again; the nested refresh has done the rest.
      if (o.activeInHierarchy_ != now) return;
    }
  }
  // Walks a copy because hooks may add, remove or move children; one that has moved to another
  // parent is skipped.
  const auto children = o.children_;
  for (auto* ch : children)
    if (ch->parent_ == &o) refreshActive(*ch);
}

void World::notifyEnabledChanged(Component& c) {
  structureChanged();
  // On an inactive object nothing is called now; a later activation reads enabled_ itself.
  if (!c.object_->activeInHierarchy_) return;
  setEnableState(c, c.enabled_);
}

void World::beginBuild() { ++building_; }

void World::endBuild() {
  assert(building_ > 0);
  // Builds nest, and only the outermost end releases the waiting creations.
  if (--building_ > 0) return;
  while (!pendingCreation_.empty()) {
    // Moved out first, so a hook that runs a build of its own fills a fresh list instead of the
    // one being walked.
    auto pending = std::move(pendingCreation_);
    pendingCreation_.clear();
    for (auto& w : pending)
      if (auto c = w.lock()) runCreation(*c);
  }
}

void World::build(const std::function<void()>& fn) {
  beginBuild();
  fn();
  endBuild();
}

// --- scenes

bool World::loadScene(std::string_view name) {
  if (!SceneRegistry::find(name)) {
    log("Scene '{}' is not registered; nothing loaded", name);
    return false;
  }
  // Only noted here, so the running frame finishes with the old scene; step() loads it at the end.
  // A second request in the same frame replaces the first.
  pendingScene_ = std::string(name);
  return true;
}

void World::unloadScene() {
  for (auto* root : roots())
    if (!root->survivesSceneLoads_) destroy(root);
  // Purged at once, so the old scene's closing hooks have run before anything new is built.
  purgeDestroyed();
}

bool World::loadSceneNow(std::string_view name) {
  const SceneRecipe* recipe = SceneRegistry::find(name);
  if (!recipe) {
    log("Scene '{}' is not registered; nothing loaded", name);
    return false;
  }
  // The copy keeps the recipe whole even if a hook registers the same name again while it is in
  // use.
  const SceneRecipe copy = *recipe;
  // Cleared before unloading, so a scene asked for by a closing hook is kept for the end of a
  // frame.
  pendingScene_.clear();
  unloadScene();
  activeScene_ = std::string(name);
  beginBuild();
  copy(*this);
  endBuild();
  return true;
}

// --- frame loop

void World::step(double realSeconds) {
  // A negative, infinite or NaN duration counts as 0; the frame itself still runs.
  if (realSeconds < 0 || !std::isfinite(realSeconds)) realSeconds = 0;
  // Raised before anything else, so waits and calls issued in the last frame are old enough to
  // finish in this one.
  ++time_.frameCount;
  time_.realtimeSinceStartup += realSeconds;
  time_.realDeltaTime = realSeconds;
  // Real time takes the full duration, the other clocks a capped one. With the default cap, a
  // frame of 0.5 s adds 0.5 to realtimeSinceStartup, about 0.333 to unscaledTime and, at a time
  // scale of 0.5, about 0.167 to time.
  const float loopDt = static_cast<float>(std::min<double>(realSeconds, time_.maximumDeltaTime));
  time_.unscaledDeltaTime = loopDt;
  time_.unscaledTime += loopDt;
  const float dt = loopDt * time_.timeScale;
  time_.deltaTime = dt;
  time_.time += dt;

  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->onFrameStart(*this);

  if (time_.timeScale > 0) {
    // Left-over game time carries over to the next frame. With steps of 0.02, a frame of 0.05 runs
    // two steps and keeps 0.01; the next such frame reaches 0.06 and runs three. The epsilon lets
    // that third step through despite rounding.
    fixedAccumulator_ += dt;
    // The defaults give ceil(0.333 / 0.02) + 1 = 18 steps at most. A time scale of 2 can ask for
    // 33 in one long frame, and the surplus is dropped below so that it does not burden later
    // frames.
    const int maxSteps = static_cast<int>(std::ceil(time_.maximumDeltaTime / time_.fixedDeltaTime)) + 1;
    for (int n = 0; fixedAccumulator_ >= time_.fixedDeltaTime - kTimeEpsilon && n < maxSteps; ++n) {
      fixedAccumulator_ -= time_.fixedDeltaTime;
      runFixedStep();
    }
    if (fixedAccumulator_ > time_.fixedDeltaTime) fixedAccumulator_ = 0;  // a long frame drops time
  }

  runUpdate();
  runDelayedCalls();
  resumeRoutines();
  runLateUpdate();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->onLateFrame(*this);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->onRender(*this);

  // Purged after rendering, so objects destroyed during the frame are still in memory for every
  // pass above.
  purgeDestroyed();
  if (!pendingScene_.empty()) {
    // Taken into a local string because loadSceneNow() clears pendingScene_, which its string_view
    // argument must not point into.
    const std::string name = std::exchange(pendingScene_, {});
    loadSceneNow(name);
  }
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->onFrameEnd(*this);
}

void World::advance(double seconds, double frameSeconds) {
  // Runs whole frames until the real clock gets there, so advancing 1 s in frames of 0.3 s takes
  // four and ends at 1.2. frameSeconds must be above 0, or the clock never moves.
  const double end = time_.realtimeSinceStartup + seconds - kTimeEpsilon;
  while (time_.realtimeSinceStartup < end && !quitRequested_) step(frameSeconds);
}

void World::runFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) step(frameSeconds);
}

namespace {
// The created() test keeps out components whose creation is still held back by a build.
inline bool live(const GameObject* o, const Component* c) {
  return !o->destroyed() && o->activeInHierarchy() && !c->destroyed() && c->enabled() && c->created();
}
}  // namespace

// Calls `fn` for every live component of the objects and components that existed when the pass began
// (what a hook creates takes part from the next pass on), each looked at as it is when its turn
// comes. While no hook changes what is live, that is the pass's list made at the start of the pass
// (leaving out the components that have nothing to do in it); from the first change on, the rest
// of the pass looks at the objects themselves.
template <class Fn>
void World::forEachLive(Pass pass, Fn&& fn) {
  const std::size_t n = objects_.size();
  // Two levels of cache: live_ follows structure_, and the lists per pass also follow learned_,
  // which moves when a component starts or its idle bits change.
  if (liveBuiltAt_ != structure_) rebuildLive();
  if (passListsAt_ != structure_ || passListsLearned_ != learned_) rebuildPassLists();
  const std::uint64_t at = structure_, made = passListsMade_;
  const std::vector<LiveEntry>& list = passLists_[pass];
  for (std::size_t k = 0; k < list.size(); ++k) {
    // A copy, because the call may run a nested pass that rebuilds this very list.
    const LiveEntry e = list[k];
    fn(*e.object, *e.component);
    // A hook changed what is live (or ran a pass of its own that remade the lists).
    if (structure_ != at || passListsMade_ != made) {
      // Goes on with the next component of the same object, using the positions stored in the
      // entry.
      scanLive(e.objectIndex, std::size_t(e.componentIndex) + 1, e.componentCount, n, fn);
      return;
    }
  }
}

void World::rebuildPassLists() {
  for (auto& l : passLists_) l.clear();
  for (const LiveEntry& e : live_) {
    const Component& c = *e.component;
    if (!c.started_) passLists_[kStartPass].push_back(e);
    // A component not yet started stays in this list even if it has no fixed update, because the
    // fixed pass also starts components.
    if (!c.started_ || !(c.idleHooks_ & Component::kNoFixedUpdate)) passLists_[kFixedPass].push_back(e);
    if (!(c.idleHooks_ & Component::kNoUpdate)) passLists_[kUpdatePass].push_back(e);
    if (!(c.idleHooks_ & Component::kNoLateUpdate)) passLists_[kLatePass].push_back(e);
  }
  passListsAt_ = structure_;
  passListsLearned_ = learned_;
  ++passListsMade_;
}

// Compares the idle bits around the call. If the hook changed them, raising learned_ has the lists
// rebuilt before the next pass; the current pass carries on with its own.
template <class Hook>
void World::callHook(Component& c, Hook hook) {
  const std::uint8_t idle = c.idleHooks_;
  (c.*hook)();
  if (c.idleHooks_ != idle) ++learned_;
}

template <class Fn>
void World::scanLive(std::size_t i0, std::size_t j0, std::size_t m0, std::size_t n, Fn& fn) {
  // Resumes at component j0 of object i0. n and m0 keep out later additions to the object list and
  // to that first object, and the present sizes are checked as well in case a list shrank.
  for (std::size_t i = i0; i < n && i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (o->destroyed_ || !o->activeInHierarchy_) continue;
    const std::size_t m = i == i0 ? m0 : o->components_.size();
    for (std::size_t j = i == i0 ? j0 : 0; j < m && j < o->components_.size(); ++j) {
      Component* c = o->components_[j].get();
      if (live(o, c)) fn(*o, *c);
    }
  }
}

void World::rebuildLive() {
  live_.clear();
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (o->destroyed_ || !o->activeInHierarchy_) continue;
    const std::size_t m = o->components_.size();
    for (std::size_t j = 0; j < m; ++j) {
      Component* c = o->components_[j].get();
      // The indices and the component count let scanLive() take over from any entry in the same
      // order.
      if (live(o, c)) live_.push_back({o, c, std::uint32_t(i), std::uint32_t(j), std::uint32_t(m)});
    }
  }
  liveBuiltAt_ = structure_;
}

void World::ensureStarted(Component& c) {
  if (c.started_) return;
  // Set before the hook so that a nested pass cannot start the component twice.
  c.started_ = true;
  ++learned_;
  c.onStart();
}

void World::runFixedStep() {
  time_.inFixedStep = true;
  const float savedDt = time_.deltaTime;
  // Hooks read the fixed step as deltaTime during the step; the frame's own value is put back
  // afterwards.
  time_.deltaTime = time_.fixedDeltaTime;
  forEachLive(kFixedPass, [this](GameObject& o, Component& c) {
    // Fixed steps come before runUpdate() in a frame, so a component's start may happen here. It
    // may also switch the component off, hence the new test.
    ensureStarted(c);
    if (live(&o, &c)) callHook(c, &Component::onFixedUpdate);
  });
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->onFixedStep(*this, time_.fixedDeltaTime);
  time_.fixedTime += time_.fixedDeltaTime;
  time_.deltaTime = savedDt;
  time_.inFixedStep = false;
}

void World::runUpdate() {
  // Every start of the frame comes before the first update.
  forEachLive(kStartPass, [this](GameObject&, Component& c) { ensureStarted(c); });
  forEachLive(kUpdatePass, [this](GameObject&, Component& c) {
    // A component that went live after the start pass has not started, so its first update waits
    // for the next frame.
    if (c.started_) callHook(c, &Component::onUpdate);
  });
}

void World::runLateUpdate() {
  forEachLive(kLatePass, [this](GameObject&, Component& c) {
    if (c.started_) callHook(c, &Component::onLateUpdate);
  });
}

// --- delayed calls

void World::invoke(Component& owner, std::string name, double seconds) {
  // A negative delay counts as 0. Through the stored frame number even a call without delay waits
  // for a later frame, and the order number settles ties.
  delayed_.push_back({owner.weak_from_this(), &owner, std::move(name), time_.time + std::max(0.0, seconds),
                      time_.frameCount, nextCallOrder_++, false});
}

void World::cancelInvoke(const Component& owner, std::string_view name) {
  for (auto& d : delayed_)
    if (d.ownerRaw == &owner && (name.empty() || d.name == name)) d.dead = true;
}

bool World::isInvoking(const Component& owner, std::string_view name) const {
  for (auto& d : delayed_)
    if (!d.dead && d.ownerRaw == &owner && (name.empty() || d.name == name) && !d.owner.expired()) return true;
  return false;
}

void World::runDelayedCalls() {
  // Indices stay right when a called method schedules more and the vector reallocates; references
  // would not.
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < delayed_.size(); ++i) {
    const auto& d = delayed_[i];
    if (!d.dead && d.frameIssued < time_.frameCount && time_.time >= d.due - kTimeEpsilon) due.push_back(i);
  }
  // Calls run by due time, not by when they were issued: at time 1.3, one due at 1.0 precedes one
  // due at 1.2.
  std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
    if (delayed_[a].due != delayed_[b].due) return delayed_[a].due < delayed_[b].due;
    return delayed_[a].order < delayed_[b].order;
  });
  for (std::size_t idx : due) {
    if (delayed_[idx].dead) continue;  // cancelled by an earlier call of this frame
    // Marked before the call, so the method can schedule itself again without the new entry being
    // mistaken for this one.
    delayed_[idx].dead = true;
    auto owner = delayed_[idx].owner.lock();
    const std::string name = delayed_[idx].name;
    if (owner && !owner->destroyed()) owner->callMethod(name);
  }
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](auto& d) { return d.dead; }), delayed_.end());
}

// --- routines

RoutineId World::startRoutine(Component& owner, std::string name, Routine routine) {
  if (!routine.valid()) return {};
  // A refused routine never runs; its coroutine is destroyed along with the parameter.
  if (owner.destroyed() || !owner.gameObject().activeInHierarchy()) {
    log("Routine '{}' not started: '{}' is inactive", name.empty() ? "(unnamed)" : name, owner.gameObject().name());
    return {};
  }
  auto r = std::make_unique<RunningRoutine>();
  r->owner = owner.weak_from_this();
  r->ownerRaw = &owner;
  r->name = std::move(name);
  // From here the world owns the coroutine and must destroy it.
  r->handle = routine.release();
  r->id = nextRoutineId_++;
  RunningRoutine* raw = r.get();
  const RoutineId id{raw->id};
  routines_.push_back(std::move(r));
  routinesByOwner_[&owner].push_back(raw);
  owner.startedRoutines_ = true;
  // The body runs at once up to its first co_await. It is registered beforehand, so it can stop
  // itself, and the returned id may belong to a routine that has already ended.
  resumeOne(*raw);
  return id;
}

bool World::resumeOne(RunningRoutine& r) {
  // `r` stays at its address while the body runs: entries are owned by unique pointers and only
  // collected when no routine is running.
  r.running = true;
  r.handle.resume();
  r.running = false;
  // A routine stopped from inside its own body was only marked, as a running coroutine must not be
  // destroyed. It has suspended or finished by now, so it can go.
  if (r.handle && (r.dead || r.handle.done())) {
    r.handle.destroy();
    r.handle = {};
    r.dead = true;
  }
  return !r.dead;
}

bool World::waitOver(const PendingWait& w) const {
  // Each wait lasts at least until the next frame, even one of 0 seconds.
  if (time_.frameCount <= w.frameIssued) return false;
  switch (w.kind) {
    case Wait::Kind::NextFrame: return true;
    case Wait::Kind::GameSeconds: return time_.time >= w.deadline - kTimeEpsilon;
    case Wait::Kind::RealSeconds: return time_.realtimeSinceStartup >= w.deadline - kTimeEpsilon;
    // An empty predicate counts as met.
    case Wait::Kind::Until: return !w.until || w.until();
  }
  return true;
}

void World::resumeRoutines() {
  // Routines started during this loop have already run their first part and wait for the next
  // frame.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RunningRoutine& r = *routines_[i];
    if (r.dead || r.running || !r.handle) continue;
    // The locked pointer also keeps the owner in memory while the body runs.
    auto owner = r.owner.lock();
    if (!owner || owner->destroyed() || !owner->gameObject().activeInHierarchy()) {
      r.dead = true;
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    if (waitOver(r.handle.promise().wait)) resumeOne(r);
  }
  collectDeadRoutines();
}

void World::collectDeadRoutines() {
  bool anyDead = false;
  for (auto& r : routines_) {
    // A purge can be called from inside a routine, whose entry is still in use by resumeOne();
    // collection then waits for a later call.
    if (r->running) return;
    anyDead = anyDead || r->dead;
  }
  if (!anyDead) return;
  for (auto& r : routines_) {
    if (!r->dead) continue;
    // The index holds raw pointers, so an entry leaves it before its memory goes. The owner's
    // address serves only as a key, as the owner may be gone.
    auto it = routinesByOwner_.find(r->ownerRaw);
    if (it == routinesByOwner_.end()) continue;
    auto& mine = it->second;
    mine.erase(std::find(mine.begin(), mine.end(), r.get()));
    if (mine.empty()) routinesByOwner_.erase(it);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->dead; }),
                  routines_.end());
}

// Destroys a suspended coroutine at once, and its locals with it; a running one is left to
// resumeOne(). The entry stays until collection, so callers can keep walking their lists.
static void stopEntry(auto* r) {
  r->dead = true;
  if (!r->running && r->handle) {
    r->handle.destroy();
    r->handle = {};
  }
}

void World::stopRoutines(const Component& owner, std::string_view name) {
  // An empty name stops nothing here, unlike in cancelInvoke(). The flag spares the lookup for
  // components that never started a routine.
  if (name.empty() || !owner.startedRoutines_) return;
  auto it = routinesByOwner_.find(&owner);
  if (it == routinesByOwner_.end()) return;
  for (RunningRoutine* r : it->second)
    if (!r->dead && r->name == name) stopEntry(r);
}

void World::stopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (!r->dead && r->id == id.value) stopEntry(r.get());
}

void World::stopAllRoutines(const Component& owner) {
  if (!owner.startedRoutines_) return;
  auto it = routinesByOwner_.find(&owner);
  if (it == routinesByOwner_.end()) return;
  for (RunningRoutine* r : it->second)
    if (!r->dead) stopEntry(r);
}

std::size_t World::runningRoutineCount() const {
  std::size_t n = 0;
  // Stopped entries may still await collection and are not counted.
  for (auto& r : routines_)
    if (!r->dead) ++n;
  return n;
}

}  // namespace hf
