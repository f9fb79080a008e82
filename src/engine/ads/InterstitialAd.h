#pragma once
// A full-screen advert between screens. One object serves one show: prepare a new one for the next.
#include "engine/ads/AdObject.h"
#include "engine/ads/AdTypes.h"

#include <string>

namespace hf::ads {

class InterstitialAd : public AdObject {
 public:
  explicit InterstitialAd(std::string adUnitId);

  void loadAd(const AdRequest& request);
  // Presents the advert when it is loaded; otherwise does nothing.
  void show();
};

}  // namespace hf::ads
