#pragma once
// The rule of the game's long-lived managers: one instance per run, kept across scene loads; a copy
// brought in by a later scene removes its own object when it is created.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace hf {

// For a manager's creation hook. The first manager becomes the instance and survives scene loads;
// a later copy destroys its object and gets false (it does nothing further).
template <class T>
bool claimSingleInstance(Ref<T>& slot, T& self) {
  if (T* live = slot.get()) {
    if (live != &self) self.world().destroy(&self.gameObject());
    return false;
  }
  slot = &self;
  self.world().dontDestroyOnLoad(&self.gameObject());
  return true;
}

// For a finding accessor: the registered instance, else the first active one among the loaded objects,
// which is then registered and kept across scene loads. Null when there is none.
template <class T>
T* findSingleInstance(Ref<T>& slot) {
  if (T* live = slot.get()) return live;
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  T* found = w->findObjectOfType<T>();
  if (found) {
    slot = found;
    w->dontDestroyOnLoad(&found->gameObject());
  }
  return found;
}

}  // namespace hf
