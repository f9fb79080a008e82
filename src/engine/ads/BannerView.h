#pragma once
// A banner: an ad unit with a size and a position, drawn while it is loaded and shown. Shows and
// hides after destroy() do nothing.
#include "engine/ads/AdObject.h"
#include "engine/ads/AdTypes.h"

#include <string>

namespace hf::ads {

class BannerView : public AdObject {
 public:
  // A size of AdSize::FullWidth or an adaptive size is resolved for the screen at this moment.
  BannerView(std::string adUnitId, AdSize size, AdPosition position);

  void loadAd(const AdRequest& request);
  void show();
  void hide();
  void destroy();

  bool isVisible() const { return unit_->visible; }
  bool isDestroyed() const { return unit_->destroyed; }
  AdSize size() const { return unit_->size; }
  AdPosition position() const { return unit_->position; }
};

}  // namespace hf::ads
