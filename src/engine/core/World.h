#pragma once
// The running game: objects, scenes, the frame loop, time, routines, delayed calls and services.
//
// One frame (step):
//   1. subsystems' onFrameStart (input)
//   2. physics steps: as many fixed steps of 0.02 s as the scaled time asks (none at time scale 0);
//      each runs components' onFixedUpdate, then the subsystems' onFixedStep (simulation, triggers)
//   3. onStart of components not started yet, then onUpdate
//   4. due delayed calls, then routine resumptions
//   5. onLateUpdate, then subsystems' onLateFrame (tweens), then onRender
//   6. end of frame: destroyed objects are removed, a pending scene load runs, subsystems' onFrameEnd
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hf {

class World;

// A platform service that also takes part in the frame (physics, input, tweens, rendering).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void onFrameStart(World&) {}
  virtual void onFixedStep(World&, float /*dt*/) {}
  virtual void onLateFrame(World&) {}
  virtual void onRender(World&) {}
  virtual void onFrameEnd(World&) {}
};

using SceneRecipe = std::function<void(World&)>;

// Scene recipes by name, shared by every world of the process.
class SceneRegistry {
 public:
  static void add(const std::string& name, SceneRecipe recipe);
  static const SceneRecipe* find(std::string_view name);
  static std::vector<std::string> names();
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that game code talks to (the newest live one).
  static World& current();
  static World* currentOrNull();

  // --- objects
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  void destroy(GameObject* object);
  void destroy(Component* component);
  // Marks the object's root to survive scene loads.
  void dontDestroyOnLoad(GameObject* object);
  bool survivesSceneLoads(const GameObject* object) const;

