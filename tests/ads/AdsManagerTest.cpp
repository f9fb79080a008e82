// The ads manager: the single instance, the interstitial sequence in real time, the rewarded video
// and its fallbacks, the consent of every request, and the banner slots by index.
#include "AdsFixture.h"
#include "ads/AdsManager.h"
#include "ads/AdsMenu.h"
#include "engine/ads/RewardedVideoAd.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/Settings.h"
#include "engine/ui/Ui.h"
#include "state/GameManager.h"

#include <thread>

namespace hf::test {
namespace {

// The menu's notifications, as the manager sees them.
class FakeMenu : public Component, public AdsMenu {
 public:
  GameObject* noAd = nullptr;
  GameObject* earned = nullptr;
  std::vector<GameObject*> shown;
  // Publishing at creation is how the manager comes to find this menu; a test that makes no menu
  // covers the case without one.
  void onCreate() override { AdsMenu::Publish(*this, *this); }
  // Records the object instead of showing it, so tests can compare which notice was asked for and
  // how often.
  void ShowNotificationWithScale(GameObject* msg) override { shown.push_back(msg); }
  GameObject* NoAdAvailableNotification() override { return noAd; }
  GameObject* EarnedCashNotification() override { return earned; }
};

// Builds a slot that uses the sample position and size, leaving the other fields at their
// defaults.
BannerClass slot(std::string id, BannerSamplePositions pos) {
  BannerClass b;
  b.Id = std::move(id);
  b.Banner_Sample_Position = pos;
  b.UseBannerSampleSize = true;
  return b;
}

class AdsManagerTest : public ScriptedAdsTest {
 protected:
  void SetUp() override {
    ScriptedAdsTest::SetUp();
    // Empty scenes are enough: the tests need only the scene's name and the effect of a load on
    // the objects that exist.
    SceneRegistry::add("MainMenu", [](World&) {});
    SceneRegistry::add("GamePlay", [](World&) {});
  }

  // A manager as a scene sets it up: three slots, two ad units and the notice panel below it.
  AdsManager* makeManager(const std::string& interstitialId = "inter-1", bool withPanel = true) {
    AdsManager* manager = nullptr;
    // The slots and ids are filled in after addComponent yet are already used at the manager's
    // creation, so creation must wait until this callback has finished. Setting them after build
    // would be too late for the first requests.
    w().build([&] {
      GameObject* holder = w().createObject("AdsManager");
      manager = holder->addComponent<AdsManager>();
      manager->BannerHandler = std::vector<BannerClass>{slot("banner-0", BannerSamplePositions::TopLeft),
                                                        slot("banner-1", BannerSamplePositions::TopRight),
                                                        slot("banner-2", BannerSamplePositions::BottomCentre)};
      manager->InterstitialAdId = interstitialId;
      manager->RewardedVideoId = "video-1";
      if (withPanel) {
        // A child of the holder, so it stays with the manager across scene loads. It starts
        // inactive because the tests expect it to appear only with a sequence.
        GameObject* panel = w().createObject("AdMayAppearPanel", holder);
        panel->setActive(false);
        manager->AdMayAppearPanel = panel;
      }
    });
    return manager;
  }

  FakeMenu* makeMenu() {
    FakeMenu* menu = nullptr;
    w().build([&] {
      GameObject* o = w().createObject("MainMenu");
      menu = o->addComponent<FakeMenu>();
      menu->noAd = w().createObject("NoAdAvailableMsg", o);
      menu->earned = w().createObject("EarnedCashMsg", o);
    });
    return menu;
  }

  GameManager* makeGame() {
    GameManager* game = nullptr;
    w().build([&] { game = w().createObject("GameManager")->addComponent<GameManager>(); });
    frames(1);  // its start-up reads the store
    return game;
  }

