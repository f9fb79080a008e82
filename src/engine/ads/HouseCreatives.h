#pragma once
// How the house provider's adverts look: drawn by the game itself. The provider decides what is
// on screen and when; the creatives draw it and report the player's close button.
#include "engine/ads/AdTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hf::ads {

// One of the game's own modes, as an advert shows it.
struct HousePromo {
  std::string title;
  std::string line;
};

// A banner to draw: where, how large (ad units) and what it says.
struct HouseBanner {
  std::uint64_t unit;
  AdPosition position;
  AdSize size;
  HousePromo promo;
};

class HouseCreatives {
 public:
  virtual ~HouseCreatives() = default;
  // A full-screen advert with a close button; `closed` runs on the main thread when it is pressed.
  virtual void openInterstitial(const HousePromo& promo, std::function<void()> closed) = 0;
  virtual void closeInterstitial() = 0;
  // A video of `seconds` with a progress bar and a close button; `closed` runs when it is pressed.
  virtual void openRewardedVideo(const HousePromo& promo, double seconds, std::function<void()> closed) = 0;
  // Share watched (0..1) and the seconds left.
  virtual void setRewardedProgress(double watched, double secondsLeft) = 0;
  virtual void closeRewardedVideo() = 0;
  // Every frame: the banners on screen now (the others are taken away).
  virtual void drawBanners(const std::vector<HouseBanner>& banners) = 0;
};

}  // namespace hf::ads

namespace hf::ads {
// The creatives drawn with the game's interface widgets, on a canvas above everything else.
std::unique_ptr<HouseCreatives> makeUiCreatives();
}  // namespace hf::ads
