/*
 * Records a banner's state in the shared unit and passes each call on to the provider. Flags
 * change before the provider is called, so it finds the new state already there.
 */
#include "engine/ads/BannerView.h"

#include "engine/ads/Service.h"

namespace hf::ads {

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : AdObject(AdFormat::Banner, std::move(adUnitId)) {
  // Size and position must be in place before create(), which hands the unit to the provider.
  unit_->size = resolveForScreen(size);
  unit_->position = position;
  service_.provider().create(unit_);
}

void BannerView::loadAd(const AdRequest& request) {
  if (unit_->destroyed) return;
  service_.provider().load(unit_, request);
}

void BannerView::show() {
  if (unit_->destroyed) return;
  unit_->visible = true;
  service_.provider().show(unit_);
}

void BannerView::hide() {
  if (unit_->destroyed) return;
  unit_->visible = false;
  service_.provider().hide(unit_);
}

void BannerView::destroy() {
  if (unit_->destroyed) return;
  unit_->visible = false;
  unit_->destroyed = true;
  unit_->loaded = false;
  service_.provider().destroy(unit_);
}

}  // namespace hf::ads
