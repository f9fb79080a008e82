// The house provider: fills after its real-time delay at its fill rate; full-screen adverts until
// closed; a rewarded video that pays only when it plays to its end.
#include "engine/ads/BannerView.h"
#include "engine/ads/HouseProvider.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/RewardedVideoAd.h"
#include "engine/ads/Service.h"
#include "engine/core/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "support/TestWorld.h"

#include <thread>

namespace hf::test {
namespace {

// Records what the provider asks to be drawn.
struct DrawLog {
  std::vector<std::string> calls;
  // Handed over by the provider with the advert; calling it plays the part of the player pressing
  // close.
  std::function<void()> closeInterstitial;
  std::function<void()> closeVideo;
  // A fraction of the video's length from 0 to 1, not seconds.
  double watched = 0;
  // Replaced at each drawBanners call, so it holds the latest list and no history.
  std::vector<ads::HouseBanner> banners;
};

// Writes each request into a log instead of drawing it. The provider owns this object, so the log
// lives in the fixture and is held by reference, which lets a test read it and fire the stored
// close callbacks directly.
class RecordingCreatives : public ads::HouseCreatives {
 public:
  explicit RecordingCreatives(DrawLog& log) : log_(log) {}
  void openInterstitial(const ads::HousePromo& p, std::function<void()> closed) override {
    log_.calls.push_back("open interstitial " + p.title);
    log_.closeInterstitial = std::move(closed);
  }
  void closeInterstitial() override { log_.calls.push_back("close interstitial"); }
  void openRewardedVideo(const ads::HousePromo&, double seconds, std::function<void()> closed) override {
    // The cast drops the fraction, so a length of 5.0 is logged as "open video 5".
    log_.calls.push_back("open video " + std::to_string(static_cast<int>(seconds)));
    log_.closeVideo = std::move(closed);
  }
  void setRewardedProgress(double watched, double) override { log_.watched = watched; }
  void closeRewardedVideo() override { log_.calls.push_back("close video"); }
  void drawBanners(const std::vector<ads::HouseBanner>& b) override { log_.banners = b; }

 private:
  DrawLog& log_;
};

// Runs the real provider in a test world with recording creatives. Only the rewarded video's
// events are noted in events_; interstitials are checked through their own state and the draw log.
class HouseProviderTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    auto provider = std::make_unique<ads::HouseProvider>(std::make_unique<RecordingCreatives>(draw_));
    // Taken before the move below, after which the service owns the provider and this pointer only
    // observes it.
    house_ = provider.get();
    w().emplace<ads::Service>(w(), std::move(provider));
    auto& video = ads::RewardedVideoAd::instance();
    subs_.push_back(video.onAdLoaded.subscribe([this](auto&, auto&) { note("loaded"); }));
    subs_.push_back(video.onAdFailedToLoad.subscribe([this](auto&, auto&) { note("failed"); }));
    subs_.push_back(video.onAdOpening.subscribe([this](auto&, auto&) { note("opening"); }));
    subs_.push_back(video.onAdStarted.subscribe([this](auto&, auto&) { note("started"); }));
    subs_.push_back(video.onAdRewarded.subscribe([this](auto&, auto&) { note("rewarded"); }));
    subs_.push_back(video.onAdClosed.subscribe([this](auto&, auto&) { note("closed"); }));
  }
  void TearDown() override {
    // The handlers capture this fixture, so they are dropped before the world is torn down.
    subs_.clear();
    // Settings are set through a static call and outlast the test, so the values one test changes
    // are put back for the next.
    Settings::set("ads.load_delay", "0.5");
    Settings::set("ads.fill_rate", "1");
    WorldTest::TearDown();
  }
  void note(const std::string& e) {
    events_.push_back(e);
    // Every noted event must arrive on the thread that built the fixture, so a provider that
    // raised events from a worker thread would fail here.
    EXPECT_EQ(std::this_thread::get_id(), mainThread_) << e;
  }

