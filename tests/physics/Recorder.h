#pragma once
// A component that writes down every physics notification it receives.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collider2D.h"

#include <map>
#include <string>
#include <vector>

namespace hf::test {

struct Recorder : Component {
  std::map<std::string, int> counts;  // "enter Bay", "stay Bay", "exit Bay", "hit Ground", "enter2D Zone"
  std::vector<Collision> hits;
  int stays() const {
    int n = 0;
    for (auto& [k, v] : counts)
      if (k.rfind("stay ", 0) == 0) n += v;
    return n;
  }
  int count(const std::string& k) const {
    auto it = counts.find(k);
    return it == counts.end() ? 0 : it->second;
  }
  void onTriggerEnter(Collider& c) override { ++counts["enter " + c.gameObject().name()]; }
  void onTriggerStay(Collider& c) override { ++counts["stay " + c.gameObject().name()]; }
  void onTriggerExit(Collider& c) override { ++counts["exit " + c.gameObject().name()]; }
  void onCollisionEnter(const Collision& c) override {
    ++counts["hit " + c.gameObject->name()];
    hits.push_back(c);
  }
  void onTriggerEnter2D(Collider2D& c) override { ++counts["enter2D " + c.gameObject().name()]; }
  void onTriggerExit2D(Collider2D& c) override { ++counts["exit2D " + c.gameObject().name()]; }
};

// A box collider on a new object (static unless an ancestor has a body).
inline GameObject* addBox(World& w, const std::string& name, Vec3 pos, Vec3 size, bool trigger = false,
                          GameObject* parent = nullptr) {
  GameObject* o = w.createObject(name, parent);
  o->transform().localPosition = pos;
  auto* c = o->addComponent<BoxCollider>();
  c->setSize(size);
  c->setTrigger(trigger);
  return o;
}

}  // namespace hf::test
