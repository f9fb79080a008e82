#pragma once
// The ads layer of the running world: the chosen provider, the one shared rewarded video, and the
// hand-over of provider answers to the main thread.
//
// A provider may answer on a thread of its own; everything it raises is queued and run on the main
// thread at the start of the next frame, after the provider's own per-frame work.
#include "engine/ads/AdProvider.h"
#include "engine/ads/AdTypes.h"
#include "engine/core/World.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace hf::ads {

class RewardedVideoAd;

class Service : public Subsystem {
 public:
  // Without a provider, the setting "ads.provider" picks one (house, scripted, none).
  explicit Service(World& world, std::unique_ptr<AdProvider> provider = nullptr);
  ~Service() override;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // A provider by name; null for a name we do not know.
  static std::unique_ptr<AdProvider> makeProvider(std::string_view name);

  // Starts the provider; `done` runs on the main thread once it is ready.
  void initialize(std::function<void(const InitializationStatus&)> done);
  bool initialized() const { return initialized_; }

  AdProvider& provider() { return *provider_; }
  template <class T>
  T* providerAs() {
    return dynamic_cast<T*>(provider_.get());
  }
  RewardedVideoAd& rewardedVideo() { return *rewarded_; }
  World& world() { return world_; }
  // Real seconds of the world's clock (virtual in headless runs).
  double realNow() const { return world_.time().realtimeSinceStartup; }

  // Any thread: runs `fn` on the main thread at the start of the next frame.
  void post(std::function<void()> fn);
  // Main thread: runs what was posted so far (also done at every frame start).
  void dispatchPending();

  // A new ad object's shared state, numbered in creation order.
  std::shared_ptr<AdUnit> newUnit(AdFormat format, std::string adUnitId);

  void onFrameStart(World&) override;

 private:
  World& world_;
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::unique_ptr<RewardedVideoAd> rewarded_;
  std::unique_ptr<AdProvider> provider_;
  std::uint64_t nextUnit_ = 1;
  bool initialized_ = false;
};

// The service of the running world, made on first use.
Service& service();

// Initialises the ads layer of the running world.
void initialize(std::function<void(const InitializationStatus&)> done);

}  // namespace hf::ads