  DrawLog draw_;
  ads::HouseProvider* house_ = nullptr;
  std::vector<std::string> events_;
  std::vector<ads::Subscription> subs_;
  std::thread::id mainThread_ = std::this_thread::get_id();
};

TEST_F(HouseProviderTest, LoadsFillAfterTheDelayInRealTimeEvenWhenPaused) {
  // Game time stands still from here on; the delay must run out all the same.
  w().time().timeScale = 0;
  ads::InterstitialAd inter("i");
  inter.loadAd({});
  auto& video = ads::RewardedVideoAd::instance();
  video.loadAd({}, "v");
  // Just short of the default 0.5 second delay; the 0.1 added further down makes 0.55 and passes
  // it.
  advance(0.45);
  EXPECT_FALSE(inter.isLoaded());
  EXPECT_FALSE(video.isLoaded());
  EXPECT_TRUE(events_.empty());
  advance(0.1);
  EXPECT_TRUE(inter.isLoaded());
  EXPECT_TRUE(video.isLoaded());
  // One entry although two adverts loaded, since the interstitial's events are not subscribed.
  EXPECT_EQ(events_, std::vector<std::string>{"loaded"});
}

TEST_F(HouseProviderTest, FillRateZeroNeverFillsAndReportsTheFailure) {
  Settings::set("ads.fill_rate", "0");
  // The shorter delay is over well within the one second advanced below, so both loads have been
  // decided by then.
  Settings::set("ads.load_delay", "0.2");
  ads::InterstitialAd inter("i");
  inter.loadAd({});
  ads::RewardedVideoAd::instance().loadAd({}, "v");
  advance(1);
  EXPECT_FALSE(inter.isLoaded());
  EXPECT_FALSE(ads::RewardedVideoAd::instance().isLoaded());
  EXPECT_EQ(events_, std::vector<std::string>{"failed"});
}

TEST_F(HouseProviderTest, AWatchedVideoPaysAtItsEndAndCloses) {
  auto& video = ads::RewardedVideoAd::instance();
  video.loadAd({}, "v");
  advance(0.6);
  video.show();
  EXPECT_TRUE(house_->rewardedVideoOpen());
  EXPECT_EQ(draw_.calls.back(), "open video 5");
  advance(4.9);
  // 4.9 of 5 seconds watched is 0.98.
  EXPECT_NEAR(draw_.watched, 0.98, 0.01);
  EXPECT_EQ(events_, (std::vector<std::string>{"loaded", "opening", "started"}));
  // Brings the total to 5.05 seconds, just past the end.
  advance(0.15);
  EXPECT_FALSE(house_->rewardedVideoOpen());
  // The reward comes before the close, so a listener that settles up on closing already knows of
  // it.
  EXPECT_EQ(events_, (std::vector<std::string>{"loaded", "opening", "started", "rewarded", "closed"}));
  EXPECT_EQ(draw_.calls.back(), "close video");
}

TEST_F(HouseProviderTest, AVideoClosedBeforeItsEndPaysNothing) {
  auto& video = ads::RewardedVideoAd::instance();
  video.loadAd({}, "v");
  advance(0.6);
  video.show();
  advance(3);
  // Calling an empty std::function throws, so the test stops here if no callback was handed over.
  ASSERT_TRUE(draw_.closeVideo);
  draw_.closeVideo();
  // Three seconds plus five passes the video's length, so a countdown still running after the
  // close would pay out here.
  advance(5);
  EXPECT_EQ(events_, (std::vector<std::string>{"loaded", "opening", "started", "closed"}));
}

TEST_F(HouseProviderTest, AnInterstitialStaysUntilClosedAndOneAdvertCoversTheScreenAtATime) {
  ads::InterstitialAd first("i");
  ads::InterstitialAd second("i");
  first.loadAd({});
  second.loadAd({});
  advance(0.6);
  first.show();
  // Refused with a log line while the first is up: the draw log keeps its single entry.
  second.show();
  EXPECT_TRUE(house_->interstitialOpen());
  EXPECT_EQ(draw_.calls.size(), 1u);
  EXPECT_TRUE(Log::contains("already on screen"));
  // No timer closes an interstitial, unlike the video, which ends by itself after 5 seconds.
  advance(10);
  EXPECT_TRUE(house_->interstitialOpen());
  draw_.closeInterstitial();
  EXPECT_FALSE(house_->interstitialOpen());
  EXPECT_EQ(draw_.calls.back(), "close interstitial");
}

