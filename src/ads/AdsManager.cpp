/*
 * Runs the game's banners, interstitial and rewarded video from one shared component. onCreate
 * claims the instance, stores a default consent choice and then requests the adverts ahead of
 * need. ShowInterstitial starts a coroutine that raises the notice, polls for a loaded advert and
 * ends in AfterAd, which sets the flag that waiting flows read. Rewarded videos go through
 * ShowRewardedVideoOr, while the coins come separately, from the reward event. addAdsManager fills
 * in the slots, identifiers and notice before onCreate uses them.
 */
#include "ads/AdsManager.h"

#include "ads/AdsMenu.h"
#include "engine/ads/Service.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "state/GameManager.h"
#include "state/GameUtils.h"

hf::Ref<AdsManager> AdsManager::instance;

namespace {
// Real seconds between the readiness tests of the interstitial sequence.
constexpr double kInterstitialTestSeconds = 1.0;
// Readiness tests before the sequence gives up.
constexpr int kInterstitialTests = 3;

// The identifiers are read with get() when addAdsManager runs; a setting changed after that does
// not reach a manager already built.
const hf::Setting<std::string> kInterstitialAdId{"ads.interstitial_id", "haulfield-interstitial",
                                                 "Ad unit of the interstitial between screens"};
const hf::Setting<std::string> kRewardedVideoId{"ads.rewarded_video_id", "haulfield-rewarded-video",
                                                "Ad unit of the rewarded video in the menu"};
const hf::Setting<std::string> kBannerPairLeftId{"ads.banner_pair_left_id", "haulfield-banner-pair-left",
                                                 "Ad unit of banner slot 0 (the pair, top left)"};
const hf::Setting<std::string> kBannerPairRightId{"ads.banner_pair_right_id", "haulfield-banner-pair-right",
                                                  "Ad unit of banner slot 1 (the pair, top right)"};
const hf::Setting<std::string> kBannerSingleId{"ads.banner_single_id", "haulfield-banner-single",
                                               "Ad unit of banner slot 2 (the single banner, top centre)"};

// With UseBannerSampleSize true the preset decides the size, so the 320 by 50 written below only
// mirrors it; changing those two numbers alone has no effect.
BannerClass standardSlot(std::string name, std::string id, BannerSamplePositions position) {
  BannerClass slot;
  slot.Name = std::move(name);
  slot.Id = std::move(id);
  slot.Banner_Sample_Position = position;
  slot.UseBannerSampleSize = true;
  slot.Banner_Sample_Sizes = BannerSampleSizes::StandardBanner320x50_Phone_Tablets;
  slot.BannerWidth = 320;
  slot.BannerHeight = 50;
  return slot;
}
}  // namespace

AdsManager::AdsManager() {
  // ShowInterstitial starts the routine by this text, so the two strings have to stay equal.
  registerRoutine("InterstitialHandler", [this](const std::string&) { return InterstitialHandler(); });
}

// A manager made here gets none of the slots, identifiers or notice panel that addAdsManager sets,
// so the banner calls on it do nothing.
AdsManager* AdsManager::Instance() {
  if (auto* live = instance.get()) return live;
  hf::World& world = hf::World::current();
  hf::GameObject* holder = world.createObject("AdsManager");
  return holder->addComponent<AdsManager>();
}

void AdsManager::onCreate() {
  // A copy brought in by a later scene removes itself: the first manager keeps its slots and identifiers.
  if (!hf::claimSingleInstance(instance, *this)) return;

  auto& store = hf::prefs();
  // Written only when no choice is stored, and before the first load: BuildConsentRequest reads
  // this key for each request and would treat a missing one as a refusal.
  if (!store.hasKey("Gdpr")) store.setString("Gdpr", "ShowRelevant");

  // Nothing waits for the completion: the loads below start at once.
  hf::ads::initialize([](const hf::ads::InitializationStatus&) {});

  if (BannerHandler) {
    for (auto& slot : *BannerHandler) slot.InitBanner();
  } else {
    hf::log("No Banner");
  }

  InitInterstitial();

  // A pointer to the provider's shared object, not owned here; until this line runs, the rewarded
  // video methods return without doing anything.
  rewardBasedVideo = &hf::ads::RewardedVideoAd::instance();
  auto& video = *rewardBasedVideo;
  // Handlers of a manager that is being destroyed do not run.
  auto bind = [this](auto handler) {
    // The argument type is left open because the events carry different records: EventArgs,
    // AdError or Reward.
    return [this, handler](hf::ads::RewardedVideoAd& sender, const auto& args) {
      if (!destroyed()) (this->*handler)(sender, args);
    };
  };
  subscriptions_.push_back(video.onAdLoaded.subscribe(bind(&AdsManager::HandleRewardBasedVideoLoaded)));
  subscriptions_.push_back(video.onAdFailedToLoad.subscribe(bind(&AdsManager::HandleRewardBasedVideoFailedToLoad)));
  subscriptions_.push_back(video.onAdOpening.subscribe(bind(&AdsManager::HandleRewardBasedVideoOpened)));
  subscriptions_.push_back(video.onAdStarted.subscribe(bind(&AdsManager::HandleRewardBasedVideoStarted)));
  subscriptions_.push_back(video.onAdRewarded.subscribe(bind(&AdsManager::HandleRewardBasedVideoRewarded)));
  subscriptions_.push_back(video.onAdClosed.subscribe(bind(&AdsManager::HandleRewardBasedVideoClosed)));
  subscriptions_.push_back(
      video.onAdLeftApplication.subscribe(bind(&AdsManager::HandleRewardBasedVideoLeftApplication)));

  // Comes after the subscriptions, so that no event of the first load can precede its handler.
  RequestRewardBasedVideo();
}

