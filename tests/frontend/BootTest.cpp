// The boot scene: first-run consent, the loading bar, the advert rule and the way back from a level.
#include "engine/ui/Image.h"
#include "engine/ui/Ui.h"
#include "frontend/LoadingGame.h"
#include "frontend/PrivacyAndGdprPanel.h"
#include "FrontendTest.h"

namespace hf::test {
namespace {

// Drives the boot scene in the headless test world and checks what reaches the store, which panels
// are active and when the scene changes. Tests that need an earlier answer write it to the store
// before boot(), which loads the scene and runs one frame. From there time passes only in frames,
// so waits and timings are read from the world's clock and not from a real one. Object paths tie
// the tests to the scene: at() fails a test when a path finds nothing.
class BootTest : public FrontendTest {
 protected:
  Image* fillBar() { return get<Image>("Canvas/BaseBar/Track/loadingFillBar"); }
  LoadingGame* boot_() { return get<LoadingGame>("LoadingGame"); }
  bool advertNotice() { return at("AdsManager/AdMayAppearPanel")->activeSelf(); }
};

TEST_F(BootTest, AnEmptyStoreAsksForConsentFirstAndShowsNoBarUntilAChoice) {
  boot();
  EXPECT_TRUE(at("Canvas/GdprPanel")->activeInHierarchy());
  EXPECT_TRUE(at("Canvas/GdprPanel/gdprinstructionsholder")->activeInHierarchy());
  // The default of -1 tells a stored 1 from a missing key. No click has happened yet, so the boot
  // itself wrote it.
  EXPECT_EQ(store().getInt("OneTime", -1), 1) << "written before any press";
  EXPECT_EQ(store().getString("Gdpr"), "ShowRelevant");
  EXPECT_EQ(store().getString("PrivacyLink"), "https://haulfield.example/privacy");
  // Much longer than the 6.6 s a bar needs to reach the menu, so loading that ran on behind the
  // panel would have changed the scene by now.
  advance(20);
  EXPECT_FALSE(at("Canvas/BaseBar")->activeInHierarchy());
  EXPECT_EQ(w().activeSceneName(), "Loading");
}

TEST_F(BootTest, TheFirstFrameIsAnOpaqueBackdropOfTheFarmUnderTheInterfaceThatThenFadesAway) {
  boot();
  Image* backdrop = get<Image>("Canvas/Backdrop");
  ASSERT_NE(backdrop, nullptr);
  // Drawn first, over the whole screen and wholly opaque: the window's first frame needs no 3D.
  Ui& ui = Ui::of(w());
  ui.setScreenSize({854, 480});
  const auto& items = ui.drawList();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().image, backdrop);
  const Rect r = items.front().rect;
  EXPECT_TRUE(r.x <= 0 && r.y <= 0 && r.x + r.w >= 854 && r.y + r.h >= 480) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  EXPECT_EQ(items.front().color.a, 1);
  EXPECT_FALSE(backdrop->raycastTarget) << "clicks go to the panels over it";
  const PictureRef& pic = backdrop->sprite.picture;
  // The pixels must be there before rgba and pixel() are read below.
  ASSERT_TRUE(pic && pic->ensurePixels());
  int translucent = 0;
  // Four bytes a pixel with alpha last, so the loop visits bytes 3, 7, 11 and so on.
  for (std::size_t i = 3; i < pic->rgba.size(); i += 4) translucent += pic->rgba[i] != 255;
  EXPECT_EQ(translucent, 0);
  // Sky at the top, grass at the bottom.
  const std::uint8_t* top = pic->pixel(0, 0);
  const std::uint8_t* bottom = pic->pixel(0, pic->height - 1);
  // Channels 1 and 2 are green and blue: blue wins in the top left pixel, green in the bottom left
  // one.
  EXPECT_GT(top[2], top[1]);
  EXPECT_GT(bottom[1], bottom[2]);

  // From the second frame on the farm shows through more and more, and the backdrop goes.
  frames(1);
  // Both bounds matter: below 1 the fade has begun, above 0.9 it has not jumped.
  EXPECT_LT(backdrop->color.a, 1);
  EXPECT_GT(backdrop->color.a, 0.9f);
  advance(0.5);
  EXPECT_FALSE(at("Canvas/Backdrop")->activeSelf());
  EXPECT_TRUE(at("Canvas/GdprPanel")->activeInHierarchy());
}

TEST_F(BootTest, TheChoiceIsStoredExactlyAndLoadingBegins) {
  const struct {
    const char* passed;
    const char* stored;
  } cases[] = {{"ShowRelevant", "ShowRelevant"}, {"showrelevant", "ShowIrrelevant"},
               {"ShowIrrelevant", "ShowIrrelevant"}, {"", "ShowIrrelevant"}};
  // The match is exact and minds the case: "showrelevant" is stored as ShowIrrelevant.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passed);
    // Each case needs a fresh world and store, because a OneTime of 1 left by the case before
    // would keep the consent panel closed.
    TearDown();
    SetUp();
    boot();
    boot_()->RelevantOrIrrelevantAds(c.passed);
    EXPECT_EQ(store().getString("Gdpr"), c.stored);
    EXPECT_FALSE(at("Canvas/GdprPanel")->activeInHierarchy());
    EXPECT_TRUE(at("Canvas/thankyou")->activeInHierarchy());
    EXPECT_TRUE(at("Canvas/BaseBar")->activeInHierarchy());
  }
}