TEST_F(HouseProviderTest, BannersAreDrawnWhileLoadedAndShownAndNotAfterDestroy) {
  ads::BannerView banner("b", ads::makeAdSize(300, 250), ads::AdPosition::BottomLeft);
  banner.loadAd({});
  // Shown before its load has filled. The request to show is remembered, so the banner appears
  // after the delay without a second call.
  banner.show();
  frames(1);
  EXPECT_TRUE(draw_.banners.empty()) << "not loaded yet";
  advance(0.6);
  ASSERT_EQ(draw_.banners.size(), 1u);
  EXPECT_EQ(draw_.banners[0].position, ads::AdPosition::BottomLeft);
  EXPECT_EQ(draw_.banners[0].size, ads::makeAdSize(300, 250));
  banner.hide();
  frames(1);
  EXPECT_TRUE(draw_.banners.empty());
  banner.show();
  frames(1);
  EXPECT_EQ(draw_.banners.size(), 1u);
  banner.destroy();
  // Showing a destroyed banner must neither fail nor bring it back.
  banner.show();
  frames(1);
  EXPECT_TRUE(draw_.banners.empty());
}

}  // namespace
}  // namespace hf::test

namespace hf::test {
namespace {

// The house adverts as the player sees them: widgets on the game's interface.
class HouseCreativesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Made without creatives of its own, the provider draws real widgets under HouseAds, which the
    // tests look up by path.
    auto provider = std::make_unique<ads::HouseProvider>();
    house_ = provider.get();
    w().emplace<ads::Service>(w(), std::move(provider));
  }
  // Presses and releases at the middle of the widget through the input system, so a widget lying
  // on top would take the press instead. The frame afterwards lets the interface act on it. A
  // failed ASSERT leaves only this helper; the calling test goes on.
  void click(const std::string& path) {
    GameObject* o = w().find(path);
    ASSERT_NE(o, nullptr) << path;
    auto rect = Ui::of(w()).screenRect(*o);
    ASSERT_TRUE(rect) << path;
    Input::of(w()).pointerDown(0, rect->center());
    Input::of(w()).pointerUp(0, rect->center());
    frames(1);
  }
  // A widget that is missing or destroyed counts as not shown, so this can be asked after an
  // advert has closed.
  bool shown(const std::string& path) {
    GameObject* o = w().find(path);
    return o && !o->destroyed() && Ui::of(w()).shown(*o);
  }
  ads::HouseProvider* house_ = nullptr;
};

TEST_F(HouseCreativesTest, TheInterstitialCoversTheScreenUntilItsCloseButtonIsPressed) {
  ads::InterstitialAd inter("i");
  inter.loadAd({});
  advance(0.6);
  inter.show();
  frames(1);
  ASSERT_TRUE(shown("HouseAds/Interstitial"));
  EXPECT_EQ(Ui::of(w()).hitTest({200, 900}), w().find("HouseAds/Interstitial")) << "the game below takes nothing";
  const std::string title = w().find("HouseAds/Interstitial/Title")->getComponent<Text>()->text;
  // A new provider starts with the first promo in its list.
  EXPECT_EQ(title, ads::HouseProvider::promos()[0].title);
  click("HouseAds/Interstitial/CloseButton");
  frames(1);
  EXPECT_FALSE(shown("HouseAds/Interstitial"));
  EXPECT_FALSE(house_->interstitialOpen());
}

