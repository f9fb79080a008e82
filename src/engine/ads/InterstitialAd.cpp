#include "engine/ads/InterstitialAd.h"

#include "engine/ads/Service.h"

namespace hf::ads {

InterstitialAd::InterstitialAd(std::string adUnitId) : AdObject(AdFormat::Interstitial, std::move(adUnitId)) {
  service_.provider().create(unit_);
}

void InterstitialAd::loadAd(const AdRequest& request) { service_.provider().load(unit_, request); }

void InterstitialAd::show() {
  // An interstitial is shown once; a later show needs a new object.
  if (!unit_->loaded.exchange(false)) return;
  service_.provider().show(unit_);
}

}  // namespace hf::ads
