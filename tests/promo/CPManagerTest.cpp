/*
 * Runs the promotion manager against a local HTTPS server and checks what it fetches, picks, logs
 * and exposes. A typical test serves its feeds and pictures, gets the manager from Instance(),
 * advances past the one-second delay and polls with until(), because downloads take real time. The
 * captured log and the server's hit counts are the evidence. Where a test runs more frames after
 * the awaited state, it is to show that nothing further arrives.
 */
#include "promo/CPManager.h"
#include "engine/net/WebRequest.h"
#include "promo/PromoTest.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

namespace hf::test {
namespace {

using CPManagerTest = PromoTest;

TEST_F(CPManagerTest, FetchesBothFeedsOnceASecondAfterItsFirstFrame) {
  // The icon picture is not served on purpose: the icon side counts as loaded once its feed is
  // read, while the pop-up becomes ready only with its picture.
  serveIconFeed(feed({{"https://store.example/icon", server.url("/icon.png")}}));
  servePopUpFeed(feed({{"  market://details?id=com.example.tow  ", server.url("/full.png")}}));
  servePicture("/full.png", 64, 32);
  CPManager* manager = CPManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject().name(), "CPManager");
  EXPECT_EQ(CPManager::Instance(), manager);

  advance(0.9);
  // At 0.9 s the delay has not run out, so neither feed may have been requested.
  EXPECT_EQ(server.hits(CPManager::kIconAdXmlPath) + server.hits(CPManager::kPopUpAdXmlPath), 0);
  ASSERT_TRUE(until([&] { return manager->IsIconAdXmlLoaded() && manager->IsPopUpAdReady(); }));

