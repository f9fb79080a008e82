/*
 * Runs web requests against local test servers and checks what they report once finished. A test
 * starts a request with get() or getPicture(), runs frames until isDone(), then reads the error
 * flags, status and body or picture. A network error means no usable response was obtained, while
 * an HTTP error means the server answered with a failing status. The last tests cover requests
 * that are still running when they are disposed of or when their world closes.
 */
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"
#include "net/HangingLookup.h"
#include "net/LocalServer.h"
#include "support/TestWorld.h"

#include <chrono>

namespace hf::test {
namespace {

// Each test starts from cleared settings, and trust in the test server's certificate is added
// after the clearing so that it is not wiped again. The HTTPS server is a member of the fixture
// and so outlives TearDown().
class WebRequestTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Settings::clear();
    trustTestServer();
  }
  void TearDown() override {
    WorldTest::TearDown();
    Settings::clear();
  }
  // Waits for the request the way a routine does: one test per frame.
  void finish(WebRequest& request) { ASSERT_TRUE(runFramesUntil(w(), [&] { return request.isDone(); })); }
  LocalServer server;
};

TEST_F(WebRequestTest, TextOverHttpsArrivesWithItsBody) {
  server.serve("/feed.xml", "<ads><ad/></ads>");
  WebRequest request = WebRequest::get(w(), server.url("/feed.xml"));
  EXPECT_FALSE(request.isDone());
  finish(request);
  EXPECT_FALSE(request.isNetworkError());
  EXPECT_FALSE(request.isHttpError());
  EXPECT_EQ(request.responseCode(), 200);
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.text(), "<ads><ad/></ads>");
}

TEST_F(WebRequestTest, UntrustedCertificateIsANetworkError) {
  // Overrides the trust given in SetUp(). It has to happen before the request is made.
  Settings::set("net.ca_file", "");
  server.serve("/feed.xml", "<ads/>");
  WebRequest request = WebRequest::get(w(), server.url("/feed.xml"));
  finish(request);
  EXPECT_TRUE(request.isNetworkError());
  EXPECT_NE(request.error().find("certificate"), std::string::npos) << request.error();
  EXPECT_EQ(request.text(), "");
  // The TLS handshake fails before a path is sent, so the server never sees a request for the
  // page.
  EXPECT_EQ(server.hits("/feed.xml"), 0);
}

TEST_F(WebRequestTest, NotFoundIsAnHttpErrorWithItsStatusLine) {
  WebRequest request = WebRequest::get(w(), server.url("/missing.xml"));
  finish(request);
  EXPECT_FALSE(request.isNetworkError());
  EXPECT_TRUE(request.isHttpError());
  EXPECT_EQ(request.responseCode(), 404);
  // For an HTTP error, error() holds the server's status line; for a network error it describes
  // the failure instead.
  EXPECT_EQ(request.error(), "HTTP/1.1 404 Not Found");
}

TEST_F(WebRequestTest, RedirectsAreFollowedUpToFive) {
  server.serve("/end", "arrived");
  // Builds a chain in which /r1 leads to /end and every later one to the one before it, so /rN
  // needs N redirects to arrive: /r5 takes exactly five and /r6 one too many.
  for (int i = 1; i <= 6; ++i) server.redirect("/r" + std::to_string(i), i == 1 ? "/end" : "/r" + std::to_string(i - 1));
  WebRequest five = WebRequest::get(w(), server.url("/r5"));
  WebRequest six = WebRequest::get(w(), server.url("/r6"));
  finish(five);
  finish(six);
  EXPECT_FALSE(five.isNetworkError()) << five.error();
  EXPECT_EQ(five.text(), "arrived");
  EXPECT_TRUE(six.isNetworkError());
  EXPECT_NE(six.error().find("redirect"), std::string::npos) << six.error();
}

TEST_F(WebRequestTest, OnlyWebSchemesAreFetched) {
  // The last address is a good one behind a blank. It is refused rather than trimmed; had it been
  // fetched, the unserved page would have given an HTTP error and not a network error.
  const std::vector<std::string> urls = {"file:///etc/passwd", "ftp://127.0.0.1/feed.xml", "", " " + server.url("/feed.xml")};
  for (const std::string& url : urls) {
    WebRequest request = WebRequest::get(w(), url);
    // A refused address still yields a request that finishes, so callers can wait for it like any
    // other.
    finish(request);
    EXPECT_TRUE(request.isNetworkError()) << url;
    EXPECT_FALSE(request.error().empty()) << url;
    EXPECT_EQ(request.text(), "") << url;
  }
}

TEST_F(WebRequestTest, BodiesOverTheBoundEndWithAnErrorText) {
  // Tries the bound from both sides: a body of exactly the limit passes and one byte more fails.
  // The chunked body announces no total length, so its size can only be noticed while it arrives.
  const std::size_t limit = WebRequest::kTextLimit;
  server.serve("/full", std::string(limit, 'x'), "text/plain");
  server.serve("/over", std::string(limit + 1, 'x'), "text/plain");
  server.serveChunked("/over-chunked", limit + 1);
  WebRequest full = WebRequest::get(w(), server.url("/full"));
  WebRequest over = WebRequest::get(w(), server.url("/over"));
  WebRequest chunked = WebRequest::get(w(), server.url("/over-chunked"));
  finish(full);
  finish(over);
  finish(chunked);
  EXPECT_FALSE(full.isNetworkError()) << full.error();
  EXPECT_EQ(full.text().size(), limit);
  for (WebRequest* r : {&over, &chunked}) {
    EXPECT_TRUE(r->isNetworkError()) << r->url();
    // 8388608 is 8 x 1024 x 1024, so the text bound is 8 MiB.
    EXPECT_NE(r->error().find("larger than 8388608 bytes"), std::string::npos) << r->error();
    // A body cut off at the bound is dropped whole; no partial text is left to read.
    EXPECT_EQ(r->text(), "");
  }
}

