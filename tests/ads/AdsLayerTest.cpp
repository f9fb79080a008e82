// The ads layer: events handed to the main thread, banner views, interstitials, provider choice.
#include "AdsFixture.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/RewardedVideoAd.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"

#include <thread>

namespace hf::test {
namespace {

using ads::AdPosition;
using ads::AdSize;

class AdsLayerTest : public ScriptedAdsTest {};

// Raises all seven video events from a second thread and checks that the handlers wait for the
// next frame, keep the order they were raised in and run on the test's own thread.
TEST_F(AdsLayerTest, EventsRaisedOnAnotherThreadRunOnTheMainThreadAtTheNextFrame) {
  auto& video = ads::RewardedVideoAd::instance();
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> seen;
  std::vector<std::thread::id> threads;
  auto note = [&](std::string what) {
    seen.push_back(std::move(what));
    threads.push_back(std::this_thread::get_id());
  };
  // A handler is called only while its subscription lives, so they are all held here until the
  // test ends.
  std::vector<ads::Subscription> subs;
  subs.push_back(video.onAdLoaded.subscribe([&](auto&, auto&) { note("loaded"); }));
  subs.push_back(video.onAdFailedToLoad.subscribe([&](auto&, const ads::AdError& e) { note("failed " + e.message); }));
  subs.push_back(video.onAdOpening.subscribe([&](auto&, auto&) { note("opening"); }));
  subs.push_back(video.onAdStarted.subscribe([&](auto&, auto&) { note("started"); }));
  subs.push_back(video.onAdRewarded.subscribe([&](auto&, const ads::Reward& r) { note("rewarded " + r.type); }));
  subs.push_back(video.onAdClosed.subscribe([&](auto&, auto&) { note("closed"); }));
  subs.push_back(video.onAdLeftApplication.subscribe([&](auto&, auto&) { note("left"); }));

  std::thread provider([&video] {
    video.raiseLoaded();
    video.raiseFailedToLoad({3, "no fill"});
    video.raiseOpening();
    video.raiseStarted();
    video.raiseRewarded({"coins", 100});
    video.raiseClosed();
    video.raiseLeftApplication();
  });
  // Joining first means that every event has been raised before the check, and that the lists can
  // be read without a lock.
  provider.join();
  EXPECT_TRUE(seen.empty()) << "nothing runs on the provider's thread";

  frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "failed no fill", "opening", "started", "rewarded coins",
                                            "closed", "left"}));
  for (auto id : threads) EXPECT_EQ(id, mainThread);
}

// The event is raised while the subscription is still live and is already waiting when it ends.
// Whether a handler runs is therefore settled at delivery, not when the event is raised.
TEST_F(AdsLayerTest, AnEndedSubscriptionIsNotCalled) {
  auto& video = ads::RewardedVideoAd::instance();
  int calls = 0;
  auto sub = video.onAdClosed.subscribe([&](auto&, auto&) { ++calls; });
  video.raiseClosed();
  sub.reset();
  frames(1);
  EXPECT_EQ(calls, 0);
}

// The request reaches the provider at once, but the callback waits for the next frame, so the name
// is still empty in between.
TEST_F(AdsLayerTest, InitialisationCompletesOnTheMainThread) {
  std::string provider;
  ads::initialize([&](const ads::InitializationStatus& s) { provider = s.provider; });
  EXPECT_TRUE(sp().initializeCalled());
  EXPECT_EQ(provider, "");
  frames(1);
  EXPECT_EQ(provider, "scripted");
  EXPECT_TRUE(service().initialized());
}

TEST_F(AdsLayerTest, ADestroyedBannerIgnoresShowAndHide) {
  sp().setReady(Format::Banner, true);
  ads::BannerView banner("banner-unit", ads::makeAdSize(320, 50), AdPosition::Bottom);
  banner.loadAd({});
  banner.show();
  EXPECT_TRUE(banner.isVisible());
  banner.destroy();
  EXPECT_TRUE(banner.isDestroyed());
  EXPECT_FALSE(banner.isVisible());
  // Counted after the first destroy, so the four calls below, a second destroy among them, must
  // add nothing to the provider's record.
  const auto before = sp().calls().size();
  banner.show();
  banner.hide();
  banner.destroy();
  banner.loadAd({});
  EXPECT_EQ(sp().calls().size(), before);
  EXPECT_FALSE(banner.isVisible());
}

