/*
 * Builds the consent-dependent advert request and drives the banner view of one slot. InitBanner
 * turns the slot's size and position settings into a view, loads it and leaves it hidden; showing
 * and hiding then act on that same view. The settings are read only there, so later changes need
 * another InitBanner.
 */
#include "ads/BannerClass.h"

#include "engine/prefs/Prefs.h"

// The stored choice is read afresh on each call, so a change applies from the next load on, not to
// adverts already requested.
hf::ads::AdRequest BuildConsentRequest() {
  hf::ads::AdRequest request;
  // Only this exact text allows personalised adverts; any other value, or none, does not.
  if (hf::prefs().getString("Gdpr", "") == "ShowRelevant") {
    request.birthday = hf::ads::Date{1985, 1, 1};
    request.tagForChildDirectedTreatment = false;
    request.extras["max_ad_content_rating"] = "MA";
  } else {
    request.extras["npa"] = "1";
  }
  return request;
}

hf::ads::AdSize BannerClass::BannerSize() const {
  using hf::ads::makeAdSize;
  if (!UseBannerSampleSize) return makeAdSize(BannerWidth, BannerHeight);
  switch (Banner_Sample_Sizes) {
    case BannerSampleSizes::StandardBanner320x50_Phone_Tablets: return makeAdSize(320, 50);
    case BannerSampleSizes::LargeBanner320x100_Phone_Tablets: return makeAdSize(320, 100);
    case BannerSampleSizes::MediumRectangle300x250_Phone_Tablets: return makeAdSize(300, 250);
    case BannerSampleSizes::AdaptiveBannerFullWidth:
      return hf::ads::anchoredAdaptiveBannerSize(hf::ads::currentOrientation(), hf::ads::AdSize::FullWidth);
  }
  // Reached only by a stored number outside the enum, such as 4, which gets the standard size.
  return makeAdSize(320, 50);
}

hf::ads::AdPosition BannerClass::BannerPosition() const {
  using P = hf::ads::AdPosition;
  switch (Banner_Sample_Position) {
    case BannerSamplePositions::TopCentre: return P::Top;
    case BannerSamplePositions::TopRight: return P::TopRight;
    case BannerSamplePositions::TopLeft: return P::TopLeft;
    case BannerSamplePositions::BottomCentre: return P::Bottom;
    case BannerSamplePositions::BottomRight: return P::BottomRight;
    case BannerSamplePositions::BottomLeft: return P::BottomLeft;
    case BannerSamplePositions::ScreenCentre: return P::Center;
  }
  // Likewise a position such as 7, past ScreenCentre at 6, falls back to the top.
  return P::Top;
}

hf::ads::AdRequest BannerClass::CreateBannerRequest() const { return BuildConsentRequest(); }

void BannerClass::InitBanner() {
  // An earlier view is replaced, not destroyed.
  SdkBanner = std::make_shared<hf::ads::BannerView>(Id, BannerSize(), BannerPosition());
  SdkBanner->loadAd(CreateBannerRequest());
  SdkBanner->hide();
}

void BannerClass::ShowBanner() {
  if (!SdkBanner) InitBanner();
  SdkBanner->show();
}

void BannerClass::HideBanner() {
  if (SdkBanner) SdkBanner->hide();
}

void BannerClass::DestroyBanner() {
  if (SdkBanner) SdkBanner->destroy();
}
