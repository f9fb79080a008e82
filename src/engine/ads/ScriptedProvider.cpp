/*
 * Records each advert call and answers loads at once from the answers a test has set. Loading
 * changes only the unit's loaded flag; no rewarded video event is raised from here, so a test
 * raises those itself.
 */
#include "engine/ads/ScriptedProvider.h"

#include "engine/ads/Service.h"

#include <algorithm>

namespace hf::ads {

bool ScriptedProvider::fillLatest(AdFormat format) {
  // Searches from the newest unit back, skipping those that are gone or destroyed.
  for (auto it = units_.rbegin(); it != units_.rend(); ++it) {
    auto unit = it->lock();
    if (unit && unit->format == format && !unit->destroyed) {
      unit->loaded = true;
      return true;
    }
  }
  return false;
}

std::vector<ScriptedProvider::Call> ScriptedProvider::calls(AdFormat format, Op op) const {
  std::vector<Call> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [&](const Call& c) { return c.format == format && c.op == op; });
  return out;
}

int ScriptedProvider::count(AdFormat format, Op op) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.format == format && c.op == op; }));
}

void ScriptedProvider::initialize(std::function<void()> done) {
  initializeCalled_ = true;
  done();
}

void ScriptedProvider::create(const std::shared_ptr<AdUnit>& unit) {
  units_.push_back(unit);
  record(Op::Create, *unit);
}

void ScriptedProvider::load(const std::shared_ptr<AdUnit>& unit, const AdRequest& request) {
  // The rewarded video does not pass through create, so its first load adds it here; without this
  // fillLatest could not find it.
  if (std::none_of(units_.begin(), units_.end(), [&](const auto& w) { return w.lock() == unit; }))
    units_.push_back(unit);
  record(Op::Load, *unit, request);
  bool ready = standing_[unit->format];
  // A queued answer wins over the standing one and is used up: with standing true and false
  // queued, two loads give false, then true.
  if (auto& q = queued_[unit->format]; !q.empty()) {
    ready = q.front();
    q.pop_front();
  }
  unit->loaded = ready;
}

void ScriptedProvider::show(const std::shared_ptr<AdUnit>& unit) { record(Op::Show, *unit); }
void ScriptedProvider::hide(const std::shared_ptr<AdUnit>& unit) { record(Op::Hide, *unit); }
void ScriptedProvider::destroy(const std::shared_ptr<AdUnit>& unit) { record(Op::Destroy, *unit); }

void ScriptedProvider::record(Op op, const AdUnit& unit, std::optional<AdRequest> request) {
  // Copies the unit's values, so a later change to the unit leaves the recorded call as it was.
  calls_.push_back({op, unit.format, unit.id, unit.adUnitId, unit.size, unit.position, std::move(request),
                    service().realNow()});
}

}  // namespace hf::ads
