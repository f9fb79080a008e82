#pragma once
// What the banner view and the interstitial share: their service and the state their provider fills.
#include "engine/ads/AdUnit.h"

#include <memory>
#include <string>

namespace hf::ads {

class Service;

class AdObject {
 public:
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  bool isLoaded() const { return unit_->loaded; }
  const std::string& adUnitId() const { return unit_->adUnitId; }
  const std::shared_ptr<AdUnit>& unit() const { return unit_; }

 protected:
  // Made in the running world's ads layer; the provider hears of it at once.
  AdObject(AdFormat format, std::string adUnitId);
  ~AdObject() = default;

  Service& service_;
  std::shared_ptr<AdUnit> unit_;
};

}  // namespace hf::ads
