/*
 * Ties a component to the object it sits on and, through that object, to the world. Routines and
 * delayed calls are handed to the world; the component itself keeps two tables, from names to
 * methods and from names to routine factories. Filling the tables needs no object, so a
 * constructor can do it, but starting, stopping or scheduling goes through object_ and needs the
 * component attached first.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hf {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

// A component that is not attached yet counts as destroyed. The null test comes before object_ is
// read, and isActiveAndEnabled relies on that order.
bool Component::destroyed() const { return destroyed_ || !object_ || object_->destroyed(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed() && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag has already changed here, so code run by the notification sees the new state.
  if (object_ && !destroyed()) world().notifyEnabledChanged(*this);
}

RoutineId Component::startRoutine(Routine routine) { return world().startRoutine(*this, {}, std::move(routine)); }

RoutineId Component::startRoutine(std::string_view name, const std::string& arg) {
  auto it = routineFactories_.find(std::string(name));
  if (it == routineFactories_.end()) {
    log("No routine '{}' on '{}'", name, object_->name());
    return {};
  }
  // The factory is called for each start, with arg as its only input.
  return world().startRoutine(*this, std::string(name), it->second(arg));
}

void Component::stopRoutine(std::string_view name) { world().stopRoutines(*this, name); }
void Component::stopRoutine(RoutineId id) { world().stopRoutine(id); }
void Component::stopAllRoutines() { world().stopAllRoutines(*this); }

void Component::invoke(std::string_view method, double seconds) {
  // Checked at scheduling time, so an unknown name is logged here and nothing reaches the world.
  if (!hasMethod(method)) {
    log("Trying to invoke '{}' on '{}': no such method", method, object_->name());
    return;
  }
  world().invoke(*this, std::string(method), seconds);
}

void Component::cancelInvoke(std::string_view method) { world().cancelInvoke(*this, method); }
void Component::cancelInvoke() { world().cancelInvoke(*this, {}); }
bool Component::isInvoking(std::string_view method) const { return world().isInvoking(*this, method); }

bool Component::hasMethod(std::string_view method) const { return methods_.count(std::string(method)) > 0; }

bool Component::callMethod(std::string_view method) {
  auto it = methods_.find(std::string(method));
  if (it == methods_.end()) {
    log("No method '{}' on '{}'", method, object_ ? object_->name() : std::string("?"));
    return false;
  }
  auto fn = it->second;  // the call may register or remove methods
  fn();
  return true;
}

void Component::registerMethod(std::string name, std::function<void()> fn) { methods_[std::move(name)] = std::move(fn); }

void Component::registerRoutine(std::string name, std::function<Routine(const std::string&)> factory) {
  routineFactories_[std::move(name)] = std::move(factory);
}

}  // namespace hf
