// The whole menu by keys alone (the gamepad's D-pad, A and B send the same keys).
#include "ads/AdsManager.h"
#include "engine/core/Log.h"
#include "frontend/MenuFocus.h"
#include "FrontendTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "scenes/MenuKit.h"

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

// The focus frame around a large card and around a small button at the screen's corner: a ring of
// the same width on both, just around the widget, never off the screen.
TEST_F(MenuKeysTest, TheFocusFrameIsAThinRingAroundTheWidgetAndStaysOnTheScreen) {
  Ui& ui = Ui::of(w());
  ui.setScreenSize({854, 480});
  GameObject* canvas = w().createObject("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  GameObject* panel = scenes::kit::fill(w(), "Panel", canvas);
  // The corner button is focused first (it is the top one); down goes to the card.
  Button* corner = scenes::kit::button(w(), "Corner", panel, {1, 1}, {-60, -60}, {120, 120}, "X",
                                       scenes::kit::Style::Plain);
  Button* card = scenes::kit::button(w(), "Card", panel, {0.5f, 0.5f}, {0, -100}, {400, 620}, "Hill",
                                     scenes::kit::Style::Plain);
  auto* focus = w().createObject("Focus")->addComponent<MenuFocus>();
  focus->Layers.push_back({panel, nullptr, nullptr});
  focus->FocusFrame = scenes::kit::focusFrame(w());
  frames(1);

  const float pad = focus->framePad * canvas->getComponent<Canvas>()->scaleFactor();
  auto rectOf = [&](const std::string& path) { return *ui.screenRect(*at(path)); };
  struct Seen {
    Rect frame, widget;
    float ringLeft, ringTop, ringRight;
  };
  auto look = [&](Button* b) {
    EXPECT_EQ(focus->focused(), &b->gameObject());
    EXPECT_TRUE(at("FocusCanvas/FocusFrame")->activeSelf());
    return Seen{rectOf("FocusCanvas/FocusFrame"), *ui.screenRect(b->gameObject()),
                rectOf("FocusCanvas/FocusFrame/Left").w, rectOf("FocusCanvas/FocusFrame/Top").h,
                rectOf("FocusCanvas/FocusFrame/Right").w};
  };
  key("down");
  const Seen atCorner = look(corner);
  key("down");
  const Seen atCard = look(card);

  // Around the card on every side by the pad.
  EXPECT_NEAR(atCard.frame.x, atCard.widget.x - pad, 0.5f);
  EXPECT_NEAR(atCard.frame.y, atCard.widget.y - pad, 0.5f);
  EXPECT_NEAR(atCard.frame.w, atCard.widget.w + 2 * pad, 0.5f);
  EXPECT_NEAR(atCard.frame.h, atCard.widget.h + 2 * pad, 0.5f);
  // At the corner, cut at the screen's edges and still around the rest of the button.
  EXPECT_NEAR(atCorner.frame.x, atCorner.widget.x - pad, 0.5f);
  EXPECT_NEAR(atCorner.frame.x + atCorner.frame.w, 854, 0.5f);
  EXPECT_NEAR(atCorner.frame.y, 0, 0.5f);
  EXPECT_NEAR(atCorner.frame.y + atCorner.frame.h, atCorner.widget.y + atCorner.widget.h + pad, 0.5f);
  // The ring's sides are as wide on a card five times the button's height as on the button.
  for (const Seen& s : {atCorner, atCard}) {
    EXPECT_NEAR(s.ringLeft, atCorner.ringLeft, 0.01f);
    EXPECT_NEAR(s.ringTop, atCorner.ringLeft, 0.01f);
    EXPECT_NEAR(s.ringRight, atCorner.ringLeft, 0.01f);
  }
}

}  // namespace
}  // namespace hf::test
