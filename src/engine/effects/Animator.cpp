/*
 * Keeps one progress value per motion, in a vector that shares its index with the motions, and
 * moves it each frame towards 1 or 0 as the motion's bool says. The part's pose is then worked out
 * afresh from that progress. A motion already at its goal is skipped, so its part's transform is
 * not written.
 */
#include "engine/effects/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace hf {

void Animator::addBool(const std::string& name, bool value) { bools_[name] = value; }

void Animator::setBool(std::string_view name, bool value) {
  auto it = bools_.find(name);
  if (it == bools_.end()) {
    // Gates set their parameter on every physics step: say it once.
    if (warned_.emplace(name).second) log("Animator on {}: no parameter {}", gameObject().name(), name);
    return;
  }
  it->second = value;
}

bool Animator::getBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

bool Animator::hasParameter(std::string_view name) const { return bools_.find(name) != bools_.end(); }

void Animator::addMotion(Motion m) {
  if (!hasParameter(m.parameter)) addBool(m.parameter, false);
  // Keeps the division in advance() finite; a zero or negative duration ends within one ordinary
  // frame.
  m.seconds = std::max(m.seconds, 0.0001f);
  if (!m.part) m.part = &gameObject();
  motions_.push_back(std::move(m));
  // Must come before apply(), which reads progress_ at the new index.
  progress_.push_back(0);
  apply(motions_.size() - 1);
}

void Animator::addSwing(const std::string& name, const std::string& parameter, GameObject& part,
                        const Vec3& endEuler, float seconds) {
  const Transform& t = part.transform();
  addMotion({name, parameter, &part, t.localPosition, t.localEulerAngles(), t.localPosition, endEuler, seconds});
}

float Animator::progress(std::string_view motion) const {
  for (std::size_t i = 0; i < motions_.size(); ++i)
    if (motions_[i].name == motion) return progress_[i];
  return -1;
}

void Animator::advance(float dt) {
  if (dt <= 0) return;
  for (std::size_t i = 0; i < motions_.size(); ++i) {
    float goal = getBool(motions_[i].parameter) ? 1.0f : 0.0f;
    float& p = progress_[i];
    if (p == goal) continue;
    float step = dt / motions_[i].seconds;
    // Clamping lands exactly on the goal, which the equality test above relies on: with 2 seconds
    // and dt 0.5, 0.9 + 0.25 becomes 1.
    p = goal > p ? std::min(goal, p + step) : std::max(goal, p - step);
    apply(i);
  }
}

void Animator::apply(std::size_t i) {
  const Motion& m = motions_[i];
  GameObject* part = m.part.get();
  if (!part) return;
  // Eased at both ends, as a heavy arm starts and stops.
  float t = progress_[i];
  // For example, t = 0.25 gives 0.0625 * 2.5 = 0.15625.
  float e = t * t * (3 - 2 * t);
  part->transform().localPosition = lerp(m.restPosition, m.endPosition, e);
  // slerp takes the shorter arc, so a turn of more than 180 degrees goes the other way round.
  part->transform().localRotation = glm::slerp(quatFromEuler(m.restEuler), quatFromEuler(m.endEuler), e);
}

void Animator::onUpdate() { advance(world().time().deltaTime); }

}  // namespace hf