TEST_F(AdsLayerTest, AnInterstitialIsShownOnceAndOnlyWhenLoaded) {
  // Nothing has been marked ready yet, so this load brings no advert and the show must stop before
  // it reaches the provider.
  ads::InterstitialAd notReady("inter");
  notReady.loadAd({});
  notReady.show();
  EXPECT_EQ(sp().count(Format::Interstitial, Op::Show), 0);

  sp().setReady(Format::Interstitial, true);
  ads::InterstitialAd ready("inter");
  ready.loadAd({});
  EXPECT_TRUE(ready.isLoaded());
  ready.show();
  // The first show uses up the loaded advert. The second finds none, so the provider sees one show
  // and the object no longer counts as loaded.
  ready.show();
  EXPECT_EQ(sp().count(Format::Interstitial, Op::Show), 1);
  EXPECT_FALSE(ready.isLoaded());
}

// The video is one shared object, so the ad unit comes with each load instead of being fixed at
// construction. The request's extras must reach the provider unchanged.
TEST_F(AdsLayerTest, TheRewardedVideoTakesTheAdUnitOfEachLoad) {
  auto& video = ads::RewardedVideoAd::instance();
  ads::AdRequest request;
  request.extras["npa"] = "1";
  video.loadAd(request, "video-a");
  video.loadAd({}, "video-b");
  auto loads = sp().calls(Format::RewardedVideo, Op::Load);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].adUnitId, "video-a");
  EXPECT_EQ(loads[0].request, request);
  EXPECT_EQ(loads[1].adUnitId, "video-b");
  EXPECT_EQ(&video, &ads::RewardedVideoAd::instance());
}

TEST_F(AdsLayerTest, FullWidthAndAdaptiveSizesFollowTheScreen) {
  screen().width = 1920;
  screen().height = 1080;
  EXPECT_EQ(ads::currentOrientation(), ads::Orientation::Landscape);
  // The 1080 pixel short side counts as 360 units, which makes 3 pixels to a unit, so the 1920
  // pixel width becomes 640 units.
  const AdSize landscape = ads::anchoredAdaptiveBannerSize(ads::Orientation::Landscape, AdSize::FullWidth);
  EXPECT_EQ(landscape.width, 640);  // 360 units on the short side
  EXPECT_EQ(landscape.height, 54);

  screen().width = 1080;
  screen().height = 1920;
  EXPECT_EQ(ads::currentOrientation(), ads::Orientation::Portrait);
  // Upright, the width is the short side itself: 1080 / 3 = 360 units.
  const AdSize portrait = ads::anchoredAdaptiveBannerSize(ads::Orientation::Portrait, AdSize::FullWidth);
  EXPECT_EQ(portrait.width, 360);
  EXPECT_EQ(portrait.height, 56);
  // Only the width is a placeholder here: it resolves to the 360 units of the current screen,
  // while the height of 50 is kept.
  ads::BannerView banner("b", ads::makeAdSize(AdSize::FullWidth, 50), AdPosition::Top);
  EXPECT_EQ(banner.size(), ads::makeAdSize(360, 50));
}

class ProviderChoiceTest : public WorldTest {
 protected:
  // Settings are reached through static calls and outlast the test's world, so the value is put
  // back for the tests that follow.
  void TearDown() override {
    Settings::set("ads.provider", "house");
    WorldTest::TearDown();
  }
};

TEST_F(ProviderChoiceTest, TheSettingPicksTheProvider) {
  // The last row is a name that no provider has: it falls back to the house provider and leaves a
  // log line.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"house", "house"}, {"scripted", "scripted"}, {"none", "none"}, {"carrier-pigeon", "house"}};
  for (const auto& [setting, expected] : cases) {
    // Set before the service is built, with a new world and service for each row, so that no
    // earlier choice carries over.
    Settings::set("ads.provider", setting);
    World world;
    ads::Service service(world);
    EXPECT_EQ(std::string(service.provider().name()), expected) << setting;
  }
  EXPECT_TRUE(Log::contains("Unknown ads provider 'carrier-pigeon'"));
}

TEST_F(ProviderChoiceTest, WithNoProviderEveryLoadFails) {
  Settings::set("ads.provider", "none");
  std::string failure;
  auto& video = ads::RewardedVideoAd::instance();
  auto sub = video.onAdFailedToLoad.subscribe([&](auto&, const ads::AdError& e) { failure = e.message; });
  video.loadAd({}, "v");
  ads::InterstitialAd inter("i");
  inter.loadAd({});
  // Gives the failure event time to be delivered. Its wording is left open; it only has to be
  // non-empty.
  advance(2);
  EXPECT_FALSE(video.isLoaded());
  EXPECT_FALSE(inter.isLoaded());
  EXPECT_FALSE(failure.empty());
}

}  // namespace
}  // namespace hf::test