  // First component of type T on an object active in the hierarchy (or any object), creation order.
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      if (auto* t = o->getComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      for (auto* t : o->getComponents<T>()) out.push_back(t);
    }
    return out;
  }
  // First object active in the hierarchy that carries the tag.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  // An object by its hierarchy path from a root ("Canvas/Panel/Button"), inactive ones too.
  GameObject* find(std::string_view path) const;
  std::vector<GameObject*> roots() const;
  std::size_t objectCount() const { return objects_.size(); }
  // A number that changes whenever an object is made, destroyed, switched on or off or moved to
  // another parent, or a component added, created, enabled, disabled or destroyed: what was found
  // by walking the hierarchy stays right while it is the same.
  std::uint64_t structureVersion() const { return structure_; }

  // --- scenes
  // Takes effect at the end of the frame; an unknown name logs one line and changes nothing.
  bool loadScene(std::string_view name);
  // Unloads and builds at once (boot, tests).
  bool loadSceneNow(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  // While building, creation and enable hooks wait until the whole hierarchy exists.
  void beginBuild();
  void endBuild();
  // Builds objects with `fn` as a scene recipe would, then runs their creation hooks.
  void build(const std::function<void()>& fn);

  // --- time and loop
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // Runs one frame that took `realSeconds` of real (or virtual) time.
  void step(double realSeconds);
  // Runs frames of `frameSeconds` until `seconds` of loop time have passed (tests).
  void advance(double seconds, double frameSeconds = 1.0 / 60.0);
  void runFrames(int frames, double frameSeconds = 1.0 / 60.0);
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- services, owned by the world and destroyed after every object, newest first.
  template <class T>
  T& provide(std::unique_ptr<T> service) {
    T& ref = *service;
    if constexpr (std::is_polymorphic_v<T>)
      if (auto* sys = dynamic_cast<Subsystem*>(service.get())) systems_.push_back(sys);
    services_.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(service))});
    return ref;
  }
  template <class T, class... Args>
  T& emplace(Args&&... args) {
    return provide<T>(std::make_unique<T>(std::forward<Args>(args)...));
  }
  template <class T>
  T* get() const {
    for (auto& s : services_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.ptr.get());
    return nullptr;
  }

  // --- routines and delayed calls (used through Component)
  RoutineId startRoutine(Component& owner, std::string name, Routine routine);
  void stopRoutines(const Component& owner, std::string_view name);
  void stopRoutine(RoutineId id);
  void stopAllRoutines(const Component& owner);
  std::size_t runningRoutineCount() const;
  void invoke(Component& owner, std::string name, double seconds);
  void cancelInvoke(const Component& owner, std::string_view name);  // empty name: all
  bool isInvoking(const Component& owner, std::string_view name) const;

  // Internal: activation bookkeeping called by GameObject and Component.
  void onAttached(Component& c);
  void refreshActive(GameObject& root);
  void notifyEnabledChanged(Component& c);

 private:
  struct RunningRoutine {
    std::weak_ptr<Component> owner;
    const Component* ownerRaw = nullptr;
    std::string name;
    Routine::Handle handle;
    std::uint64_t id = 0;
    bool dead = false;
    bool running = false;
  };
  struct DelayedCall {
    std::weak_ptr<Component> owner;
    const Component* ownerRaw = nullptr;
    std::string name;
    double due = 0;
    std::int64_t frameIssued = 0;
    std::uint64_t order = 0;
    bool dead = false;
  };
  struct Service {
    std::type_index type;
    std::shared_ptr<void> ptr;
  };

  void runCreation(Component& c);
  void setEnableState(Component& c, bool on);
  void markDestroyed(GameObject& o);
  void purgeDestroyed();
  void unloadScene();
  void runFixedStep();
  void runUpdate();
  void runDelayedCalls();
  void resumeRoutines();
  void runLateUpdate();
  // The passes of a frame, each over the live components that take part in it.
  enum Pass { kStartPass, kFixedPass, kUpdatePass, kLatePass, kPassCount };
  template <class Fn>
  void forEachLive(Pass pass, Fn&& fn);
  // Calls one of the per-frame hooks and notes whether the component turned out not to have it.
  template <class Hook>
  void callHook(Component& c, Hook hook);
  // The passes' slow way: from component `j0` of object `i0` (which had `m0` components when the
  // pass began) onwards, looking at every object as it is now.
  template <class Fn>
  void scanLive(std::size_t i0, std::size_t j0, std::size_t m0, std::size_t n, Fn& fn);
  void rebuildLive();
  void rebuildPassLists();
  // Something that decides what a pass visits changed: an object made, destroyed, switched on or
  // off, a component added, created, enabled, disabled or destroyed.
  void structureChanged() { ++structure_; }
  void ensureStarted(Component& c);
  bool resumeOne(RunningRoutine& r);
  void collectDeadRoutines();
  bool waitOver(const PendingWait& w) const;

  std::vector<std::shared_ptr<GameObject>> objects_;
  // The live components in pass order, as of structure_ == liveBuiltAt_, so that a frame's passes
  // need not look at every object of the scene (most lie inactive) while nothing changes.
  struct LiveEntry {
    GameObject* object;
    Component* component;
    std::uint32_t objectIndex, componentIndex, componentCount;
  };
  std::vector<LiveEntry> live_;
  std::uint64_t structure_ = 1;
  std::uint64_t liveBuiltAt_ = 0;
  // Per pass, the entries of live_ that take part in it: those not started yet (for the start and
  // fixed passes) and those whose class has the pass's hook, as far as found out. Remade when
  // live_ is, or once a component started or was found without a hook (learned_ moved on).
  std::vector<LiveEntry> passLists_[kPassCount];
  std::uint64_t learned_ = 0;
  std::uint64_t passListsAt_ = 0, passListsLearned_ = ~std::uint64_t(0);
  std::uint64_t passListsMade_ = 0;  // how many times they were remade
  std::vector<std::unique_ptr<RunningRoutine>> routines_;
  // The entries of routines_ by owner, so that stopping a component's routines (every destroyed or
  // deactivated component does) looks at its own routines only, not at every routine of the world.
  std::unordered_map<const Component*, std::vector<RunningRoutine*>> routinesByOwner_;
  std::vector<DelayedCall> delayed_;
  std::vector<Service> services_;
  std::vector<Subsystem*> systems_;
  std::vector<std::weak_ptr<Component>> pendingCreation_;
  int building_ = 0;
  bool anyDestroyed_ = false;
  std::string activeScene_;
  std::string pendingScene_;
  Time time_;
  double fixedAccumulator_ = 0;
  std::uint64_t nextRoutineId_ = 1;
  std::uint64_t nextCallOrder_ = 1;
  bool quitRequested_ = false;
};

}  // namespace hf
