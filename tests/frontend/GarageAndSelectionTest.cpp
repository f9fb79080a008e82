// The garage (browsing, stats, buying) and the mode and level choice.
#include "engine/ui/Image.h"
#include "FrontendTest.h"
#include "promo/CPPopUpAd.h"

#include <fmt/format.h>

namespace hf::test {
namespace {

// Opens the menu scene over a prepared store and works its handlers, some called directly and some
// through scripted clicks. The results are then compared in three places: the game state, the
// store and the widgets on the canvas. Locks and coins must be in the store before openMenu(),
// because the start-up inside it reads them. Panels and messages move over time, so position and
// scale are checked after a wait.
class GarageTest : public FrontendTest {
 protected:
  // Index from 0, or -1 when no tractor is active. The loop goes on after a match so that a second
  // active tractor fails the test.
  int shownTractor() {
    int shown = -1;
    for (int i = 0; i < 3; ++i)
      if (at(fmt::format("vehicleRoot/Tractor{}", i + 1))->activeSelf()) {
        EXPECT_EQ(shown, -1) << "one tractor at a time";
        shown = i;
      }
    return shown;
  }
  float bar(const char* label, const char* name) {
    return get<Image>(fmt::format("Canvas/TruckSelectionPanel/Stats/{}Bar/{}", label, name))->fillAmount();
  }
  bool playShown() { return at("Canvas/TruckSelectionPanel/PlayButtonOnTruckSelection")->activeSelf(); }
  bool buyShown() { return at("Canvas/TruckSelectionPanel/BuyButtonOnTruckSelection")->activeSelf(); }
};

TEST_F(GarageTest, TheArrowsWrapAroundAndOnlyOwnedTractorsAreRemembered) {
  openMenu();
  EXPECT_EQ(shownTractor(), 0);
  EXPECT_TRUE(playShown());
  // The garage opens on index 0, so three presses to the right visit 1 and 2 and wrap to 0.
  const int order[] = {1, 2, 0};
  for (int want : order) {
    menu().OnTruckSelectionRightArrowButtonClicked();
    EXPECT_EQ(shownTractor(), want);
    // Ids count from 1, the indices here from 0.
    EXPECT_EQ(game().SelectedTractor->Id - 1, want);
  }
  // From index 0 the left arrow wraps to 2, a tractor still locked, so Buy takes the place of
  // Play.
  menu().OnTruckSelectionLeftArrowButtonClicked();
  EXPECT_EQ(shownTractor(), 2);
  EXPECT_FALSE(playShown());
  EXPECT_TRUE(buyShown());
  EXPECT_EQ(get<Text>("Canvas/TruckSelectionPanel/BuyButtonOnTruckSelection/Face/TruckPriceText")->text, "7000");
  // The catalog's stats of the third tractor.
  EXPECT_FLOAT_EQ(bar("Power", "PowerFillBar"), 0.6f);
  EXPECT_FLOAT_EQ(bar("Suspension", "SuspensionFillBar"), 0.5f);
  EXPECT_FLOAT_EQ(bar("Brakes", "BrakesFillBar"), 0.7f);
  EXPECT_FLOAT_EQ(bar("Torque", "TorqueFillBar"), 0.65f);
  // Browsing changes the tractor on show, but the store and SelectedTruckIndex keep the last owned
  // one.
  EXPECT_EQ(store().getInt("SelectedTruck", -1), 0) << "a locked tractor is not remembered";
  EXPECT_EQ(game().SelectedTruckIndex, 0);
}

TEST_F(GarageTest, ABalanceEqualToThePriceBuysTheTractorAndOneCoinLessDoesNot) {
  // The second tractor costs 3000, so the two balances sit on either side of the limit.
  for (int coins : {3000, 2999}) {
    SCOPED_TRACE(coins);
    // A new world and store for each balance, or the first purchase would leave the tractor
    // unlocked for the second.
    TearDown();
    SetUp();
    store().setInt("Curreny", coins);
    openMenu();
    script(R"(click **/OnPlayClick
wait 1
click **/OnTruckSelectionRightArrowButtonClicked
click **/BuyButtonOnTruckSelection
wait 0.3
)");
    const bool bought = coins == 3000;
    EXPECT_EQ(game().Currency, bought ? 0 : 2999);
    EXPECT_EQ(store().getInt("Curreny"), bought ? 0 : 2999);
    // The default of 1 means locked, so a refused purchase passes whether or not the key was ever
    // written.
    EXPECT_EQ(store().getInt("Tractor2IsLocked", 1), bought ? 0 : 1);
    EXPECT_EQ(game().TrucksDataList[1]->IsLocked, !bought);
    EXPECT_EQ(store().getInt("SelectedTruck", -1), bought ? 1 : 0);
    EXPECT_EQ(playShown(), bought);
    EXPECT_EQ(buyShown(), !bought);
    EXPECT_EQ(get<Text>("Canvas/TopBar/Coins/TotalCash")->text, bought ? "0" : "2999");
    // A message is shown by its scale: 1 when up, 0 when hidden. Exactly one of the two is up
    // after a press on Buy.
    EXPECT_EQ(menu().NewTruckUnlockMsg->transform().localScale.x, bought ? 1 : 0);
    EXPECT_EQ(menu().NoCashMsg->transform().localScale.x, bought ? 0 : 1);
    if (bought) {
      EXPECT_EQ(store().pendingCount(), 0u) << "the purchase is saved at once";
    }
  }
}

class SelectionTest : public FrontendTest {
 protected:
  bool pressable(const char* panel, int n) {
    return get<Button>(fmt::format("Canvas/{}/Levels/Level{}", panel, n))->interactable;
  }
  // Returns every glowing level from 1 to 15, so comparing with a list of one also proves that no
  // other glows.
  std::vector<int> glowing(const char* panel) {
    std::vector<int> on;
    for (int n = 1; n <= 15; ++n)
      if (at(fmt::format("Canvas/{}/Levels/Level{}/Glow", panel, n))->activeSelf()) on.push_back(n);
    return on;
  }
};

TEST_F(SelectionTest, DefaultsFollowTheUnlockedRunOfEveryMode) {
  // 0 means unlocked. Hill levels 1 to 4 are open, which makes 4 the default, while the off-road
  // run is open to its end and gives 15.
  for (int n = 1; n <= 4; ++n) store().setInt(fmt::format("Level{}IsLocked", n), 0);
  for (int n = 1; n <= 15; ++n) store().setInt(fmt::format("OffLevel{}IsLocked", n), 0);
  openMenu();
  // One click sets the defaults of all four modes, so the off-road, city and bumpy checks below
  // need no click of their own.
  menu().OnHillOrOffroadModeClick(1);
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(pressable("HillLevelsPanel", n), n <= 4) << n;
  EXPECT_EQ(glowing("HillLevelsPanel"), std::vector<int>{4});
  EXPECT_EQ(game().SelectedHillLevel->Name, "Level4");
  EXPECT_EQ(glowing("OffroadLevelsPanel"), std::vector<int>{15});
  EXPECT_EQ(game().SelectedOffroadLevel->Name, "OffLevel15");
  // A new game's modes: level 1 only.
  for (const char* panel : {"CityLevelsPanel", "BumpyLevelsPanel"}) {
    EXPECT_TRUE(pressable(panel, 1));
    EXPECT_FALSE(pressable(panel, 2));
    EXPECT_EQ(glowing(panel), std::vector<int>{1});
  }
  EXPECT_EQ(game().SelectedCityLevel->Name, "CityLevel1");
  EXPECT_EQ(game().SelectedBumpyLevel->Name, "BumpyLevel1");

  // A level picked by hand glows alone, until the next mode click puts the default back.
  script("wait 1\nclick **/HillLevelsPanel/**/Level2\n");
  EXPECT_EQ(glowing("HillLevelsPanel"), std::vector<int>{2});
  EXPECT_EQ(game().SelectedHillLevel->Name, "Level2");
  menu().OnHillOrOffroadModeClick(1);
  EXPECT_EQ(game().SelectedHillLevel->Name, "Level4");
}

TEST_F(SelectionTest, AModeClickSetsOneFlagAndAnyOtherNumberSlidesNothing) {
  openMenu();
  menu().OnHillOrOffroadModeClick(3);
  EXPECT_TRUE(game().IsCityMode);
  EXPECT_FALSE(game().IsHillMode || game().IsOffroadMode || game().IsBumpyMode);
  // Time for the slide: a panel rests at x 0 when it is in view, and the mode panel at -4000 once
  // it has left.
  advance(1);
  EXPECT_EQ(x("Canvas/CityLevelsPanel"), 0);
  // None of these names a mode, so the city choice made above has to survive each of them.
  for (int wrong : {0, 5, -1}) {
    SCOPED_TRACE(wrong);
    // A glow switched off by hand comes back: the buttons are still refreshed.
    at("Canvas/HillLevelsPanel/Levels/Level1/Glow")->setActive(false);
    menu().OnHillOrOffroadModeClick(wrong);
    advance(1);
    EXPECT_TRUE(game().IsCityMode);
    EXPECT_FALSE(game().IsHillMode || game().IsOffroadMode || game().IsBumpyMode);
    EXPECT_EQ(x("Canvas/CityLevelsPanel"), 0);
    EXPECT_EQ(x("Canvas/ModeSelectionPanel"), -4000);
    // Shows that the refresh ran, which the unchanged flags and panels alone could not prove.
    EXPECT_TRUE(at("Canvas/HillLevelsPanel/Levels/Level1/Glow")->activeSelf());
  }
}

}  // namespace
}  // namespace hf::test