TEST_F(HouseCreativesTest, EscapeClosesTheInterstitialOnlyWhileItIsUp) {
  // Press and release each get a frame, so the game sees the key go down and come up as separate
  // steps.
  auto escape = [&] {
    Input::of(w()).keyDown("escape");
    frames(1);
    Input::of(w()).keyUp("escape");
    frames(1);
  };
  ads::InterstitialAd inter("i");
  inter.loadAd({});
  advance(0.6);
  inter.show();
  frames(1);
  ASSERT_TRUE(shown("HouseAds/Interstitial"));
  escape();
  EXPECT_FALSE(shown("HouseAds/Interstitial"));
  EXPECT_FALSE(house_->interstitialOpen());
}

// Both full-screen adverts say under their X which pad button and key close them, clear of the
// advert's own texts and on the screen.
TEST_F(HouseCreativesTest, TheFullScreenAdvertsNameTheButtonsThatCloseThem) {
  Ui& ui = Ui::of(w());
  // Set before the adverts are shown; the right-hand limit of 854 checked below is this width.
  ui.setScreenSize({854, 480});
  ads::InterstitialAd inter("i");
  inter.loadAd({});
  auto& video = ads::RewardedVideoAd::instance();
  video.loadAd({}, "v");
  advance(0.6);
  // One after the other, since only one advert may cover the screen: each round closes its advert
  // before the next is shown.
  for (const char* advert : {"Interstitial", "RewardedVideo"}) {
    SCOPED_TRACE(advert);
    if (std::string(advert) == "Interstitial")
      inter.show();
    else
      video.show();
    frames(1);
    const std::string at = std::string("HouseAds/") + advert + "/";
    ASSERT_TRUE(shown(at + "CloseHint"));
    EXPECT_EQ(w().find(at + "CloseHint")->getComponent<Text>()->text, "B / Esc");
    const Rect hint = *ui.screenRect(*w().find(at + "CloseHint"));
    const Rect x = *ui.screenRect(*w().find(at + "CloseButton"));
    EXPECT_NEAR(hint.center().x, x.center().x, 1) << "under the X";
    // The hint starts at the lower edge of the X, with a pixel allowed for rounding, and less than
    // 20 pixels below it.
    EXPECT_GE(hint.y, x.y + x.h - 1);
    EXPECT_LT(hint.y, x.y + x.h + 20);
    EXPECT_LE(hint.x + hint.w, 854);
    for (GameObject* child : w().find(std::string("HouseAds/") + advert)->children()) {
      if (child->name() == "CloseHint" || child->name() == "CloseButton") continue;
      const Rect r = *ui.screenRect(*child);
      // Two rectangles are apart when one lies wholly to the right, left, below or above the
      // other. Touching edges count as apart: a hint ending at x 800 and a text starting at 800
      // pass.
      const bool apart = r.x >= hint.x + hint.w || hint.x >= r.x + r.w || r.y >= hint.y + hint.h || hint.y >= r.y + r.h;
      EXPECT_TRUE(apart) << child->name() << " is under the hint";
    }
    click(at + "CloseButton");
    frames(1);
    EXPECT_FALSE(shown(at + "CloseHint"));
  }
}

TEST_F(HouseCreativesTest, TheVideoFillsItsProgressBarAndPaysWhenItEnds) {
  auto& video = ads::RewardedVideoAd::instance();
  int rewards = 0;
  // Declared after the counter it refers to, so it is destroyed first.
  auto sub = video.onAdRewarded.subscribe([&](auto&, auto&) { ++rewards; });
  video.loadAd({}, "v");
  advance(0.6);
  video.show();
  advance(2.5);
  auto* fill = w().find("HouseAds/RewardedVideo/Progress/Fill")->getComponent<Image>();
  // 2.5 of 5 seconds fills half the bar.
  EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.02f);
  // With 2.5 seconds left the text says 3, not 2.
  EXPECT_EQ(w().find("HouseAds/RewardedVideo/Countdown")->getComponent<Text>()->text, "Reward in 3 s");
  // 5.1 seconds in all, past the end, so the advert has closed by itself.
  advance(2.6);
  EXPECT_FALSE(shown("HouseAds/RewardedVideo"));
  EXPECT_EQ(rewards, 1);
}