  // The counts are running totals that include the loads made at the manager's creation, so tests
  // either add those in or take a baseline first.
  int loads(Format f) { return sp().count(f, Op::Load); }
  int shows(Format f) { return sp().count(f, Op::Show); }
};

// Asking for the instance when there is none creates one. It has no slots, so the banner calls
// must do nothing, but it still requests one interstitial and one video at creation.
TEST_F(AdsManagerTest, InstanceMakesAHolderObjectWithoutSlotsThatSurvivesSceneLoads) {
  AdsManager* manager = AdsManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject().name(), "AdsManager");
  EXPECT_EQ(AdsManager::Instance(), manager);
  EXPECT_TRUE(Log::contains("No Banner"));
  EXPECT_EQ(loads(Format::Interstitial), 1);
  EXPECT_EQ(loads(Format::RewardedVideo), 1);
  manager->ShowBanner(0);
  manager->ShowDoubleBanner();
  manager->DestroyAllBanners();
  EXPECT_EQ(sp().count(Format::Banner, Op::Create), 0);

  w().loadSceneNow("GamePlay");
  EXPECT_EQ(AdsManager::Instance(), manager);
}

// The first manager outlives the scene load, so the one the next scene brings must give way
// without touching the ad ids, the slots or the provider.
TEST_F(AdsManagerTest, ASecondManagerRemovesItselfAndTheFirstKeepsItsSlots) {
  AdsManager* first = makeManager("inter-first");
  const int creates = sp().count(Format::Banner, Op::Create);
  EXPECT_EQ(creates, 3);
  w().loadSceneNow("GamePlay");
  AdsManager* second = makeManager("inter-second");
  EXPECT_TRUE(second->destroyed());
  EXPECT_EQ(AdsManager::Instance(), first);
  EXPECT_EQ(first->InterstitialAdId, "inter-first");
  ASSERT_TRUE(first->BannerHandler);
  EXPECT_EQ(first->BannerHandler->size(), 3u);
  EXPECT_EQ(sp().count(Format::Banner, Op::Create), creates) << "the copy made no banners";
  frames(1);
  first->ShowSingleBanner();
  auto banner = sp().calls(Format::Banner, Op::Show);
  ASSERT_EQ(banner.size(), 1u);
  // The single banner is the last of the three slots, index 2.
  EXPECT_EQ(banner[0].adUnitId, "banner-2");
}

TEST_F(AdsManagerTest, CreationMakesEveryBannerHiddenThenOneInterstitialAndOneVideoLoad) {
  makeManager();
  std::vector<std::string> order;
  for (const auto& c : sp().calls()) {
    // Indexed by the numeric value of Op, so these names must stay in the order of that enum.
    const char* op[] = {"create", "load", "show", "hide", "destroy"};
    order.push_back(std::string(op[static_cast<int>(c.op)]) + " " + c.adUnitId);
  }
  // Each banner is hidden straight after its load, before the next slot is made. The video has no
  // create entry because it is a shared object that takes its ad unit at the load.
  EXPECT_EQ(order, (std::vector<std::string>{"create banner-0", "load banner-0", "hide banner-0",
                                             "create banner-1", "load banner-1", "hide banner-1",
                                             "create banner-2", "load banner-2", "hide banner-2",
                                             "create inter-1", "load inter-1", "load video-1"}));
  EXPECT_TRUE(sp().initializeCalled());
}

// One row of the interstitial timing: what holds at a real time after the call.
struct Sample {
  double at;  // real seconds after ShowInterstitial
  bool moveOn;
  bool panel;
  int interstitialLoads;  // since the call
  int interstitialShows;
};
struct TimingCase {
  const char* name;
  bool readyAtFirstTest;
  float timeScale;
  std::vector<Sample> samples;
};

// GoogleTest finds this by the type's namespace and uses it to print the parameter by name in
// place of its raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class InterstitialTiming : public AdsManagerTest, public ::testing::WithParamInterface<TimingCase> {};

// Calls ShowInterstitial once and then compares the manager's state and the provider's counts at
// set real times. Rows with a time scale of 0 use the same samples as the running ones, so the
// sequence must not depend on game time.
TEST_P(InterstitialTiming, ReleasesTheWaitingFlowOnTime) {
  const TimingCase& tc = GetParam();
  AdsManager* manager = makeManager();
  w().time().timeScale = tc.timeScale;
  advance(0.25);
  // Fills the request already made at the manager's creation, so the advert is there when the
  // first test comes a second after the call.
  if (tc.readyAtFirstTest) sp().fillLatest(Format::Interstitial);
  const int loadsBefore = loads(Format::Interstitial);
  const double t0 = w().time().realtimeSinceStartup;
  manager->ShowInterstitial();
  // The flow is held and the panel is up as soon as the call returns, before any frame has run.
  EXPECT_FALSE(manager->MoveOnAfterAd());
  EXPECT_TRUE(manager->AdMayAppearPanel->activeSelf());
  for (const Sample& s : tc.samples) {
    // Each step aims at a time counted from t0, so an overshoot in one step does not add up over
    // the later samples.
    advance(t0 + s.at - w().time().realtimeSinceStartup);
    SCOPED_TRACE(testing::Message() << tc.name << " at " << s.at << " s");
    EXPECT_EQ(manager->MoveOnAfterAd(), s.moveOn);
    EXPECT_EQ(manager->AdMayAppearPanel->activeSelf(), s.panel);
    EXPECT_EQ(loads(Format::Interstitial) - loadsBefore, s.interstitialLoads);
    EXPECT_EQ(shows(Format::Interstitial), s.interstitialShows);
  }
}

// Tests fall at 1, 2 and 3 seconds, and each one that finds no advert requests another, so the
// loads go 1, 2, 3. The third also gives up: the flow is released and the panel hidden. The sample
// at 6 seconds shows that nothing more is requested.
const std::vector<Sample> kNeverReady{{0.5, false, true, 0, 0},  {0.97, false, true, 0, 0},
                                      {1.0, false, true, 1, 0},  {1.97, false, true, 1, 0},
                                      {2.0, false, true, 2, 0},  {2.97, false, true, 2, 0},
                                      {3.0, true, false, 3, 0},  {6.0, true, false, 3, 0}};
// The test at 1 second shows the advert and requests its replacement. The flow is released one
// second later, at 2, and the sample at 5 seconds shows that the sequence has ended.
const std::vector<Sample> kReadyFirst{{0.97, false, true, 0, 0}, {1.0, false, true, 1, 1},
                                      {1.97, false, true, 1, 1}, {2.0, true, false, 1, 1},
                                      {5.0, true, false, 1, 1}};

// The rows' own names hold spaces and commas, which GoogleTest does not accept in a test name, so
// one is built from the two varying fields, such as ReadyPaused. A new row must give a new
// combination, as names may not repeat.
INSTANTIATE_TEST_SUITE_P(AdsManager, InterstitialTiming,
                         ::testing::Values(TimingCase{"never ready", false, 1.0f, kNeverReady},
                                           TimingCase{"never ready, paused", false, 0.0f, kNeverReady},
                                           TimingCase{"ready at the first test", true, 1.0f, kReadyFirst},
                                           TimingCase{"ready at the first test, paused", true, 0.0f, kReadyFirst}),
                         [](const auto& info) { return std::string(info.param.readyAtFirstTest ? "Ready" : "Never") +
                                                       (info.param.timeScale == 0 ? "Paused" : "Running"); });

// The creation's request stays unfilled, so the test at 1 second fails and asks for a new advert.
// That one is ready for the test at 2 seconds, and the flow is released one second after the show,
// at 3.
TEST_F(AdsManagerTest, AnAdvertReadyAtTheSecondTestIsShownTwoSecondsAfterTheCall) {
  AdsManager* manager = makeManager();
  const double t0 = w().time().realtimeSinceStartup;
  sp().queueReady(Format::Interstitial, true);  // the replacement load after the first test
  manager->ShowInterstitial();
  advance(1.97);
  EXPECT_EQ(shows(Format::Interstitial), 0);
  advance(t0 + 2.0 - w().time().realtimeSinceStartup);
  EXPECT_EQ(shows(Format::Interstitial), 1);
  // This reaches about 2.97 seconds, just short of the release; the next step goes to about 3.02,
  // just past it.
  advance(0.97);
  EXPECT_FALSE(manager->MoveOnAfterAd());
  advance(0.05);
  EXPECT_TRUE(manager->MoveOnAfterAd());
}

TEST_F(AdsManagerTest, ASequenceWithoutAPanelStillReleasesTheFlow) {
  // A manager made on demand has no panel set, so the sequence must run through without one.
  AdsManager* manager = AdsManager::Instance();
  manager->ShowInterstitial();
  advance(3.05);
  EXPECT_TRUE(manager->MoveOnAfterAd());
  manager->ShowInterstitial();
  EXPECT_FALSE(manager->MoveOnAfterAd()) << "a new sequence holds the flow again at once";
}

struct ConsentCase {
  const char* name;
  std::optional<std::string> gdpr;  // none: the key is missing
  bool personalised;
};

void PrintTo(const ConsentCase& c, std::ostream* os) { *os << c.name; }

// Checks the request of every load, whichever format it is for, against the stored consent.
class ConsentOfEveryRequest : public AdsManagerTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentOfEveryRequest, FollowsTheStoredChoice) {
  const ConsentCase& c = GetParam();
  // Stored before the manager exists, because its creation already sends requests that must follow
  // the choice.
  if (c.gdpr) prefs().setString("Gdpr", *c.gdpr);
  AdsManager* manager = makeManager();
  // With no stored choice the manager writes the default itself, so the key exists after creation.
  if (!c.gdpr) {
    EXPECT_EQ(prefs().getString("Gdpr"), "ShowRelevant");
  }
  manager->ShowBanner(0);
  manager->ShowInterstitial();
  manager->ShowRewardedVideoAdOnMain();
  // Long enough for all three interstitial tests, each of which sends another request.
  advance(3.1);

