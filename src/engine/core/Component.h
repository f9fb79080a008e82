#pragma once
// A behaviour attached to an object. The world calls the lifecycle hooks:
//   onCreate      when its object is first active in the hierarchy (at once, or after a scene is built)
//   onEnable / onDisable   when it starts or stops taking part (object activation, enabled flag)
//   onStart       once, before its first onUpdate
//   onUpdate, onLateUpdate   every frame;  onFixedUpdate   every physics step
//   trigger / collision hooks  from the physics world;  onDestroy   when it is removed
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hf {

class GameObject;
class Transform;
class World;
class Collider;
class Collider2D;
struct Collision;

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, on an object that is active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;
  bool destroyed() const;
  bool created() const { return created_; }

  // --- lifecycle hooks
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  // These three do nothing, and tell the world that this component's class has no such hook: it
  // is left out of that pass from then on. An override never calls them.
  virtual void onUpdate() { idleHooks_ |= kNoUpdate; }
  virtual void onLateUpdate() { idleHooks_ |= kNoLateUpdate; }
  virtual void onFixedUpdate() { idleHooks_ |= kNoFixedUpdate; }
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onTriggerEnter2D(Collider2D&) {}
  virtual void onTriggerExit2D(Collider2D&) {}

  // --- timed routines; the first step runs before the start call returns.
  // An object that is not active in the hierarchy starts nothing (one log line).
  RoutineId startRoutine(Routine routine);
  // Start a routine registered under `name`, optionally with one text argument.
  RoutineId startRoutine(std::string_view name, const std::string& arg = {});
  void stopRoutine(std::string_view name);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // --- delayed calls of a registered method, in game seconds.
  void invoke(std::string_view method, double seconds);
  void cancelInvoke(std::string_view method);
  void cancelInvoke();
  bool isInvoking(std::string_view method) const;
  // Calls a registered method now; false (and one log line) when there is none of that name.
  bool callMethod(std::string_view method);
  bool hasMethod(std::string_view method) const;

 protected:
  // Classes name the methods and routines that can be called or started by name.
  void registerMethod(std::string name, std::function<void()> fn);
  void registerRoutine(std::string name, std::function<Routine(const std::string&)> factory);

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool enableNotified_ = false;  // onEnable ran without a matching onDisable
  bool startedRoutines_ = false; // a routine was ever started on it (else stopping has nothing to look up)
  enum : std::uint8_t { kNoUpdate = 1, kNoLateUpdate = 2, kNoFixedUpdate = 4 };
  std::uint8_t idleHooks_ = 0;   // the per-frame hooks its class does not have, as found out
  std::unordered_map<std::string, std::function<void()>> methods_;
  std::unordered_map<std::string, std::function<Routine(const std::string&)>> routineFactories_;
};

}  // namespace hf