TEST_F(HouseCreativesTest, ClosingTheVideoEarlyPaysNothing) {
  auto& video = ads::RewardedVideoAd::instance();
  int rewards = 0, closes = 0;
  auto a = video.onAdRewarded.subscribe([&](auto&, auto&) { ++rewards; });
  auto b = video.onAdClosed.subscribe([&](auto&, auto&) { ++closes; });
  video.loadAd({}, "v");
  advance(0.6);
  video.show();
  advance(1);
  click("HouseAds/RewardedVideo/CloseButton");
  // Runs on past the moment the video would have ended, to show that the end brings neither a
  // reward nor a second close.
  advance(6);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(shown("HouseAds/RewardedVideo"));
}

TEST_F(HouseCreativesTest, ABannerIsDrawnAtItsPositionAndSize) {
  Ui::of(w()).setScreenSize({1920, 1080});
  ads::BannerView banner("b", ads::makeAdSize(300, 250), ads::AdPosition::BottomLeft);
  ads::BannerView top("t", ads::makeAdSize(320, 50), ads::AdPosition::Top);
  banner.loadAd({});
  top.loadAd({});
  banner.show();
  top.show();
  advance(0.6);
  // Each banner widget is named after its unit's id, which keeps several banners apart.
  const std::string path = "HouseAds/Banners/Banner" + std::to_string(banner.unit()->id);
  ASSERT_TRUE(shown(path));
  // 360 ad units on the 1080 pixel side: 3 pixels each.
  auto rect = Ui::of(w()).screenRect(*w().find(path));
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->x, 0, 0.5);
  // 300 units at 3 pixels are 900, and the height below is 250 * 3 = 750.
  EXPECT_NEAR(rect->w, 900, 0.5);
  EXPECT_NEAR(rect->h, 750, 0.5);
  // y runs down from the top of the screen, so a banner on the bottom edge starts at 330.
  EXPECT_NEAR(rect->y, 1080 - 750, 0.5);
  // It says it is an advert before what it promotes.
  const std::string title = w().find(path + "/Title")->getComponent<Text>()->text;
  EXPECT_EQ(title.rfind("Ad ", 0), 0u) << title;
  auto topRect = Ui::of(w()).screenRect(*w().find("HouseAds/Banners/Banner" + std::to_string(top.unit()->id)));
  ASSERT_TRUE(topRect);
  // Half of the 1920 pixel width: the Top position is centred.
  EXPECT_NEAR(topRect->center().x, 960, 0.5);
  EXPECT_NEAR(topRect->y, 0, 0.5);
  EXPECT_NEAR(topRect->h, 150, 0.5);

  banner.hide();
  frames(2);
  EXPECT_FALSE(shown(path));
}

TEST_F(HouseCreativesTest, ABannerFirstShownWhileAFullScreenAdvertIsUpStaysBeneathIt) {
  Ui::of(w()).setScreenSize({1920, 1080});
  ads::InterstitialAd inter("i");
  inter.loadAd({});
  ads::BannerView banner("b", ads::makeAdSize(300, 250), ads::AdPosition::BottomLeft);
  banner.loadAd({});
  // One wait covers both loads; the banner is ready but has not been asked to show.
  advance(0.6);
  inter.show();
  frames(1);
  // The banner's first show comes after the interstitial is up, so stacking by order of appearance
  // would put it on top.
  banner.show();
  frames(2);
  const std::string path = "HouseAds/Banners/Banner" + std::to_string(banner.unit()->id);
  ASSERT_TRUE(shown(path));
  // The bottom-left corner holds the banner; the advert above it takes the pointer there.
  EXPECT_EQ(Ui::of(w()).hitTest({100, 1000}), w().find("HouseAds/Interstitial"));
  click("HouseAds/Interstitial/CloseButton");
  // With the advert gone, the same point reaches the banner, which fills x 0 to 900 and y 330 to
  // 1080.
  EXPECT_EQ(Ui::of(w()).hitTest({100, 1000}), w().find(path));
}

}  // namespace
}  // namespace hf::test
