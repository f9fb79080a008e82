// The whole menu by keys alone (the gamepad's D-pad, A and B send the same keys).
#include "ads/AdsManager.h"
#include "engine/core/Log.h"
#include "frontend/MenuFocus.h"
#include "FrontendTest.h"

namespace hf::test {
namespace {

class MenuKeysTest : public FrontendTest {
 protected:
  GameObject* focused() { return get<MenuFocus>("MenuFocus")->focused(); }
  std::string focusedName() { return focused() ? focused()->name() : "(none)"; }
  std::string focusedNameIn(const char* path) {
    GameObject* f = get<MenuFocus>(path)->focused();
    return f ? f->name() : "(none)";
  }
};

TEST_F(MenuKeysTest, FromTheMainPanelToTheLevelsPlayWithoutAPointer) {
  openMenu();
  EXPECT_FALSE(at("FocusCanvas/FocusFrame")->activeSelf()) << "no frame before a key";
  key("down");
  EXPECT_EQ(focusedName(), "OnPlayClick") << "the first key shows the focus and presses nothing";
  EXPECT_TRUE(at("FocusCanvas/FocusFrame")->activeSelf());
  EXPECT_EQ(x("Canvas/MainMenuPanel"), 0);
  key("return");
  advance(1);
  EXPECT_EQ(x("Canvas/TruckSelectionPanel"), 0);

  // The garage: browse to the right and back, then drive on.
  key("right");
  EXPECT_EQ(focusedName(), "PlayButtonOnTruckSelection");
  key("up");
  EXPECT_EQ(focusedName(), "OnTruckSelectionRightArrowButtonClicked");
  key("return");
  EXPECT_EQ(game().SelectedTractor->Name, "Tractor2");
  key("left");
  EXPECT_EQ(focusedName(), "OnTruckSelectionLeftArrowButtonClicked");
  key("return");
  EXPECT_EQ(game().SelectedTractor->Name, "Tractor1");
  key("right");
  key("down");
  EXPECT_EQ(focusedName(), "PlayButtonOnTruckSelection");
  key("return");
  advance(1);
  EXPECT_EQ(x("Canvas/ModeSelectionPanel"), 0);

  key("right");
  EXPECT_EQ(focusedName(), "HillModeButton");
  key("right");
  key("right");
  EXPECT_EQ(focusedName(), "CityModeButton");
  key("return");
  advance(1);
  EXPECT_TRUE(game().IsCityMode);
  EXPECT_EQ(x("Canvas/CityLevelsPanel"), 0);

  // Escape is the panel's back button; then forward again.
  key("escape");
  advance(1);
  EXPECT_EQ(x("Canvas/ModeSelectionPanel"), 0);
  key("down");
  key("return");
  advance(1);
  EXPECT_EQ(x("Canvas/HillLevelsPanel"), 0);
  key("down");
  EXPECT_EQ(focusedName(), "OnLevelSelectionPlayButtonClick");
  key("return");
  ASSERT_TRUE(until([&] { return w().activeSceneName() == "GamePlay"; }, 8));
  EXPECT_TRUE(game().IsHillMode);
  EXPECT_EQ(game().SelectedHillLevel->Name, "Level1");
}

TEST_F(MenuKeysTest, PopUpsTakeTheKeysAndSlidersMoveWithLeftAndRight) {
  openMenu();
  key("down");
  key("down");
  key("down");
  EXPECT_EQ(focusedName(), "OnSettingsClick");
  key("return");
  advance(0.5);
  key("down");
  EXPECT_EQ(focusedName(), "Good");
  key("down");
  EXPECT_EQ(focusedName(), "SfxSlider");
  key("left");
  key("left");
  EXPECT_EQ(store().getInt("Sfx", 0), -8);
  key("down");
  EXPECT_EQ(focusedName(), "CameraFarSlider");
  key("right");
  EXPECT_EQ(store().getInt("CameraFar", 0), 328) << "300 and 5 % of 50..600, to the nearest metre";
  key("escape");
  EXPECT_EQ(at("Canvas/SettingsPanel")->transform().localScale.x, 0);
  // The main panel has the keys again; a pointer hides the frame.
  key("up");
  EXPECT_TRUE(at("FocusCanvas/FocusFrame")->activeSelf());
  script("click **/OnGdprClick\nwait 0.5\n");
  EXPECT_FALSE(at("FocusCanvas/FocusFrame")->activeSelf());
  key("down");
  EXPECT_EQ(focusedName(), "ShowRelevant");
  key("right");
  key("return");
  EXPECT_EQ(store().getString("Gdpr"), "ShowIrrelevant");
  EXPECT_EQ(at("Canvas/GdprPanel")->transform().localScale.x, 0);
}

TEST_F(MenuKeysTest, EscapeOverAnAdvertClosesTheAdvertAndLeavesThePanel) {
  openMenu();
  script("click **/OnPlayClick\nwait 1\n");
  EXPECT_EQ(x("Canvas/TruckSelectionPanel"), 0);
  AdsManager::Instance()->ShowInterstitial();
  advance(1.2);  // the house advert is up, over the garage
  ASSERT_NE(w().find("HouseAds/Interstitial"), nullptr);
  key("escape");
  advance(1);
  EXPECT_EQ(x("Canvas/TruckSelectionPanel"), 0) << "the garage's back button was covered";
  EXPECT_EQ(w().find("HouseAds/Interstitial"), nullptr);
  key("escape");
  advance(1);
  EXPECT_EQ(x("Canvas/MainMenuPanel"), 0) << "with the advert gone, Escape goes back";
}

TEST_F(MenuKeysTest, TheConsentCanBeAnsweredWithTheKeys) {
  boot();
  key("down");
  EXPECT_EQ(focusedNameIn("Canvas/ConsentFocus"), "ShowRelevant");
  key("return");
  EXPECT_EQ(store().getString("Gdpr"), "ShowRelevant");
  EXPECT_TRUE(at("Canvas/BaseBar")->activeInHierarchy());
}

}  // namespace
}  // namespace hf::test
