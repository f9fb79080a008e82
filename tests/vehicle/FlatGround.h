#pragma once
// A physics world with flat ground at height 0, for the walker and driving-controls fixtures.
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace hf::test {

inline GameObject* flatGround(World& w, float size) {
  PhysicsWorld::of(w);
  GameObject* ground = w.createObject("Ground");
  ground->transform().setPosition({0, -0.5f, 0});
  ground->addComponent<BoxCollider>()->setSize({size, 1, size});
  return ground;
}

}  // namespace hf::test