// --- banners

bool AdsManager::ValidSlot(int index) const {
  // The test for absent slots comes first because size() needs a vector. With three slots, 0 to 2
  // pass while -1 and 3 are refused, and the callers then do nothing.
  return BannerHandler && index >= 0 && index < static_cast<int>(BannerHandler->size());
}

void AdsManager::ShowBanner(int BannerIndex) {
  if (ValidSlot(BannerIndex)) (*BannerHandler)[BannerIndex].ShowBanner();
}

void AdsManager::HideBanner(int BannerIndex) {
  if (ValidSlot(BannerIndex)) (*BannerHandler)[BannerIndex].HideBanner();
}

void AdsManager::DestroyBanner(int BannerIndex) {
  if (ValidSlot(BannerIndex)) (*BannerHandler)[BannerIndex].DestroyBanner();
}

void AdsManager::ShowDoubleBanner() {
  ShowBanner(0);
  ShowBanner(1);
}

void AdsManager::HideDoubleBanner() {
  HideBanner(0);
  HideBanner(1);
}

void AdsManager::ShowSingleBanner() { ShowBanner(2); }
void AdsManager::HideSingleBanner() { HideBanner(2); }

void AdsManager::DestroyAllBanners() {
  DestroyBanner(0);
  DestroyBanner(1);
  DestroyBanner(2);
}

// --- interstitial

hf::ads::AdRequest AdsManager::CreateAdRequest() const { return BuildConsentRequest(); }

// Called at creation, after a show and after each failed test. Every call invalidates pointers to
// the earlier object, and the new one is not ready until isLoaded() says so.
void AdsManager::InitInterstitial() {
  // The previous object is dropped, not destroyed.
  SdkInterstitial = std::make_unique<hf::ads::InterstitialAd>(InterstitialAdId);
  SdkInterstitial->loadAd(CreateAdRequest());
}

void AdsManager::ShowInterstitial() { startRoutine("InterstitialHandler"); }

hf::Routine AdsManager::InterstitialHandler() {
  // Cleared before the first wait, so that a true left by an earlier sequence does not release the
  // flow waiting on this one.
  IsMoveOn = false;
  if (auto* panel = AdMayAppearPanel.get()) panel->setActive(true);
  int attempts = 0;
  co_await hf::WaitForSecondsRealtime(kInterstitialTestSeconds);
  for (;;) {
    if (SdkInterstitial && SdkInterstitial->isLoaded()) {
      SdkInterstitial->show();
      // The next advert starts loading while the notice for this one is still up.
      InitInterstitial();
      // One more second passes before the flow is released: an advert shown at the second test, 2
      // s in, frees it at about 3 s.
      co_await hf::WaitForSecondsRealtime(kInterstitialTestSeconds);
      AfterAd();
      co_return;
    }
    // A fresh object and request replace the one that was not ready.
    InitInterstitial();
    // Tests fall at about 1, 2 and 3 s. The third failure raises attempts to 3 and ends the
    // sequence at once, leaving the request just made for the next sequence to use.
    if (++attempts >= kInterstitialTests) {
      AfterAd();
      co_return;
    }
    co_await hf::WaitForSecondsRealtime(kInterstitialTestSeconds);
  }
}

// Both ends of the sequence pass through here. An exit that skipped it would leave the notice up
// and the waiting flow stuck.
void AdsManager::AfterAd() {
  if (auto* panel = AdMayAppearPanel.get()) panel->setActive(false);
  IsMoveOn = true;
}

// --- rewarded video

void AdsManager::RequestRewardBasedVideo() {
  if (rewardBasedVideo) rewardBasedVideo->loadAd(CreateAdRequest(), RewardedVideoId);
}

