// The promotion in the real menu: the icon on the main panel, and the full-screen pop-up opened by
// the first mode choice of a visit after its picture is in (feeds from a local HTTPS server).
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "promo/CPPopUpAd.h"
#include "promo/PromoTest.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"
#include "frontend/MainMenu.h"

namespace hf::test {
namespace {

class MenuPromotionTest : public PromoTest {
 protected:
  void SetUp() override {
    PromoTest::SetUp();
    scenes::registerScenes();
    serveIconFeed(feed({{"https://store.example/icon-app", server.url("/icon.png")}}));
    servePopUpFeed(feed({{"market://details?id=com.example.popup", server.url("/full.png")}}));
    servePicture("/icon.png", 32, 32);
    servePicture("/full.png", 64, 36);
  }
  void openMenu() {
    hf::prefs().setInt("OneTime", 1);
    w().loadSceneNow("Loading");
    frames(1);
    w().loadSceneNow("MainMenu");
    frames(1);
  }
  CPPopUpAd& popUp() { return *MainMenu::Instance()->cppopUpAd; }
  bool open() { return w().find("PromoCanvas/cppopUpAd/AdHolder")->activeInHierarchy(); }
};

TEST_F(MenuPromotionTest, TheFirstModeChoiceAfterThePictureIsInOpensItOncePerVisit) {
  openMenu();
  ASSERT_TRUE(until([&] { return popUp().IsAdLoaded; }));
  EXPECT_TRUE(w().find("Canvas/MainMenuPanel/CPIconAd/MyAdBtn")->activeSelf() ||
              until([&] { return w().find("Canvas/MainMenuPanel/CPIconAd/MyAdBtn")->activeSelf(); }));
  frames(30);
  EXPECT_FALSE(open()) << "it waits for the menu";
  MainMenu::Instance()->OnHillOrOffroadModeClick(1);
  EXPECT_TRUE(open());
  EXPECT_EQ(w().find("PromoCanvas/cppopUpAd/AdHolder/CloseBtn/CountDownText")->getComponent<Text>()->text, "3");
  // Closed after its countdown; the next mode choice of this visit leaves it closed.
  advance(3.1);
  popUp().OnAdClose();
  EXPECT_FALSE(open());
  MainMenu::Instance()->OnBackClick(5);
  MainMenu::Instance()->OnHillOrOffroadModeClick(2);
  EXPECT_FALSE(open());
}

TEST_F(MenuPromotionTest, APictureThatArrivesAfterTheFirstChoiceOpensOnTheNext) {
  openMenu();
  MainMenu::Instance()->OnHillOrOffroadModeClick(1);
  EXPECT_FALSE(popUp().IsAdLoaded) << "the feeds are fetched a second after the first frame";
  ASSERT_TRUE(until([&] { return popUp().IsAdLoaded; }));
  EXPECT_FALSE(open());
  MainMenu::Instance()->OnBackClick(5);
  MainMenu::Instance()->OnHillOrOffroadModeClick(3);
  EXPECT_TRUE(open());
  EXPECT_EQ(server.hits(CPManager::kPopUpAdXmlPath), 1) << "fetched once per run";
}

}  // namespace
}  // namespace hf::test