  ads::AdRequest personalised;
  personalised.birthday = ads::Date{1985, 1, 1};
  personalised.tagForChildDirectedTreatment = false;
  personalised.extras = {{"max_ad_content_rating", "MA"}};
  // Without consent the request carries the npa extra alone: no birthday, no child-directed tag
  // and no content rating.
  ads::AdRequest anonymous;
  anonymous.extras = {{"npa", "1"}};

  // Counted so that the loop cannot pass by finding no loads. Showing a banner adds none: 3 + 4 +
  // 3 = 10.
  int checked = 0;
  for (const auto& call : sp().calls()) {
    if (call.op != Op::Load) continue;
    ASSERT_TRUE(call.request);
    EXPECT_EQ(*call.request, c.personalised ? personalised : anonymous) << ads::formatName(call.format);
    ++checked;
  }
  // 3 banners, 1 + 3 interstitials, 1 + 2 rewarded videos.
  EXPECT_EQ(checked, 10);
}

// Only the exact text ShowRelevant gives personalised requests. An empty string is a stored value
// and so differs from a missing key, which takes the default.
INSTANTIATE_TEST_SUITE_P(AdsManager, ConsentOfEveryRequest,
                         ::testing::Values(ConsentCase{"Missing", std::nullopt, true},
                                           ConsentCase{"ShowRelevant", "ShowRelevant", true},
                                           ConsentCase{"ShowIrrelevant", "ShowIrrelevant", false},
                                           ConsentCase{"OtherCase", "showrelevant", false},
                                           ConsentCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pays a reward once in the menu and once in the driving scene. Only the first adds coins, but
// both request a new video.
TEST_F(AdsManagerTest, TheRewardIsPaidOnlyInTheMenuAndEveryRewardRequestsANewVideo) {
  GameManager* game = makeGame();
  makeManager();
  w().loadSceneNow("MainMenu");
  FakeMenu* menu = makeMenu();
  const int coins = game->Currency;
  const int videoLoads = loads(Format::RewardedVideo);

  // The amount of 7 is not what gets paid: the manager adds its own fixed 100 coins.
  ads::RewardedVideoAd::instance().raiseRewarded({"coins", 7});
  frames(1);
  EXPECT_EQ(game->Currency, coins + 100);
  // The key is spelled this way in the store, so correcting it here would read a different entry.
  EXPECT_EQ(prefs().getInt("Curreny"), coins + 100);
  EXPECT_EQ(prefs().pendingCount(), 0u) << "the coins are saved";
  EXPECT_TRUE(game->IsCurrencyUpdated);
  EXPECT_EQ(menu->shown, std::vector<GameObject*>{menu->earned});
  EXPECT_EQ(loads(Format::RewardedVideo), videoLoads + 1);

  w().loadSceneNow("GamePlay");
  ads::RewardedVideoAd::instance().raiseRewarded({"coins", 7});
  frames(1);
  EXPECT_EQ(game->Currency, coins + 100);
  // The count is still against the first baseline: one load for the menu reward and one for this.
  EXPECT_EQ(loads(Format::RewardedVideo), videoLoads + 2);
}

TEST_F(AdsManagerTest, ARewardRaisedOnTheProviderThreadIsHandledOnTheMainThread) {
  GameManager* game = makeGame();
  makeManager();
  w().loadSceneNow("MainMenu");
  const int coins = game->Currency;
  std::thread::id handledOn;
  // A second subscriber notes the thread on which the event is delivered. The handle must stay
  // alive until then.
  auto probe = ads::RewardedVideoAd::instance().onAdRewarded.subscribe(
      [&](auto&, auto&) { handledOn = std::this_thread::get_id(); });

  auto& video = ads::RewardedVideoAd::instance();
  std::thread raiser([&video] { video.raiseRewarded({"coins", 100}); });
  // The join makes sure that the event has been raised, so the unchanged coins below show that it
  // is waiting and not merely late.
  raiser.join();
  EXPECT_EQ(game->Currency, coins) << "nothing is paid off the main thread";
  frames(1);
  EXPECT_EQ(game->Currency, coins + 100);
  EXPECT_EQ(handledOn, std::this_thread::get_id());
}

// The first try finds no video and requests one, and the retry fails too and requests another,
// hence two loads. No frame is run, so the notice must come within the call itself.
TEST_F(AdsManagerTest, WatchButtonWithNoVideoShowsTheNotificationAtOnceAndLoadsTwice) {
  makeManager();
  w().loadSceneNow("MainMenu");
  FakeMenu* menu = makeMenu();
  const int videoLoads = loads(Format::RewardedVideo);
  AdsManager::Instance()->ShowRewardedVideoAdOnMain();
  EXPECT_EQ(menu->shown, std::vector<GameObject*>{menu->noAd});
  EXPECT_EQ(loads(Format::RewardedVideo), videoLoads + 2);
  EXPECT_EQ(shows(Format::RewardedVideo), 0);
}

TEST_F(AdsManagerTest, AVideoReadyAtTheRetryIsShownAndAnotherIsLoaded) {
  AdsManager* manager = makeManager();
  // Applies to the next load, the one made when the first try fails, so the retry finds a video.
  sp().queueReady(Format::RewardedVideo, true);
  manager->ShowRewardedVideoAdOnMain();
  EXPECT_EQ(shows(Format::RewardedVideo), 1);
  // One at creation, one before the retry and one to replace the video just shown.
  EXPECT_EQ(loads(Format::RewardedVideo), 3);
}

// Unlike the menu's button, this one starts the interstitial sequence when the retry fails too, so
// it also holds the flow and raises the panel.
TEST_F(AdsManagerTest, WithNoVideoTheOtherButtonFallsBackToTheInterstitial) {
  AdsManager* manager = makeManager();
  manager->ShowRewardedVideoAd();
  EXPECT_FALSE(manager->MoveOnAfterAd());
  EXPECT_TRUE(manager->AdMayAppearPanel->activeSelf());
  // One load at creation and two from the failed tries.
  EXPECT_EQ(loads(Format::RewardedVideo), 3);
  advance(3.05);
  EXPECT_TRUE(manager->MoveOnAfterAd());

  // Fills the latest of those three requests. The next press then shows it at the first try and
  // adds a single replacement load, which makes four.
  sp().fillLatest(Format::RewardedVideo);
  manager->ShowRewardedVideoAd();
  EXPECT_EQ(shows(Format::RewardedVideo), 1);
  EXPECT_EQ(loads(Format::RewardedVideo), 4);
}

TEST_F(AdsManagerTest, WithoutAMenuTheNotificationIsSkipped) {
  GameManager* game = makeGame();
  AdsManager* manager = makeManager();
  w().loadSceneNow("MainMenu");
  const int coins = game->Currency;
  manager->ShowRewardedVideoAdOnMain();
  // An empty reward still pays the fixed 100 coins, and the missing menu must not stop the
  // payment.
  ads::RewardedVideoAd::instance().raiseRewarded({});
  frames(1);
  EXPECT_EQ(game->Currency, coins + 100);
}

TEST_F(AdsManagerTest, BannerIndicesOutsideTheSlotsDoNothing) {
  AdsManager* manager = makeManager();
  sp().clearCalls();
  // The slots run from 0 to 2, so 3 is the first index past the end and -1 lies just before the
  // start.
  manager->ShowBanner(3);
  manager->HideBanner(-1);
  manager->DestroyBanner(3);
  manager->ShowBanner(-1);
  EXPECT_TRUE(sp().calls().empty());

  // The double banner is slots 0 and 1 and the single one is slot 2, so the two calls touch
  // separate slots.
  manager->ShowDoubleBanner();
  manager->HideSingleBanner();
  std::vector<std::pair<Op, std::string>> seen;
  for (auto& c : sp().calls()) seen.emplace_back(c.op, c.adUnitId);
  EXPECT_EQ(seen, (std::vector<std::pair<Op, std::string>>{
                      {Op::Show, "banner-0"}, {Op::Show, "banner-1"}, {Op::Hide, "banner-2"}}));
}

// Destroying ends the banner but keeps its view in the slot, so later show and hide calls find a
// destroyed view and send nothing to the provider.
TEST_F(AdsManagerTest, ADestroyedBannerStaysInItsSlotAndIsNotMadeAgain) {
  AdsManager* manager = makeManager();
  manager->DestroyAllBanners();
  EXPECT_EQ(sp().count(Format::Banner, Op::Destroy), 3);
  sp().clearCalls();
  manager->ShowDoubleBanner();
  manager->ShowSingleBanner();
  manager->HideBanner(1);
  EXPECT_TRUE(sp().calls().empty());
  EXPECT_TRUE((*manager->BannerHandler)[0].View()->isDestroyed());
}

}  // namespace
}  // namespace hf::test

