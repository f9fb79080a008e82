#pragma once
// The one long-lived owner of the game's adverts: banner slots, the interstitial between screens
// and the rewarded video that pays coins in the main menu. It survives scene loads; a copy brought
// in by a later scene removes itself.
//
// A flow that wants an interstitial calls ShowInterstitial() and waits, in real time, until
// MoveOnAfterAd() is true: at most 3 s when no advert is ready, 1 s after one is shown.
#include "ads/BannerClass.h"
#include "engine/ads/AdTypes.h"
#include "engine/ads/Event.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/RewardedVideoAd.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hf {
class GameObject;
class World;
}

class AdsManager : public hf::Component {
 public:
  AdsManager();

  // The banner slots by index: 0 and 1 the pair, 2 the single banner. Absent: no slots at all.
  std::optional<std::vector<BannerClass>> BannerHandler;
  std::string InterstitialAdId;
  std::string RewardedVideoId;
  // The interstitial loading or loaded; each InitInterstitial replaces it.
  std::unique_ptr<hf::ads::InterstitialAd> SdkInterstitial;
  // Notice shown while an interstitial sequence runs; it has to live as long as the manager.
  hf::Ref<hf::GameObject> AdMayAppearPanel;
  bool IsMoveOn = false;

  // The live instance; made on an object "AdsManager" when there is none.
  static AdsManager* Instance();

  void ShowBanner(int BannerIndex);
  void HideBanner(int BannerIndex);
  void DestroyBanner(int BannerIndex);
  void ShowDoubleBanner();
  void HideDoubleBanner();
  void ShowSingleBanner();
  void HideSingleBanner();
  void DestroyAllBanners();

  void InitInterstitial();
  void ShowInterstitial();
  void AfterAd();
  bool MoveOnAfterAd() const { return IsMoveOn; }

  // A rewarded video; with none ready, the interstitial sequence instead.
  void ShowRewardedVideoAd();
  // A rewarded video; with none ready, the menu's no-advert notification instead.
  void ShowRewardedVideoAdOnMain();

  void HandleRewardBasedVideoLoaded(hf::ads::RewardedVideoAd& sender, const hf::ads::EventArgs& args);
  void HandleRewardBasedVideoFailedToLoad(hf::ads::RewardedVideoAd& sender, const hf::ads::AdError& args);
  void HandleRewardBasedVideoOpened(hf::ads::RewardedVideoAd& sender, const hf::ads::EventArgs& args);
  void HandleRewardBasedVideoStarted(hf::ads::RewardedVideoAd& sender, const hf::ads::EventArgs& args);
  void HandleRewardBasedVideoRewarded(hf::ads::RewardedVideoAd& sender, const hf::ads::Reward& args);
  void HandleRewardBasedVideoClosed(hf::ads::RewardedVideoAd& sender, const hf::ads::EventArgs& args);
  void HandleRewardBasedVideoLeftApplication(hf::ads::RewardedVideoAd& sender, const hf::ads::EventArgs& args);

  void onCreate() override;

 private:
  hf::ads::AdRequest CreateAdRequest() const;
  void RequestRewardBasedVideo();
  hf::Routine InterstitialHandler();
  void RewardedVideoAdResult(bool result);
  void ShowRewardedVideoOr(const std::function<void()>& fallback);
  bool ValidSlot(int index) const;

  hf::ads::RewardedVideoAd* rewardBasedVideo = nullptr;
  std::vector<hf::ads::Subscription> subscriptions_;
  static hf::Ref<AdsManager> instance;
};

// Builds the ads manager's object as the boot scene holds it: the three banner slots (0 and 1 the
// top pair, 2 the single banner), the ad unit identifiers from the settings, and the notice panel
// as a child so that it lives as long as the manager.
hf::GameObject* addAdsManager(hf::World& world);