  EXPECT_EQ(manager->GetIconAdXml()->elementsByName("ad").size(), 1u);
  ASSERT_TRUE(manager->GetPopUpAdImage());
  EXPECT_EQ(manager->GetPopUpAdImage()->width, 64);
  EXPECT_EQ(manager->GetPopUpAdImage()->height, 32);
  // The link is the element's text exactly, spaces and all.
  EXPECT_EQ(manager->GetPopUpAdStoreLink(), "  market://details?id=com.example.tow  ");
  // Once per run: no second fetch however long the game goes on, also across scene loads.
  w().loadSceneNow("Nowhere");
  // Three times the initial delay, so a fetch started again by the scene load would show in the
  // hit counts below.
  advance(3);
  EXPECT_EQ(CPManager::Instance(), manager);
  EXPECT_EQ(server.hits(CPManager::kIconAdXmlPath), 1);
  EXPECT_EQ(server.hits(CPManager::kPopUpAdXmlPath), 1);
}

TEST_F(CPManagerTest, ASecondCopyDestroysItsOwnObject) {
  CPManager* first = CPManager::Instance();
  GameObject* copy = w().createObject("AnotherManager");
  copy->addComponent<CPManager>();
  // The copy marks its object destroyed while it is being added; the object leaves the world's
  // lookup by the next frame.
  EXPECT_TRUE(copy->destroyed());
  EXPECT_EQ(CPManager::Instance(), first);
  frames(1);
  EXPECT_EQ(w().find("AnotherManager"), nullptr);
}

TEST_F(CPManagerTest, IconFeedNotFoundIsLoggedWhileThePopUpStillLoads) {
  // Nothing is served at the icon feed's path, so the server answers 404 there.
  servePopUpFeed(feed({{"https://store.example/a", server.url("/full.png")}}));
  servePicture("/full.png", 8, 8);
  CPManager* manager = CPManager::Instance();
  advance(1);
  // The two feeds finish in either order.
  ASSERT_TRUE(until([&] { return manager->IsPopUpAdReady() && Log::count("HTTP/1.1 404 Not Found") == 1; }));
  frames(10);
  EXPECT_EQ(Log::count("HTTP/1.1 404 Not Found"), 1);
  EXPECT_FALSE(manager->IsIconAdXmlLoaded());
}

TEST_F(CPManagerTest, BadFeedsLogOneLineEachAndStayUnloaded) {
  const struct {
    const char* what;
    std::string body;
    const char* line;
    int lines;  // the icon feed only reports a missing advert in its view
    // What IsIconAdXmlLoaded() must report: a well-formed document without adverts still counts as
    // loaded.
    bool loaded;
  } cases[] = {
      {"empty", "", "Xml Is Empty", 2, false},
      {"not XML", "{\"ads\": []}", "XML parse error", 2, false},
      {"unclosed", "<ads><ad><adstorelink>x</adstorelink>", "XML parse error", 2, false},
      {"no ad element", "<ads><advert/></ads>", "Cross Promotion Full Screen Ad Xml File Found But No Ad Node Found", 1,
       true},
      {"over 8 MiB", std::string(WebRequest::kTextLimit + 1, ' '), "larger than 8388608 bytes", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own world, manager and log, or the line counts would add up across
    // cases. The server is a fixture member and lives on, so both feeds are replaced below.
    TearDown();
    SetUp();
    serveIconFeed(c.body);
    servePopUpFeed(c.body);
    CPManager* manager = CPManager::Instance();
    advance(1);
    // Both conditions are awaited because the pop-up feed may log its line while the icon feed is
    // still on its way.
    ASSERT_TRUE(until([&] { return Log::count(c.line) == c.lines && manager->IsIconAdXmlLoaded() == c.loaded; }));
    frames(10);
    EXPECT_EQ(Log::count(c.line), c.lines);
    EXPECT_EQ(manager->IsIconAdXmlLoaded(), c.loaded);
    EXPECT_FALSE(manager->IsPopUpAdReady());
  }
}

TEST_F(CPManagerTest, AnAdvertWithoutItsChildElementsYieldsNothing) {
  // The store link as an attribute does not count: only child elements are read.
  servePopUpFeed("<r><ad adstorelink=\"https://store.example/a\"><adimagelink>" + server.url("/full.png") +
                 "</adimagelink></ad></r>");
  servePicture("/full.png", 8, 8);
  CPManager* manager = CPManager::Instance();
  advance(1);
  ASSERT_TRUE(until([&] { return Log::contains("Without Store Link Or Image Link"); }));
  // Gives a picture request started by mistake time to reach the server before the hits are read.
  frames(30);
  EXPECT_EQ(server.hits("/full.png"), 0);
  EXPECT_FALSE(manager->IsPopUpAdReady());
  EXPECT_EQ(manager->GetPopUpAdStoreLink(), "");
}

TEST_F(CPManagerTest, PictureFailuresLeaveThePopUpUnready) {
  const struct {
    const char* what;
    std::string path;
    const char* line;
  } cases[] = {
      {"not found", "/gone.png", "HTTP/1.1 404 Not Found"},
      {"not a picture", "/broken.png", "Texture Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // Begins with the PNG signature but holds no image, so the download succeeds and the decoding
    // fails.
    server.serve("/broken.png", "\x89PNG\r\n\x1a\n but no more", "image/png");
    // An empty but valid icon feed keeps a 404 line of its own out of the log; otherwise the first
    // case could stop waiting before the picture had failed.
    serveIconFeed(feed({}));
    servePopUpFeed(feed({{"https://store.example/a", server.url(c.path)}}));
    CPManager* manager = CPManager::Instance();
    advance(1);
    ASSERT_TRUE(until([&] { return Log::contains(c.line); }));
    EXPECT_FALSE(manager->IsPopUpAdReady());
    EXPECT_FALSE(manager->GetPopUpAdImage());
    // The link is stored when the advert is picked, before its picture arrives, so it is there
    // even though the pop-up is not ready.
    EXPECT_EQ(manager->GetPopUpAdStoreLink(), "https://store.example/a");
  }
}

TEST_F(CPManagerTest, EachPickIsUniformOverEveryAdvertAtAnyDepth) {
  // Pictures of a scheme that is never fetched: the picks are what counts here.
  servePopUpFeed(
      "<root><ad><adstorelink>one</adstorelink><adimagelink>ftp://127.0.0.1/1.png</adimagelink></ad>"
      "<group><ad><adstorelink>two</adstorelink><adimagelink>ftp://127.0.0.1/2.png</adimagelink></ad></group>"
      "<a><b><c><ad><adstorelink>three</adstorelink><adimagelink>ftp://127.0.0.1/3.png</adimagelink></ad></c></b></a></root>");
  CPManager* manager = CPManager::Instance();
  advance(1);
  // A link that is not empty shows that the feed has been read and the first pick made; only then
  // is there a list to pick from in the loop.
  ASSERT_TRUE(until([&] { return !manager->GetPopUpAdStoreLink().empty(); }));
  std::map<std::string, int> picks;
  const int n = 3000;
  for (int i = 0; i < n; ++i) {
    // The pick happens inside the call, so the new link can be read at once without running
    // frames.
    manager->LoadPopUpAd();
    ++picks[manager->GetPopUpAdStoreLink()];
  }
  ASSERT_EQ(picks.size(), 3u);
  for (auto& [link, count] : picks) {
    // Each advert is expected 1000 times out of 3000 with a standard deviation of about 26, so the
    // limits of 900 and 1110 lie roughly four deviations away.
    EXPECT_GT(count, n * 0.3) << link;
    EXPECT_LT(count, n * 0.37) << link;
  }
}

TEST_F(CPManagerTest, EveryNewPickDownloadsItsPictureAgain) {
  servePopUpFeed(feed({{"https://store.example/only", server.url("/full.png")}}));
  servePicture("/full.png", 4, 4);
  CPManager* manager = CPManager::Instance();
  advance(1);
  ASSERT_TRUE(until([&] { return manager->IsPopUpAdReady(); }));
  hf::PictureRef first = manager->GetPopUpAdImage();
  manager->LoadPopUpAd();
  // The server sends the same bytes both times, so a changed reference, not changed content, shows
  // that the second picture has replaced the first.
  ASSERT_TRUE(until([&] { return server.hits("/full.png") == 2 && manager->GetPopUpAdImage() != first; }));
  EXPECT_TRUE(manager->IsPopUpAdReady());
  EXPECT_EQ(manager->GetPopUpAdStoreLink(), "https://store.example/only");
}

TEST_F(CPManagerTest, WithoutNetworkEachFeedLogsOneLineAndTheGamePlaysOn) {
  // A port on this machine that nobody listens on.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port is left at zero, so the system assigns a free one; getsockname reads it back and
  // close gives it up, after which connections to it are refused.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  Settings::set("promo.host", "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  CPManager* manager = CPManager::Instance();
  advance(1);
  ASSERT_TRUE(until([] { return Log::count("Failed to connect") == 2; }));
  // Time enough for a retry to log a third line.
  advance(5);
  EXPECT_EQ(Log::count("Failed to connect"), 2);
  EXPECT_FALSE(manager->IsIconAdXmlLoaded());
  EXPECT_FALSE(manager->IsPopUpAdReady());
}

TEST_F(CPManagerTest, AServerThatNeverAnswersLeavesTheFeedUnloadedWhileFramesGoOn) {
  SilentServer silent;
  Settings::set("promo.host", silent.url());
  CPManager* manager = CPManager::Instance();
  advance(1);
  const auto before = w().time().frameCount;
  // Neither feed can arrive, so until() has to run into its half-second limit and return false.
  // The frame count then shows that the pending requests did not block the game loop.
  EXPECT_FALSE(until([&] { return manager->IsIconAdXmlLoaded() || manager->IsPopUpAdReady(); }, 0.5));
  EXPECT_GT(w().time().frameCount - before, 20);
  EXPECT_TRUE(Log::captured().empty());
}

}  // namespace
}  // namespace hf::test
