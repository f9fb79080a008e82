#pragma once
// The one shared rewarded video of the running game. Its seven events run on the main thread; a
// provider raises them from any thread through the raise functions.
#include "engine/ads/AdTypes.h"
#include "engine/ads/AdUnit.h"
#include "engine/ads/Event.h"

#include <memory>
#include <string>

namespace hf::ads {

class Service;

class RewardedVideoAd {
 public:
  // The shared object of the running world's ads layer.
  static RewardedVideoAd& instance();

  explicit RewardedVideoAd(Service& service);
  RewardedVideoAd(const RewardedVideoAd&) = delete;
  RewardedVideoAd& operator=(const RewardedVideoAd&) = delete;

  void loadAd(const AdRequest& request, const std::string& adUnitId);
  bool isLoaded() const { return unit_->loaded; }
  // Plays the loaded video; does nothing when none is loaded.
  void show();

  Event<RewardedVideoAd&, const EventArgs&> onAdLoaded;
  Event<RewardedVideoAd&, const AdError&> onAdFailedToLoad;
  Event<RewardedVideoAd&, const EventArgs&> onAdOpening;
  Event<RewardedVideoAd&, const EventArgs&> onAdStarted;
  Event<RewardedVideoAd&, const Reward&> onAdRewarded;
  Event<RewardedVideoAd&, const EventArgs&> onAdClosed;
  Event<RewardedVideoAd&, const EventArgs&> onAdLeftApplication;

  // For providers, from any thread: the event is raised on the main thread at the next frame start.
  void raiseLoaded();
  void raiseFailedToLoad(AdError error);
  void raiseOpening();
  void raiseStarted();
  void raiseRewarded(Reward reward);
  void raiseClosed();
  void raiseLeftApplication();

  const std::shared_ptr<AdUnit>& unit() const { return unit_; }

 private:
  Service& service_;
  std::shared_ptr<AdUnit> unit_;
};

}  // namespace hf::ads
