#pragma once
// Small helpers for the scene references of the level components: a missing object makes the
// step do nothing.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/RigidBody.h"

#include <vector>

namespace level {

inline void show(const hf::Ref<hf::GameObject>& object, bool on) {
  if (object) object->setActive(on);
}

// Entry `index` of an authored array; null when the array is too short or the entry is gone.
inline hf::GameObject* entry(const std::vector<hf::Ref<hf::GameObject>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

// Copies a marker's world position, then its rotation, to `object`. A simulated body is moved
// with its simulation.
inline void placeAt(hf::GameObject* object, const hf::GameObject* marker) {
  if (!object || !marker) return;
  const hf::Vec3 position = marker->transform().position();
  const hf::Quat rotation = marker->transform().rotation();
  auto* body = object->getComponent<hf::RigidBody>();
  if (body && object->activeInHierarchy()) {
    body->teleport(position, rotation);
    return;
  }
  object->transform().setPosition(position);
  object->transform().setRotation(rotation);
}

}  // namespace level
