/*
 * Finds which rectangles overlap in world X and Y and tells both objects when that starts and
 * ends. Enabling a collider registers it with its world's zone list, which is created on first
 * use; disabling removes it and ends its pairs at once. Each fixed step tests the registered
 * colliders two by two, compares the result with the pairs kept from the step before, and sends
 * exits before enters. The list holds raw pointers, so a collider must be unregistered before it
 * is destroyed.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace hf {

namespace {

template <class Fn>
void forEnabled(GameObject& o, Fn&& fn) {
  if (o.destroyed() || !o.activeInHierarchy()) return;
  const auto comps = o.components();
  for (auto& c : comps)
    if (c->created() && c->isActiveAndEnabled()) fn(*c);
}

// The 2D zones of a world: pairs that overlap, kept from step to step.
class Zones2D : public Subsystem {
 public:
  static Zones2D& of(World& w) {
    if (auto* z = w.get<Zones2D>()) return *z;
    return w.emplace<Zones2D>();
  }

  void add(Collider2D& c) {
    for (auto& e : colliders_)
      if (e.c == &c) return;
    colliders_.push_back({&c, nextId_++});
  }

  void remove(Collider2D& c) {
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [&](const Entry& e) { return e.c == &c; }),
                     colliders_.end());
    // Pairs leave the map before their exits go out, because a hook may disable another collider
    // and re-enter this method.
    std::vector<std::pair<Collider2D*, Collider2D*>> ended;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
      if (it->second.a == &c || it->second.b == &c) {
        ended.push_back({it->second.a, it->second.b});
        it = pairs_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [a, b] : ended) exit(*a, *b);
  }

  void onFixedStep(World&, float) override {
    // Keyed by registration order, so that events come in the same order on every run.
    std::map<std::pair<std::uint64_t, std::uint64_t>, Pair> now;
    for (std::size_t i = 0; i < colliders_.size(); ++i)
      for (std::size_t j = i + 1; j < colliders_.size(); ++j) {
        const Entry& a = colliders_[i];
        const Entry& b = colliders_[j];
        if (!a.c->isTrigger() && !b.c->isTrigger()) continue;
        if (!a.c->overlaps(*b.c)) continue;
        // Entries are appended with rising ids and erasing keeps their order, so a.id is below
        // b.id and a pair has the same key in each step.
        now[{a.id, b.id}] = {a.c, b.c};
      }
    // Refs, because a hook may destroy a collider that a later event names.
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> enters, exits;
    for (auto& [key, p] : now)
      if (!pairs_.count(key)) enters.push_back({p.a, p.b});
    for (auto& [key, p] : pairs_)
      if (!now.count(key)) exits.push_back({p.a, p.b});
    // Stored before the hooks run, so a collider disabled by one is removed from the current
    // pairs.
    pairs_ = std::move(now);
    for (auto& [a, b] : exits)
      if (a && b) exit(*a, *b);
    for (auto& [a, b] : enters) {
      if (!a || !b) continue;
      forEnabled(a->gameObject(), [&](Component& c) { c.onTriggerEnter2D(*b); });
      if (a && b) forEnabled(b->gameObject(), [&](Component& c) { c.onTriggerEnter2D(*a); });
    }
  }

 private:
  static void exit(Collider2D& a, Collider2D& b) {
    forEnabled(a.gameObject(), [&](Component& c) { c.onTriggerExit2D(b); });
    forEnabled(b.gameObject(), [&](Component& c) { c.onTriggerExit2D(a); });
  }

  struct Entry {
    Collider2D* c;
    std::uint64_t id;
  };
  struct Pair {
    Collider2D* a;
    Collider2D* b;
  };
  std::vector<Entry> colliders_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, Pair> pairs_;
  std::uint64_t nextId_ = 1;
};

}  // namespace

void Collider2D::setSize(const Vec2& s) {
  if (std::isfinite(s.x) && std::isfinite(s.y)) size_ = glm::abs(s);
}

// Rotation is ignored. A negative scale mirrors the offset but not the extent: x 10, offset 1,
// size 3 and scale -2 give centre 8, so 5 to 11.
Vec2 Collider2D::min() const {
  const Transform& t = gameObject().transform();
  const Vec3 p = t.position(), s = glm::abs(t.lossyScale());
  const Vec2 scale(s.x, s.y);
  return Vec2(p.x, p.y) + offset_ * Vec2(t.lossyScale()) - size_ * scale * 0.5f;
}

Vec2 Collider2D::max() const {
  const Transform& t = gameObject().transform();
  const Vec3 p = t.position(), s = glm::abs(t.lossyScale());
  const Vec2 scale(s.x, s.y);
  return Vec2(p.x, p.y) + offset_ * Vec2(t.lossyScale()) + size_ * scale * 0.5f;
}

bool Collider2D::overlaps(const Collider2D& o) const {
  const Vec2 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  // Strict comparisons: rectangles that only share an edge do not overlap.
  return a0.x < b1.x && b0.x < a1.x && a0.y < b1.y && b0.y < a1.y;
}

void Collider2D::onEnable() { Zones2D::of(world()).add(*this); }

void Collider2D::onDisable() {
  if (auto* z = world().get<Zones2D>()) z->remove(*this);
}

}  // namespace hf
