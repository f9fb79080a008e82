/*
 * Builds the menu's icon and pop-up adverts on a canvas and checks what a player sees and can tap,
 * from feed to opened link. Data flows from the local server through the promotion manager, which
 * outlives scene loads, into the two views; taps go through the input system to the buttons and
 * end in the recording opener. Tests serve their feeds before calling buildMenu(), then wait with
 * until() for a view or the log to change. Closing or clicking the pop-up also makes the manager
 * fetch the next picture, which the server's hit counts reveal.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "promo/CPIconAd.h"
#include "promo/CPPopUpAd.h"
#include "promo/PromoTest.h"

#include <map>

namespace hf::test {
namespace {

// The icon and the pop-up on a menu canvas, wired as the menu scene wires them.
class ViewsTest : public PromoTest {
 protected:
  GameObject* widget(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* o = w().createObject(name, parent);
    // Turns the centre into the lower corner: a centre of {100, 100} with a size of {120, 120}
    // gives {40, 40}.
    o->addComponent<RectTransform>()->place({0, 0}, centre - size * 0.5f, size);
    return o;
  }
  // With the defaults the pop-up opens by itself and can be closed at once. With waitForCountDown
  // it stays closed until OpenPopUpAd() and then counts down from countDown; notCloseable
  // overrides that waiting.
  void buildMenu(bool notCloseable = false, bool waitForCountDown = false, float countDown = 3) {
    w().build([&] {
      GameObject* canvas = w().createObject("Canvas");
      canvas->addComponent<Canvas>();
      GameObject* iconObject = widget("IconAd", canvas, {100, 100}, {120, 120});
      icon = iconObject->addComponent<CPIconAd>();
      iconButton = widget("AdBtn", iconObject, {60, 60}, {120, 120});
      iconButton->addComponent<Image>();
      iconButton->addComponent<Button>();
      icon->MyAdBtn = iconButton;

      GameObject* popUpObject = widget("PopUpAd", canvas, {960, 540}, {1920, 1080});
      popUp = popUpObject->addComponent<CPPopUpAd>();
      popUp->IsNotCloseAbleAd = notCloseable;
      popUp->IsWaitForCountDownToCloseAd = waitForCountDown;
      popUp->CountDownTime = countDown;
      GameObject* bg = widget("Bg", popUpObject, {960, 540}, {1920, 1080});
      popUp->BgImage = bg->addComponent<Image>();
      holder = widget("AdHolder", popUpObject, {960, 540}, {1600, 900});
      popUp->AdHolder = holder;
      GameObject* adImage = widget("AdImage", holder, {800, 450}, {1400, 800});
      popUp->AdImage = adImage->addComponent<Image>();
      adImage->addComponent<Button>()->onClick.addListener(popUp, &CPPopUpAd::OnAdClick);
      closeButton = widget("CloseBtn", holder, {1550, 850}, {80, 80});
      closeButton->addComponent<Image>();
      closeButton->addComponent<Button>()->onClick.addListener(popUp, &CPPopUpAd::OnAdClose);
      popUp->CloseBtn = closeButton;
      closeIcon = widget("CloseIcon", closeButton, {40, 40}, {60, 60});
      // The icon lies over the middle of the button, exactly where tap() presses; as a raycast
      // target it would take the press in the button's place.
      closeIcon->addComponent<Image>()->raycastTarget = false;
      popUp->CloseIcon = closeIcon;
      countDownText = widget("CountDownText", closeButton, {40, 40}, {60, 60});
      countDownText->addComponent<Text>();
      popUp->CountDownText = countDownText;
    });
  }
  // A press and release at the middle of the widget, as a player's tap.
  void tap(GameObject& target) {
    auto rect = Ui::of(w()).screenRect(target);
    ASSERT_TRUE(rect.has_value()) << target.path();
    Input::of(w()).pointerDown(1, rect->center());
    // Press and release each get a frame of their own, so a tap moves the clock on by two frames,
    // about 0.033 s. The countdown tests have to allow for that.
    frames(1);
    Input::of(w()).pointerUp(1, rect->center());
    frames(1);
  }
  // Shown with its picture (before the first frame the button is still as the scene left it).
  bool iconShown() { return iconButton->activeSelf() && iconButton->getComponent<Image>()->sprite.picture; }
  std::string countDownShown() { return countDownText->getComponent<Text>()->text; }
  void serveOneAdvertEach() {
    serveIconFeed(feed({{"https://store.example/icon-app", server.url("/icon.png")}}));
    servePopUpFeed(feed({{"market://details?id=com.example.popup", server.url("/full.png")}}));
    servePicture("/icon.png", 24, 12);
    servePicture("/full.png", 64, 36);
  }

  // These point into the scene that buildMenu() made last. Loading a scene or calling TearDown()
  // leaves them stale until buildMenu() runs again.
  CPIconAd* icon = nullptr;
  GameObject* iconButton = nullptr;
  CPPopUpAd* popUp = nullptr;
  GameObject* holder = nullptr;
  GameObject* closeButton = nullptr;
  GameObject* closeIcon = nullptr;
  GameObject* countDownText = nullptr;
};

TEST_F(ViewsTest, IconShowsItsPictureAndOpensItsLinkOnce) {
  serveOneAdvertEach();
  // The pop-up waits for the menu, so that it does not cover the icon.
  buildMenu(false, true);
  frames(1);
  // The scene left the button active; the view hides it on the first frame, before any picture has
  // come.
  EXPECT_FALSE(iconButton->activeSelf());
  ASSERT_TRUE(until([&] { return iconShown(); }));
  const Sprite& sprite = iconButton->getComponent<Image>()->sprite;
  ASSERT_TRUE(sprite.picture);
  EXPECT_EQ(sprite.picture->width, 24);
  EXPECT_EQ(sprite.regionW(), 24);
  EXPECT_EQ(sprite.regionH(), 12);
  EXPECT_EQ(sprite.pivot, Vec2(0.5f, 0.5f));
  tap(*iconButton);
  EXPECT_EQ(opener->opened(), (std::vector<std::string>{"https://store.example/icon-app"}));
  EXPECT_FALSE(iconButton->activeSelf());
  // One tap uses the advert up: the view's whole object goes, not just its button.
  EXPECT_FALSE(icon->gameObject().activeSelf());
}

TEST_F(ViewsTest, AFeedLinkOfAnotherSchemeIsRefused) {
  serveIconFeed(feed({{"file:///etc/passwd", server.url("/icon.png")}}));
  servePicture("/icon.png", 8, 8);
  // No pop-up feed is served, so no pop-up can open over the icon and catch the tap.
  buildMenu();
  // The scheme does not keep the icon from showing; the link is refused only when the tap tries to
  // open it.
  ASSERT_TRUE(until([&] { return iconShown(); }));
  tap(*iconButton);
  EXPECT_TRUE(opener->opened().empty());
  EXPECT_TRUE(Log::contains("Refused to open link 'file:///etc/passwd'"));
  EXPECT_FALSE(icon->gameObject().activeSelf());
}

TEST_F(ViewsTest, EachVisitShowsOneOfTheIconAdvertsChosenUniformly) {
  std::vector<FeedAd> ads;
  for (int i = 0; i < 5; ++i) {
    ads.push_back({"https://store.example/app" + std::to_string(i), server.url("/icon" + std::to_string(i) + ".png")});
    servePicture("/icon" + std::to_string(i) + ".png", 8, 8);
  }
  serveIconFeed(feed(ads));
  std::map<std::string, int> shown;
  const int visits = 40;
  for (int visit = 0; visit < visits; ++visit) {
    w().loadSceneNow("Menu");  // a fresh scene each visit; the manager stays
    buildMenu();
    ASSERT_TRUE(until([&] { return iconShown(); }));
    // Drops the links of earlier visits, so that exactly one entry after the tap belongs to this
    // visit.
    opener->clear();
    tap(*iconButton);
    ASSERT_EQ(opener->opened().size(), 1u);
    ++shown[opener->opened()[0]];
  }
  // Forty visits share one download: each new view picks again from the feed the manager already
  // holds.
  EXPECT_EQ(server.hits(CPManager::kIconAdXmlPath), 1);
  ASSERT_EQ(shown.size(), 5u);
  // Forty visits over five adverts average eight each; asking for three leaves room for chance.
  for (auto& [link, count] : shown) EXPECT_GE(count, 3) << link;
}

TEST_F(ViewsTest, IconStaysHiddenWhenItsAdvertCannotBeShown) {
  const struct {
    const char* what;
    std::string feed;
    const char* line;
  } cases[] = {
      {"no ad element", "<ads><item/></ads>", "Cross Promotion Icon Ad Xml File Found But No Ad Node Found"},
      {"picture not found", feed({{"https://store.example/a", server.url("/gone.png")}}), "HTTP/1.1 404 Not Found"},
      {"picture damaged", feed({{"https://store.example/a", server.url("/bad.png")}}), "Texture Not Found"},
      {"image link as attribute", "<r><ad adimagelink=\"/x.png\"><adstorelink>s</adstorelink></ad></r>",
       "Cross Promotion Icon Ad Without Store Link Or Image Link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // Starts like a JPEG and then breaks off, so the request succeeds but no picture can be made
    // from it.
    server.serve("/bad.png", "\xff\xd8\xff and nothing more", "image/jpeg");
    serveIconFeed(c.feed);
    buildMenu();
    ASSERT_TRUE(until([&] { return Log::contains(c.line); }));
    frames(10);
    EXPECT_FALSE(iconButton->activeSelf());
    EXPECT_TRUE(opener->opened().empty());
  }
}

TEST_F(ViewsTest, DefaultPopUpOpensByItselfAndClosesAtOnce) {
  serveOneAdvertEach();
  buildMenu();
  frames(1);
  EXPECT_FALSE(holder->activeSelf());
  EXPECT_FALSE(popUp->BgImage->enabled());
  // activeSelf is the widget's own flag, so it is true here even though the inactive holder keeps
  // the button off the screen.
  EXPECT_TRUE(closeButton->activeSelf());
  ASSERT_TRUE(until([&] { return popUp->IsAdLoaded; }));
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_TRUE(popUp->BgImage->enabled());
  // Without a countdown the close icon is there from the start and the number is hidden.
  EXPECT_TRUE(closeIcon->activeSelf());
  EXPECT_FALSE(countDownText->activeSelf());
  EXPECT_EQ(popUp->AdImage->sprite.regionW(), 64);
  EXPECT_EQ(popUp->AdImage->sprite.regionH(), 36);

  tap(*closeButton);
  EXPECT_FALSE(popUp->gameObject().activeSelf());
  EXPECT_FALSE(holder->activeSelf());
  EXPECT_FALSE(popUp->BgImage->enabled());
  EXPECT_TRUE(opener->opened().empty());
  // The manager prepares the next advert: its picture comes again.
  EXPECT_TRUE(until([&] { return server.hits("/full.png") == 2; }));
  // Put away for the rest of the scene.
  popUp->OpenPopUpAd();
  // Asks what is on the screen, not what the holder's flag says: whatever OpenPopUpAd() does to
  // the holder, its parent object stays inactive.
  EXPECT_FALSE(Ui::of(w()).shown(*holder));
}

TEST_F(ViewsTest, CountdownPopUpWaitsForTheMenuAndCountsInRealTime) {
  serveOneAdvertEach();
  buildMenu(false, true);
  ASSERT_TRUE(until([&] { return popUp->IsAdLoaded; }));
  // Half a second in which a pop-up that ignored the waiting flag would open.
  frames(30);
  EXPECT_FALSE(holder->activeSelf());

  // The game is paused; the countdown runs on real time.
  w().time().timeScale = 0;
  popUp->OpenPopUpAd();
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_TRUE(popUp->BgImage->enabled());
  EXPECT_FALSE(closeIcon->activeSelf());
  EXPECT_TRUE(countDownText->activeSelf());
  EXPECT_EQ(countDownShown(), "3");
  // The tap reaches OnAdClose, which must do nothing while the countdown runs.
  tap(*closeButton);
  EXPECT_TRUE(popUp->gameObject().activeSelf()) << "closed before the countdown ended";
  advance(1);
  // The tap before took two frames, so this reads the text at about 1.03 s, just after the first
  // step. The later readings fall just after the second and third steps in the same way.
  EXPECT_EQ(countDownShown(), "2");
  tap(*closeButton);
  advance(1);
  EXPECT_EQ(countDownShown(), "1");
  EXPECT_FALSE(closeIcon->activeSelf());
  EXPECT_TRUE(popUp->gameObject().activeSelf());
  advance(1);
  EXPECT_TRUE(closeIcon->activeSelf());
  EXPECT_FALSE(countDownText->activeSelf());
  // The public field is itself the running counter, so its starting value is gone by now.
  EXPECT_LE(popUp->CountDownTime, 0);
  tap(*closeButton);
  EXPECT_FALSE(popUp->gameObject().activeSelf());
  EXPECT_TRUE(opener->opened().empty());
  EXPECT_TRUE(until([&] { return server.hits("/full.png") == 2; }));
}

TEST_F(ViewsTest, ClickingThePictureDuringTheCountdownOpensItsLink) {
  serveOneAdvertEach();
  buildMenu(false, true);
  ASSERT_TRUE(until([&] { return popUp->IsAdLoaded; }));
  popUp->OpenPopUpAd();
  advance(0.5);
  tap(*holder->findChild("AdImage"));
  // The countdown holds back only the close button. Half a second in, the picture already opens
  // its link and puts the pop-up away.
  EXPECT_EQ(opener->opened(), (std::vector<std::string>{"market://details?id=com.example.popup"}));
  EXPECT_FALSE(popUp->gameObject().activeSelf());
  EXPECT_FALSE(popUp->BgImage->enabled());
  // A click prepares the next advert just as closing does.
  EXPECT_TRUE(until([&] { return server.hits("/full.png") == 2; }));
}

TEST_F(ViewsTest, AnUncloseablePopUpOpensByItselfWithoutCloseControlOrBackground) {
  serveOneAdvertEach();
  // Both flags are set to show which one wins: the view clears the waiting flag, so the pop-up
  // does not wait for OpenPopUpAd().
  buildMenu(true, true);
  frames(1);
  EXPECT_FALSE(closeButton->activeSelf());
  EXPECT_FALSE(popUp->IsWaitForCountDownToCloseAd);
  ASSERT_TRUE(until([&] { return popUp->IsAdLoaded; }));
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_FALSE(popUp->BgImage->enabled());
  // With no close button, tapping the picture is the way to dismiss this pop-up.
  tap(*holder->findChild("AdImage"));
  EXPECT_EQ(opener->opened(), (std::vector<std::string>{"market://details?id=com.example.popup"}));
  EXPECT_FALSE(popUp->gameObject().activeSelf());
}

TEST_F(ViewsTest, CountdownStepsByOneWhateverItsStart) {
  const struct {
    // The number drops by one each second until it is zero or less. From 2.5 it goes 1.5, 0.5,
    // -0.5: three steps, so the pop-up can be closed after 3 s and not after 2.5 s. From 0 no
    // number appears at all.
    float start;
    std::vector<std::string> shown;
    double closableAfter;  // real seconds after opening
  } cases[] = {
      {0, {}, 0},
      {2.5f, {"2.5", "1.5", "0.5"}, 3},
      {1, {"1"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    TearDown();
    SetUp();
    serveOneAdvertEach();
    buildMenu(false, true, c.start);
    ASSERT_TRUE(until([&] { return popUp->IsAdLoaded; }));
    const double opened = w().time().realtimeSinceStartup;
    popUp->OpenPopUpAd();
    std::vector<std::string> seen;
    // The ten-second limit ends the loop if the close icon never appears; the comparisons below
    // then fail instead of the test hanging.
    while (!closeIcon->activeSelf() && w().time().realtimeSinceStartup - opened < 10) {
      // A text stays up for many frames, so it is stored only when it differs from the last one.
      // The check comes before the frame runs, which catches the starting number too.
      if (countDownText->activeSelf() && (seen.empty() || seen.back() != countDownShown()))
        seen.push_back(countDownShown());
      frames(1);
    }
    EXPECT_EQ(seen, c.shown);
    // Two frames of tolerance, because the loop notices the change only at whole frames.
    EXPECT_NEAR(w().time().realtimeSinceStartup - opened, c.closableAfter, 2.0 / 60);
    // Called directly, not through tap(), so no further frames pass between the icon appearing and
    // the close.
    popUp->OnAdClose();
    EXPECT_FALSE(popUp->gameObject().activeSelf());
  }
}

TEST_F(ViewsTest, FeedsThatAreNotWellFormedEndWithTheParsersErrorAndLeaveTheViewsHidden) {
  // Each document holds a complete advert whose pictures are served: only the reader stands between
  // it and the player.
  const auto ad = [&](const char* picture) {
    return "<ad><adstorelink>https://store.example/a</adstorelink><adimagelink>" + server.url(picture) +
           "</adimagelink></ad>";
  };
  const struct {
    const char* what;
    // Lambdas without captures convert to this pointer. The advert is passed in because its
    // picture link contains the address of the running server.
    std::string (*document)(const std::string& advert);
    const char* error;
  } cases[] = {
      {"two root elements", [](const std::string& a) { return "<ads>" + a + "</ads><ads>" + a + "</ads>"; },
       "junk after document element"},
      {"undefined entity",
       [](const std::string& a) { return "<ads>" + a + "<note>&nbsp;</note></ads>"; }, "undefined entity"},
      {"duplicate attribute",
       [](const std::string& a) { return "<ads kind=\"icon\" kind=\"popup\">" + a + "</ads>"; },
       "duplicate attribute"},
      {"text after the root", [](const std::string& a) { return "<ads>" + a + "</ads>\nmore words"; },
       "junk after document element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    serveIconFeed(c.document(ad("/icon.png")));
    servePopUpFeed(c.document(ad("/full.png")));
    servePicture("/icon.png", 24, 12);
    servePicture("/full.png", 64, 36);
    buildMenu();
    ASSERT_TRUE(until([&] { return Log::count("XML parse error") == 2; }));
    frames(30);
    EXPECT_EQ(Log::count("XML parse error"), 2) << "one line for each feed";
    EXPECT_EQ(Log::count(c.error), 2);
    for (const std::string& line : Log::captured()) {
      if (line.find("XML parse error") != std::string::npos) {
        EXPECT_NE(line.find(" at line "), std::string::npos) << line;
      }
    }
    EXPECT_FALSE(iconButton->activeSelf());
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_FALSE(popUp->IsAdLoaded);
    // In three of the four documents the advert is complete before the error is reached. No
    // picture request may come from it: a feed that fails to parse is dropped as a whole.
    EXPECT_EQ(server.hits("/icon.png") + server.hits("/full.png"), 0);
    EXPECT_TRUE(opener->opened().empty());
  }
}

TEST_F(ViewsTest, ViewsStayHiddenWhileTheServerNeverAnswers) {
  SilentServer silent;
  Settings::set("promo.host", silent.url());
  buildMenu();
  // Passes the manager's delay, so that the requests are already waiting on the server when the
  // frame count is taken.
  advance(1);
  const auto before = w().time().frameCount;
  EXPECT_FALSE(until([&] { return iconButton->activeSelf() || holder->activeSelf(); }, 0.5));
  EXPECT_GT(w().time().frameCount - before, 20);
  EXPECT_FALSE(popUp->IsAdLoaded);
}

TEST_F(ViewsTest, APopUpWhosePictureWentMissingStaysClosed) {
  serveOneAdvertEach();
  buildMenu();
  ASSERT_TRUE(until([&] { return popUp->IsAdLoaded; }));
  // The next pick's picture is damaged: the manager stays "ready" but holds no picture.
  server.serve("/full.png", "\x89PNG\r\n\x1a\n damaged", "image/png");
  tap(*closeButton);
  ASSERT_TRUE(until([] { return Log::contains("Texture Not Found"); }));
  EXPECT_TRUE(CPManager::Instance()->IsPopUpAdReady());
  EXPECT_FALSE(CPManager::Instance()->GetPopUpAdImage());

  w().loadSceneNow("Menu");
  buildMenu();
  // The manager came through the scene load still reporting ready. The new pop-up gets half a
  // second in which it must notice that the picture is absent and stay closed.
  frames(30);
  EXPECT_FALSE(popUp->IsAdLoaded);
  EXPECT_FALSE(holder->activeSelf());
}

}  // namespace
}  // namespace hf::test