TEST_F(BootTest, TheBarFillsInFiftyOneStepsAndTheFirstPassGoesToTheMenuWithoutAnAdvert) {
  boot();
  script("click Canvas/GdprPanel/gdprinstructionsholder/ShowIrrelevant\n");
  // Taken after the click, so the times below count from the choice and not from the boot.
  const double start = w().time().realtimeSinceStartup;
  // The script may already have run frames, so a bar that has begun to fill counts as the first
  // step.
  int steps = fillBar()->fillAmount() > 0 ? 1 : 0;
  float last = fillBar()->fillAmount();
  bool advert = false;
  double full = -1;
  while (w().activeSceneName() == "Loading" && w().time().realtimeSinceStartup - start < 20) {
    frames(1);
    // Leave before the lookups below: the bar and the notice belong to the boot scene, and at()
    // would fail the test in the menu.
    if (w().activeSceneName() != "Loading") break;
    // Kept once true, so a notice that shows for a single frame is still caught.
    advert = advert || advertNotice();
    if (fillBar()->fillAmount() != last) {
      ++steps;
      last = fillBar()->fillAmount();
      if (last >= 1) full = w().time().realtimeSinceStartup - start;
    }
  }
  EXPECT_EQ(steps, 51);
  EXPECT_FLOAT_EQ(last, 1.0f);
  // Full at 5.0 s and gone at 6.6 s leaves 1.6 s: the second and the half second named below, and
  // 0.1 s for the last tick.
  EXPECT_NEAR(full, 5.0, 0.05);
  EXPECT_FALSE(advert);
  EXPECT_FALSE(game().IsGameFirstLoop);
  EXPECT_EQ(w().activeSceneName(), "MainMenu");
  // The last tick, a second, half a second.
  EXPECT_NEAR(w().time().realtimeSinceStartup - start, 6.6, 0.05);
}

TEST_F(BootTest, TheHomeButtonsWayBackFillsTheBarAgainThenShowsAnAdvert) {
  store().setInt("OneTime", 1);
  boot();
  // The first pass has to end in the menu, since it is the one that shows no advert.
  ASSERT_TRUE(until([&] { return w().activeSceneName() == "MainMenu"; }, 10));
  // A level's home button loads the boot scene again.
  w().loadSceneNow("Loading");
  EXPECT_FALSE(at("Canvas/GdprPanel")->activeInHierarchy());
  EXPECT_TRUE(at("Canvas/BaseBar")->activeInHierarchy());
  EXPECT_FLOAT_EQ(fillBar()->fillAmount(), 0.02f) << "from its authored start";
  // 5.5 s falls after the bar is full at about 5.0 s and before the second that follows is over,
  // so the notice is due within the next second.
  advance(5.5);
  EXPECT_FALSE(advertNotice()) << "not before the bar is full and a second has passed";
  ASSERT_TRUE(until([&] { return advertNotice(); }, 1.0));
  ASSERT_TRUE(until([&] { return w().activeSceneName() == "MainMenu"; }, 5));
}

TEST_F(BootTest, ALaterRunGoesStraightToTheBar) {
  store().setInt("OneTime", 1);
  // Not the ShowRelevant that an empty store is given, so a boot that wrote its default again
  // would be noticed.
  store().setString("Gdpr", "ShowIrrelevant");
  boot();
  EXPECT_FALSE(at("Canvas/GdprPanel")->activeInHierarchy());
  EXPECT_TRUE(at("Canvas/BaseBar")->activeInHierarchy());
  EXPECT_EQ(store().getString("Gdpr"), "ShowIrrelevant");
}

TEST_F(BootTest, PrivacyLinksOpenTheSettingFromTheBootAndTheStoredAddressFromTheMenu) {
  // After SetUp, which clears the settings, and before the boot, which copies the link into the
  // store.
  Settings::set("boot.privacy_link", "https://first.example/privacy");
  boot();
  script("click Canvas/GdprPanel/gdprinstructionsholder/OpenPrivacyPolicy\n");
  EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://first.example/privacy"});
  // A later version of the game ships another address; the stored one stays.
  Settings::set("boot.privacy_link", "https://second.example/privacy");
  TearDown();
  SetUp();
  store().setString("PrivacyLink", "https://first.example/privacy");
  openMenu();
  get<PrivacyAndGdprPanel>("Canvas/GdprPanel")->OpenPrivacyPolicy();
  EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://first.example/privacy"});
}

}  // namespace
}  // namespace hf::test