void AdsManager::ShowRewardedVideoAd() {
  ShowRewardedVideoOr([this] { ShowInterstitial(); });
}

void AdsManager::ShowRewardedVideoAdOnMain() {
  ShowRewardedVideoOr([this] { RewardedVideoAdResult(false); });
}

// Shows a loaded video or runs the fallback, never both. Without the provider's object neither
// happens, so a caller cannot count on the fallback.
void AdsManager::ShowRewardedVideoOr(const std::function<void()>& fallback) {
  if (!rewardBasedVideo) return;
  if (rewardBasedVideo->isLoaded()) {
    rewardBasedVideo->show();
  } else {
    // One more load, tested at once: a provider that answers from its cache fills it now.
    RequestRewardBasedVideo();
    if (rewardBasedVideo->isLoaded())
      rewardBasedVideo->show();
    else
      fallback();
  }
  // Reached whether a video was shown or the fallback ran, so the next call has a request behind
  // it.
  RequestRewardBasedVideo();
}

// The payment does not depend on the menu: with no live menu the coins are still added and only
// the notification is skipped.
void AdsManager::RewardedVideoAdResult(bool result) {
  if (result) {
    if (auto* game = GameManager::Instance()) game->UpdateCurrencyStatus(GameUtils::VIDEO_AD_REWARD);
    if (auto* menu = AdsMenu::Instance()) menu->ShowNotificationWithScale(menu->EarnedCashNotification());
  } else {
    if (auto* menu = AdsMenu::Instance()) menu->ShowNotificationWithScale(menu->NoAdAvailableNotification());
  }
}

void AdsManager::HandleRewardBasedVideoLoaded(hf::ads::RewardedVideoAd&, const hf::ads::EventArgs&) {}
void AdsManager::HandleRewardBasedVideoFailedToLoad(hf::ads::RewardedVideoAd&, const hf::ads::AdError&) {}
void AdsManager::HandleRewardBasedVideoOpened(hf::ads::RewardedVideoAd&, const hf::ads::EventArgs&) {}
void AdsManager::HandleRewardBasedVideoStarted(hf::ads::RewardedVideoAd&, const hf::ads::EventArgs&) {}

// A video finished in another scene pays nothing here, but the next one is requested all the same.
void AdsManager::HandleRewardBasedVideoRewarded(hf::ads::RewardedVideoAd&, const hf::ads::Reward&) {
  // Coins are paid only in the menu; the amount in the record is not ours to trust.
  if (world().activeSceneName() == "MainMenu") RewardedVideoAdResult(true);
  RequestRewardBasedVideo();
}

void AdsManager::HandleRewardBasedVideoClosed(hf::ads::RewardedVideoAd&, const hf::ads::EventArgs&) {}
void AdsManager::HandleRewardBasedVideoLeftApplication(hf::ads::RewardedVideoAd&, const hf::ads::EventArgs&) {}

hf::GameObject* addAdsManager(hf::World& world) {
  hf::GameObject* object = nullptr;
  // Fields are all set before the creation hooks run, as in a scene load.
  world.build([&] {
    object = world.createObject("AdsManager");
    auto* manager = object->addComponent<AdsManager>();
    // The order is the slot index: ShowDoubleBanner uses 0 and 1, ShowSingleBanner uses 2.
    // Reordering the entries changes which banners those calls show.
    manager->BannerHandler = std::vector<BannerClass>{
        standardSlot("Pair left", kBannerPairLeftId.get(), BannerSamplePositions::TopLeft),
        standardSlot("Pair right", kBannerPairRightId.get(), BannerSamplePositions::TopRight),
        standardSlot("Single", kBannerSingleId.get(), BannerSamplePositions::TopCentre)};
    manager->InterstitialAdId = kInterstitialAdId.get();
    manager->RewardedVideoId = kRewardedVideoId.get();

    // The notice sits on a canvas of its own, above the game's screens and below the advert.
    hf::GameObject* panel = world.createObject("AdMayAppearPanel", object);
    panel->addComponent<hf::RectTransform>();
    panel->addComponent<hf::Canvas>()->sortOrder = 900;
    hf::GameObject* shade = world.createObject("Shade", panel);
    shade->addComponent<hf::RectTransform>()->stretch();
    // Black at 70% opacity, so the screen beneath stays faintly visible.
    shade->addComponent<hf::Image>()->color = {0, 0, 0, 0.7f};
    hf::GameObject* label = world.createObject("Text", shade);
    label->addComponent<hf::RectTransform>()->stretch();
    auto* text = label->addComponent<hf::Text>();
    text->text = "Advertisement may appear";
    text->fontSize = 64;
    // Hidden until InterstitialHandler raises it; AfterAd hides it again.
    panel->setActive(false);
    manager->AdMayAppearPanel = panel;
  });
  return object;
}
