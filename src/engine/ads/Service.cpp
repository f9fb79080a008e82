/*
 * Ties the advert objects to one provider and brings its answers to the main thread. Calls from
 * any thread add functions to a queue under a mutex; each frame start lets the provider work, then
 * runs the queue. The provider comes from the caller or from the setting.
 */
#include "engine/ads/Service.h"

#include "engine/ads/HouseProvider.h"
#include "engine/ads/RewardedVideoAd.h"
#include "engine/ads/ScriptedProvider.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace hf::ads {
namespace {
const Setting<std::string> kProvider{"ads.provider", "house",
                                     "Where adverts come from: house (the game's own), scripted (tests), none"};
}  // namespace

// Refuses at once, but the failure event is still queued, so handlers do not run inside the load
// call.
void NoProvider::load(const std::shared_ptr<AdUnit>& unit, const AdRequest&) {
  unit->loaded = false;
  if (unit->format == AdFormat::RewardedVideo)
    service().rewardedVideo().raiseFailedToLoad({3, "No advert provider"});
}

std::unique_ptr<AdProvider> Service::makeProvider(std::string_view name) {
  if (name == "house") return std::make_unique<HouseProvider>();
  if (name == "scripted") return std::make_unique<ScriptedProvider>();
  if (name == "none") return std::make_unique<NoProvider>();
  return nullptr;
}

Service::Service(World& world, std::unique_ptr<AdProvider> provider)
    : world_(world), rewarded_(std::make_unique<RewardedVideoAd>(*this)), provider_(std::move(provider)) {
  // The setting is read only here, so changing it later does not switch a running service. An
  // unknown name falls back to house.
  if (!provider_) {
    const std::string name = kProvider.get();
    provider_ = makeProvider(name);
    if (!provider_) {
      log("Unknown ads provider '{}'; using house", name);
      provider_ = std::make_unique<HouseProvider>();
    }
  }
  provider_->bind(*this);
}

Service::~Service() {
  // The provider may still answer from its thread: stop it before the queue goes.
  provider_.reset();
}

void Service::initialize(std::function<void(const InitializationStatus&)> done) {
  const std::string name = provider_->name();
  // The provider may call back on its own thread, so the callback only posts; initialized_ and
  // done are left to the queued job.
  provider_->initialize([this, name, done = std::move(done)] {
    post([this, name, done] {
      initialized_ = true;
      if (done) done(InitializationStatus{name});
    });
  });
}

void Service::post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(fn));
}

void Service::dispatchPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // The queue is swapped out under the lock and run without it; a handler that posts would
    // otherwise block on the mutex its own thread holds.
    batch.swap(pending_);
  }
  // What a handler posts runs at the next frame start, not in this round.
  for (auto& fn : batch) fn();
}

std::shared_ptr<AdUnit> Service::newUnit(AdFormat format, std::string adUnitId) {
  return std::make_shared<AdUnit>(nextUnit_++, format, std::move(adUnitId));
}

void Service::onFrameStart(World&) {
  // Update goes first so that its answers are in this round: the house provider waits for its
  // thread, and a load due now reaches its handlers in this same frame start.
  provider_->update();
  dispatchPending();
}

Service& service() {
  World& w = World::current();
  if (auto* s = w.get<Service>()) return *s;
  return w.emplace<Service>(w);
}

void initialize(std::function<void(const InitializationStatus&)> done) { service().initialize(std::move(done)); }

}  // namespace hf::ads