namespace hf::test {
namespace {

class BootAdsManagerTest : public ScriptedAdsTest {};

TEST_F(BootAdsManagerTest, TheBootObjectHasThreeSlotsTheSettingsIdsAndAPanelThatLivesWithIt) {
  Settings::set("ads.banner_single_id", "single-from-settings");
  addAdsManager(w());
  // Changed back at once so that later tests do not see the value. Slot 2 still holds the earlier
  // one below, so the id is read while the manager is being set up.
  Settings::set("ads.banner_single_id", "haulfield-banner-single");
  AdsManager* manager = AdsManager::Instance();
  ASSERT_TRUE(manager->BannerHandler);
  ASSERT_EQ(manager->BannerHandler->size(), 3u);
  EXPECT_EQ((*manager->BannerHandler)[2].Id, "single-from-settings");
  EXPECT_EQ(manager->InterstitialAdId, "haulfield-interstitial");
  EXPECT_FALSE(Log::contains("No Banner"));

  SceneRegistry::add("GamePlay", [](World&) {});
  // The panel is used after a scene load to show that it lives on with the manager.
  w().loadSceneNow("GamePlay");
  ASSERT_TRUE(manager->AdMayAppearPanel);
  manager->ShowInterstitial();
  frames(1);
  EXPECT_TRUE(Ui::of(w()).shown(*w().find("AdsManager/AdMayAppearPanel/Shade/Text")));
  // No advert is ever ready here, so the sequence gives up at 3 seconds and takes its text off the
  // screen.
  advance(3.05);
  EXPECT_FALSE(Ui::of(w()).shown(*w().find("AdsManager/AdMayAppearPanel/Shade/Text")));
}

}  // namespace
}  // namespace hf::test
