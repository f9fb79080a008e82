/*
 * Passes loads and shows of the shared video to the provider, and turns the provider's answers
 * into events. Each raise function only queues a job on the service, so handlers run later, when
 * the service dispatches its queue.
 */
#include "engine/ads/RewardedVideoAd.h"

#include "engine/ads/Service.h"

namespace hf::ads {

RewardedVideoAd& RewardedVideoAd::instance() { return service().rewardedVideo(); }

RewardedVideoAd::RewardedVideoAd(Service& service)
    : service_(service), unit_(service.newUnit(AdFormat::RewardedVideo, {})) {}

void RewardedVideoAd::loadAd(const AdRequest& request, const std::string& adUnitId) {
  // The id is stored even if the provider then ignores the load, as the house provider does while
  // one is loaded or pending.
  unit_->adUnitId = adUnitId;
  service_.provider().load(unit_, request);
}

void RewardedVideoAd::show() {
  // The loaded video is used up by its show; the next one needs a new load.
  if (!unit_->loaded.exchange(false)) return;
  service_.provider().show(unit_);
}

void RewardedVideoAd::raiseLoaded() {
  service_.post([this] { onAdLoaded.raise(*this, EventArgs{}); });
}
void RewardedVideoAd::raiseFailedToLoad(AdError error) {
  // The job owns its copy of the error, because the parameter is gone by the time the job runs.
  service_.post([this, error = std::move(error)] { onAdFailedToLoad.raise(*this, error); });
}
void RewardedVideoAd::raiseOpening() {
  service_.post([this] { onAdOpening.raise(*this, EventArgs{}); });
}
void RewardedVideoAd::raiseStarted() {
  service_.post([this] { onAdStarted.raise(*this, EventArgs{}); });
}
void RewardedVideoAd::raiseRewarded(Reward reward) {
  service_.post([this, reward = std::move(reward)] { onAdRewarded.raise(*this, reward); });
}
void RewardedVideoAd::raiseClosed() {
  service_.post([this] { onAdClosed.raise(*this, EventArgs{}); });
}
void RewardedVideoAd::raiseLeftApplication() {
  service_.post([this] { onAdLeftApplication.raise(*this, EventArgs{}); });
}

}  // namespace hf::ads