TEST_F(WebRequestTest, PicturesAreDecodedOffTheMainThread) {
  server.serve("/a.png", makePng(3, 2), "image/png");
  server.serve("/a.jpg", makeJpeg(16, 8), "image/jpeg");
  server.serve("/a.txt", "not a picture", "text/plain");
  WebRequest png = WebRequest::getPicture(w(), server.url("/a.png"));
  WebRequest jpg = WebRequest::getPicture(w(), server.url("/a.jpg"));
  WebRequest txt = WebRequest::getPicture(w(), server.url("/a.txt"));
  WebRequest missing = WebRequest::getPicture(w(), server.url("/none.png"));
  for (WebRequest* r : {&png, &jpg, &txt, &missing}) finish(*r);

  ASSERT_TRUE(png.picture());
  EXPECT_EQ(png.picture()->width, 3);
  EXPECT_EQ(png.picture()->height, 2);
  // Pixel (2, 1) is the last of a 3 x 2 picture, so reaching it takes the right row length as well
  // as the right row order.
  const std::uint8_t* p = png.picture()->pixel(2, 1);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{2, 1, 128, 255}));
  ASSERT_TRUE(jpg.picture());
  // The JPEG is checked by size alone, since lossy compression gives no exact pixel values to
  // expect.
  EXPECT_EQ(jpg.picture()->width, 16);
  EXPECT_EQ(jpg.picture()->height, 8);
  // A body that is no picture is a finished request without a picture, not an error.
  EXPECT_FALSE(txt.isNetworkError() || txt.isHttpError());
  EXPECT_FALSE(txt.picture());
  EXPECT_TRUE(missing.isHttpError());
  EXPECT_FALSE(missing.picture());
}

TEST_F(WebRequestTest, PictureBodyBoundIsSixteenMebibytes) {
  // Pictures have a bound of their own, 16 x 1024 x 1024 = 16777216 bytes, twice that for text.
  // Sent chunked, the body is counted as it comes in.
  server.serveChunked("/huge.png", WebRequest::kPictureLimit + 1);
  WebRequest huge = WebRequest::getPicture(w(), server.url("/huge.png"));
  finish(huge);
  EXPECT_TRUE(huge.isNetworkError());
  EXPECT_NE(huge.error().find("larger than 16777216 bytes"), std::string::npos) << huge.error();
}

TEST_F(WebRequestTest, PlainHttpWorksToo) {
  // The fixture's server speaks HTTPS, so this test brings a second one for plain HTTP.
  LocalServer plain(LocalServer::Scheme::Http);
  plain.serve("/b.png", makePng(1, 1), "image/png");
  WebRequest request = WebRequest::getPicture(w(), plain.url("/b.png"));
  finish(request);
  ASSERT_TRUE(request.picture()) << request.error();
  EXPECT_EQ(request.picture()->width, 1);
}

TEST_F(WebRequestTest, AServerThatNeverAnswersNeverStallsAFrame) {
  SilentServer silent;
  WebRequest request = WebRequest::get(w(), silent.url("/cp/xmls/googleiconadcp.xml"));
  const auto start = std::chrono::steady_clock::now();
  // False is the wanted result here: the bound ran out with the request still open.
  EXPECT_FALSE(runFramesUntil(w(), [&] { return request.isDone(); }, 0.3));
  // A frame that blocked on the server would have left far fewer frames in that time.
  EXPECT_GT(w().time().frameCount, 20);
  EXPECT_EQ(HttpClient::of(w()).pending(), 1u);
  // Dropping the request aborts it, and the client lets go of it at once.
  request.dispose();
  EXPECT_TRUE(runFramesUntil(w(), [&] { return HttpClient::of(w()).pending() == 0; }, 2.0));
  // Without the abort the request would hang for ever; the bound leaves room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(WebRequestTest, ClosingTheWorldAbortsRunningRequests) {
  SilentServer silent;
  WebRequest request = WebRequest::get(w(), silent.url("/feed.xml"));
  // Gives the request a few frames to get under way, so that closing meets one that is running.
  frames(3);
  const auto start = std::chrono::steady_clock::now();
  world_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // The request object outlives its world and must still answer: it counts as finished, with a
  // network error, so code waiting on it does not wait for ever.
  EXPECT_TRUE(request.isDone());
  EXPECT_TRUE(request.isNetworkError());
}

// With no network the feed host's lookup can take the resolver's whole time-out; quitting meanwhile
// must not wait for it.
TEST_F(WebRequestTest, ClosingTheWorldDoesNotWaitForAHostLookup) {
  HangingLookups lookups;
  WebRequest request = WebRequest::get(w(), "https://promo.hang.invalid/cp/xmls/googleiconadcp.xml");
  // Without this wait the world might close before the lookup had begun, and the test would prove
  // nothing.
  ASSERT_TRUE(lookups.waitBegun(1));
  world_.reset();
  // The lookup is still hanging at this point, which shows that reset() returned without waiting
  // for it.
  EXPECT_EQ(lookups.ended(), 0) << "closing waited until the lookup gave up";
  EXPECT_TRUE(request.isDone());
  EXPECT_TRUE(request.isNetworkError());
}

}  // namespace
}  // namespace hf::test
