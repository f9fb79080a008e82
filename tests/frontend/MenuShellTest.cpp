// The menu's shell: settings from the store, their sliders and buttons, back, exit, the rewarded
// video, the return from a level's next-level button, and Play.
#include "audio/GameMixer.h"
#include "audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/ads/ScriptedProvider.h"
#include "engine/ads/Service.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "FrontendTest.h"
#include "level/PlayUI.h"

#include <optional>

namespace hf::test {
namespace {

// Drives the main menu through script commands and direct calls, then reads back sliders, texts,
// the mixer, panel places and the store. Stored settings take effect while the menu is being
// created, so a test fills the store first and opens the menu after that. A panel at x 0 is on
// view and one at 4000 or -4000 is parked to the side, while pop-ups and messages are hidden by a
// scale of 0. Waits are tuned to the menu's slides, timers and adverts, so a changed duration
// there needs changed numbers here.
class MenuShellTest : public FrontendTest {
 protected:
  // The button of the quality level in use is the one that cannot be pressed, so this also tells
  // which level the panel shows as chosen.
  bool interactable(const char* name) { return get<Button>(std::string("Canvas/SettingsPanel/Card/") + name)->interactable; }
  // The start value 99 is a level no test expects, so a read that wrote nothing would show up as a
  // mismatch.
  float sfxDb() {
    float db = 99;
    GameMixer::of(w()).mixer->getFloat("Sfx", db);
    return db;
  }
};

// A stored 7 is treated like an empty store, with level 1 and no button marked as chosen, but its
// key stays.
TEST_F(MenuShellTest, StoredSettingsAreAppliedAtCreation) {
  const struct {
    const char* what;
    std::optional<int> stored;
    int level;
    bool fast, good, beautiful;
  } cases[] = {
      {"empty store", std::nullopt, 1, true, true, true},
      {"fast", 0, 0, false, true, true},
      {"good", 1, 1, true, false, true},
      {"beautiful", 2, 2, true, true, false},
      {"out of range", 7, 1, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Run by hand, these give each row a world and a store of its own, free of the row before.
    TearDown();
    SetUp();
    if (c.stored) store().setInt("QualitySetting", *c.stored);
    // Saving here clears the pending writes, so the count checked for a stored 0 holds just what
    // the menu itself wrote.
    store().save();
    openMenu();
    EXPECT_EQ(screen(w()).qualityLevel, c.level);
    EXPECT_EQ(interactable("Fast"), c.fast);
    EXPECT_EQ(interactable("Good"), c.good);
    EXPECT_EQ(interactable("Beautiful"), c.beautiful);
    EXPECT_EQ(store().hasKey("QualitySetting"), c.stored.has_value()) << "an empty store gets no key";
    // An empty optional never equals 0, so the empty store's row does not come in here.
    if (c.stored == 0) {
      EXPECT_EQ(store().pendingCount(), 0u) << "a stored 0 is not written again";
    }
  }
  // The empty store's other settings.
  EXPECT_FLOAT_EQ(get<Slider>("Canvas/SettingsPanel/Card/CameraFarSlider")->value(), 300);
  // The menu still open is the last row's. Its store got a QualitySetting of 7 but no CameraFar or
  // Sfx, so 300 and 0 are the defaults.
  EXPECT_EQ(get<Text>("Canvas/SettingsPanel/Card/CameraFarText")->text, "300");
  EXPECT_FALSE(store().hasKey("CameraFar"));
  EXPECT_FLOAT_EQ(get<Slider>("Canvas/SettingsPanel/Card/SfxSlider")->value(), 0);
}

// A first start on a small machine without a graphics card is drawn at the lowest level; a choice
// the player has stored wins wherever it is, and the first start writes nothing.
TEST_F(MenuShellTest, AFirstStartOnASmallMachineWithoutAGraphicsCardIsDrawnAtTheLowestLevel) {
  // Level 0 needs both software drawing and a known, small number of cores: 2 and 4 give 0, 8
  // gives 1. A count of 0 means unknown and gives 1, so it must not be compared as if it were the
  // smallest machine.
  const struct {
    const char* what;
    bool software;
    int cores;
    std::optional<int> stored;
    int level;
  } cases[] = {
      {"software, 2 cores", true, 2, std::nullopt, 0},
      {"software, 4 cores", true, 4, std::nullopt, 0},
      {"software, 8 cores", true, 8, std::nullopt, 1},
      {"software, cores unknown", true, 0, std::nullopt, 1},
      {"graphics card, 2 cores", false, 2, std::nullopt, 1},
      {"software, 2 cores, good chosen", true, 2, 1, 1},
      {"software, 2 cores, beautiful chosen", true, 2, 2, 2},
      {"software, 2 cores, fast chosen", true, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // The machine has to be described before openMenu, since the level is picked while the menu is
    // created.
    screen(w()).softwareRenderer = c.software;
    screen(w()).cpuCores = c.cores;
    if (c.stored) store().setInt("QualitySetting", *c.stored);
    store().save();
    openMenu();
    EXPECT_EQ(screen(w()).qualityLevel, c.level);
    EXPECT_EQ(store().hasKey("QualitySetting"), c.stored.has_value()) << "a first start writes no choice";
  }
  // The player's own choice from the buttons is stored, and the next start keeps it.
  menu().QualitySetting(2);
  EXPECT_EQ(screen(w()).qualityLevel, 2);
  // The default of -1 is no quality level, so a missing key cannot pass for a stored choice.
  EXPECT_EQ(store().getInt("QualitySetting", -1), 2);
}

TEST_F(MenuShellTest, StoredVolumeAndViewDistanceMoveTheSlidersAndTheMixer) {
  store().setInt("Sfx", -30);
  store().setInt("CameraFar", 450);
  openMenu();
  EXPECT_FLOAT_EQ(get<Slider>("Canvas/SettingsPanel/Card/SfxSlider")->value(), -30);
  // The slider's value is the mixer's decibel level as it stands, with no conversion between them.
  EXPECT_FLOAT_EQ(sfxDb(), -30);
  EXPECT_EQ(get<Text>("Canvas/SettingsPanel/Card/CameraFarText")->text, "450");
  // A short distance picked on a level's own slider is shown as it is, and kept.
  TearDown();
  SetUp();
  store().setInt("CameraFar", 60);
  openMenu();
  EXPECT_EQ(get<Text>("Canvas/SettingsPanel/Card/CameraFarText")->text, "60");
  EXPECT_EQ(store().getInt("CameraFar"), 60);
}

TEST_F(MenuShellTest, TheSettingsPopUpRoundsAsThePlayerWouldExpect) {
  openMenu();
  script(R"(click **/OnSettingsClick
wait 0.5
slider **/SfxSlider -12.5
expect-pref Sfx -12
slider **/SfxSlider -13.5
expect-pref Sfx -14
slider **/CameraFarSlider 412.6
expect-pref CameraFar 413
expect-text **/CameraFarText 413
click **/SettingsPanel/**/Fast
expect-pref QualitySetting 0
)");
  // The menu's slider moves in whole metres; one that moved freely would store the distance rounded
  // down and show it as it stands.
  auto* far = get<Slider>("Canvas/SettingsPanel/Card/CameraFarSlider");
  // With whole numbers on, 412.6 snaps to 413 before the menu sees it. Off, 299.9 reaches the menu
  // unrounded, so the store's 299 and the text's 299.9 part ways.
  far->setWholeNumbers(false);
  far->setValue(299.9f);
  EXPECT_EQ(store().getInt("CameraFar"), 299);
  EXPECT_EQ(get<Text>("Canvas/SettingsPanel/Card/CameraFarText")->text, "299.9");
  EXPECT_FLOAT_EQ(sfxDb(), -13.5f);
  EXPECT_EQ(screen(w()).qualityLevel, 0);
  EXPECT_FALSE(interactable("Fast"));
  EXPECT_TRUE(interactable("Good"));
  EXPECT_TRUE(interactable("Beautiful"));
  EXPECT_GT(store().pendingCount(), 0u) << "settings are not saved explicitly";
  script("click **/SettingsPanel/**/OnBackClick\n");
  EXPECT_EQ(at("Canvas/SettingsPanel")->transform().localScale.x, 0);
}

TEST_F(MenuShellTest, BackWithoutAModeOnlyClicksAndExitQuits) {
  openMenu();
  const float main = x("Canvas/MainMenuPanel");
  menu().OnBackClick(5);
  menu().OnBackClick(3);
  // A second is long enough for a slide to show, if one of the two calls had started it.
  advance(1);
  EXPECT_EQ(x("Canvas/MainMenuPanel"), main);
  EXPECT_EQ(x("Canvas/ModeSelectionPanel"), 4000);
  EXPECT_FALSE(w().quitRequested());
  script("click **/MainMenuPanel/OnExitClick\n");
  EXPECT_TRUE(w().quitRequested());
  EXPECT_TRUE(Log::contains("Exit"));
}

// The second message comes at 1.5 s and is full size by 1.8 s. At 2.1 s both are gone, although
// the second has been up for just 0.6 s.
TEST_F(MenuShellTest, TwoNotificationsCloseTogetherAreHiddenByTheFirstTimer) {
  openMenu();
  menu().ShowNotificationWithScale(menu().NoCashMsg.get());
  advance(1.5);
  menu().ShowNotificationWithScale(menu().NewTruckUnlockMsg.get());
  advance(0.3);
  EXPECT_EQ(menu().NewTruckUnlockMsg->transform().localScale.x, 1);
  advance(0.3);
  EXPECT_EQ(menu().NoCashMsg->transform().localScale.x, 0);
  EXPECT_EQ(menu().NewTruckUnlockMsg->transform().localScale.x, 0);
  EXPECT_EQ(menu().NotificationsPanel->transform().localScale.x, 0);

  // One still growing when the first timer runs out stays hidden, and does not come back with the
  // next message.
  menu().ShowNotificationWithScale(menu().NoCashMsg.get());
  // At 1.9 s the first timer is about to run out, so it catches the second message in mid-growth.
  // Hiding has to stop that growth as well, or it would carry the scale back up to 1.
  advance(1.9);
  menu().ShowNotificationWithScale(menu().NewTruckUnlockMsg.get());
  advance(0.5);
  EXPECT_EQ(menu().NewTruckUnlockMsg->transform().localScale.x, 0);
  advance(2);
  menu().ShowNotificationWithScale(menu().NoAdAvailableMsg.get());
  advance(0.3);
  EXPECT_EQ(menu().NoAdAvailableMsg->transform().localScale.x, 1);
  EXPECT_EQ(menu().NewTruckUnlockMsg->transform().localScale.x, 0);
}

TEST_F(MenuShellTest, TheRewardedVideoPaysAHundredCoinsAndTheBalanceFollows) {
  store().setInt("Curreny", 250);
  openMenu();
  EXPECT_EQ(get<Text>("Canvas/TopBar/Coins/TotalCash")->text, "250");
  advance(1);  // the house video loads in half a second
  script("click **/MainMenuPanel/WatchAdButton\n");
  // The video plays for five seconds and pays when it ends.
  ASSERT_TRUE(until([&] { return game().Currency == 350; }, 8));
  frames(1);
  EXPECT_EQ(store().getInt("Curreny"), 350);
  // Unlike the settings, the payment is saved at once, so nothing is left pending.
  EXPECT_EQ(store().pendingCount(), 0u);
  EXPECT_EQ(get<Text>("Canvas/TopBar/Coins/TotalCash")->text, "350");
  advance(0.3);
  EXPECT_EQ(menu().EarnedCashMsg->transform().localScale.x, 1);
}

TEST_F(MenuShellTest, WithNoVideoTheWatchButtonSaysSo) {
  Settings::set("ads.fill_rate", "0");
  openMenu();
  script("click **/MainMenuPanel/WatchAdButton\nwait 0.3\n");
  EXPECT_EQ(menu().NoAdAvailableMsg->transform().localScale.x, 1);
  // 100 is the balance without a payment; a paid video would have made it 200.
  EXPECT_EQ(game().Currency, 100);
}

TEST_F(MenuShellTest, TheNextLevelButtonsReturnShowsAnAdvertAndLandsInTheGarage) {
  store().setInt("OneTime", 1);
  boot();
  // The flag is static and so survives the change of scene. It has to be set before MainMenu
  // loads, and the menu clears it once the return is done.
  PlayUI::IsNextLevelButtonClick = true;
  // Turned down to 0.1 first, so that the 0.6 checked below can only come from the menu's return.
  if (auto* music = SoundManager::instance()->backgroundLoop.get()) music->setVolume(0.1f);
  w().loadSceneNow("MainMenu");
  EXPECT_TRUE(at("RotatingCamera")->activeSelf());
  EXPECT_FALSE(at("AnimatedCamera")->activeSelf());
  EXPECT_TRUE(at("AdsManager/AdMayAppearPanel")->activeSelf()) << "the advert sequence starts at once";
  advance(1);
  EXPECT_EQ(x("Canvas/LoadingPanel"), 0);
  ASSERT_TRUE(until([&] { return !PlayUI::IsNextLevelButtonClick; }, 8));
  advance(1);
  EXPECT_EQ(x("Canvas/TruckSelectionPanel"), 0);
  EXPECT_EQ(x("Canvas/LoadingPanel"), -4000);
  EXPECT_EQ(x("Canvas/MainMenuPanel"), -4000);
  EXPECT_FLOAT_EQ(SoundManager::instance()->backgroundLoop->volume(), 0.6f);
  // Once: the next visit opens on the main panel.
  w().loadSceneNow("MainMenu");
  advance(4);
  EXPECT_EQ(x("Canvas/MainMenuPanel"), 0);
  EXPECT_TRUE(at("AnimatedCamera")->activeSelf());
}

TEST_F(MenuShellTest, PlaySlidesTheLoadingPanelInThenTheAdvertThenTheLevelLoads) {
  openMenu();
  script(R"(click **/OnPlayClick
wait 1
click **/PlayButtonOnTruckSelection
wait 1
click **/CityModeButton
wait 1
)");
  EXPECT_TRUE(game().IsCityMode);
  menu().OnLevelSelectionPlayButtonClick();
  // Two frames are enough for the slide to have left 4000 but not to have reached 0.
  frames(2);
  EXPECT_GT(x("Canvas/LoadingPanel"), 0);
  EXPECT_LT(x("Canvas/LoadingPanel"), 4000) << "it slides in at once";
  // The advert panel is still closed after 0.45 s and open 0.1 s later, which pins its delay to
  // about half a second after the press.
  advance(0.45);
  EXPECT_FALSE(at("AdsManager/AdMayAppearPanel")->activeSelf());
  advance(0.1);
  EXPECT_TRUE(at("AdsManager/AdMayAppearPanel")->activeSelf());
  ASSERT_TRUE(until([&] { return !at("AdsManager/AdMayAppearPanel")->activeSelf(); }, 4));
  // The level's wait of 2 s counts from the moment the advert panel closes, not from the press on
  // Play.
  const double released = w().time().realtimeSinceStartup;
  ASSERT_TRUE(until([&] { return w().activeSceneName() == "GamePlay"; }, 5));
  EXPECT_NEAR(w().time().realtimeSinceStartup - released, 2.0, 0.05);
}

TEST_F(MenuShellTest, PlayPressedTwiceWhileTheLevelIsOnItsWayAsksForOneAdvertAndLoadsOnce) {
  auto provider = std::make_unique<ads::ScriptedProvider>();
  // The reference is taken before the provider is moved into the service, which owns it from then
  // on; the pointer itself is empty after the move.
  ads::ScriptedProvider& ads = *provider;
  ads.setReady(ads::AdFormat::Interstitial, true);
  w().emplace<ads::Service>(w(), std::move(provider));
  int gamePlayLoads = 0;
  // The level is replaced by a counter, so a second load shows up as a 2 and no real level is
  // built.
  SceneRegistry::add("GamePlay", [&gamePlayLoads](World&) { ++gamePlayLoads; });
  openMenu();
  script(R"(click **/OnPlayClick
wait 1
click **/PlayButtonOnTruckSelection
wait 1
click **/HillModeButton
wait 1
click **/HillLevelsPanel/OnLevelSelectionPlayButtonClick
click **/HillLevelsPanel/OnLevelSelectionPlayButtonClick
)");
  ASSERT_TRUE(until([&] { return gamePlayLoads > 0; }, 8));
  // Time for a second load to arrive, if the second press had started one.
  advance(3);
  EXPECT_EQ(gamePlayLoads, 1);
  EXPECT_EQ(ads.count(ads::AdFormat::Interstitial, ads::ScriptedProvider::Op::Show), 1);
  // The scene registry is not part of this world, so the real GamePlay is put back in place of the
  // counter, which refers to a local variable of this test.
  scenes::registerScenes();
}

}  // namespace
}  // namespace hf::test
