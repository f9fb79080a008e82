#pragma once
// One banner slot of the ads manager: its ad unit, where it sits, how large it is, and the banner
// view it owns once the view exists.
#include "ads/BannerSamplePositions.h"
#include "ads/BannerSampleSizes.h"
#include "engine/ads/AdTypes.h"
#include "engine/ads/BannerView.h"

#include <cstdint>
#include <memory>
#include <string>

class BannerClass {
 public:
  std::string Name;  // the slot's label in the scene; not read
  std::string Id;    // ad unit identifier
  BannerSamplePositions Banner_Sample_Position = BannerSamplePositions::TopCentre;
  // True: the size is the preset Banner_Sample_Sizes; false: BannerWidth by BannerHeight.
  bool UseBannerSampleSize = false;
  BannerSampleSizes Banner_Sample_Sizes = BannerSampleSizes::StandardBanner320x50_Phone_Tablets;
  std::int32_t BannerWidth = 0;   // ad units, 300..320 in the scene
  std::int32_t BannerHeight = 0;  // ad units, 50..250 in the scene

  // Creates the banner view, starts loading it and hides it.
  void InitBanner();
  // Shows the banner, creating it first when the slot has none.
  void ShowBanner();
  void HideBanner();
  // A destroyed view stays in the slot: later shows and hides do nothing.
  void DestroyBanner();

  // The slot's view; null until InitBanner.
  const hf::ads::BannerView* View() const { return SdkBanner.get(); }

 private:
  hf::ads::AdSize BannerSize() const;
  hf::ads::AdPosition BannerPosition() const;
  hf::ads::AdRequest CreateBannerRequest() const;

  std::shared_ptr<hf::ads::BannerView> SdkBanner;
};

// The consent rule of every advert request of the game, from the stored "Gdpr" choice.
hf::ads::AdRequest BuildConsentRequest();
