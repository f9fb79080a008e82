/*
 * Gives the promotion tests a world with a local HTTPS server as promo.host and an opener that
 * records links. SetUp clears the settings before it sets the host, and TearDown clears them
 * again, so a test may call the pair to start afresh in a loop; the server member survives that
 * and keeps what it was serving.
 */
#pragma once
// A world whose promotion host is a local HTTPS server, and whose links are recorded.
#include "engine/core/Settings.h"
#include "engine/platform/UrlOpener.h"
#include "net/LocalServer.h"
#include "promo/CPManager.h"
#include "support/TestWorld.h"

#include <string>
#include <utility>
#include <vector>

namespace hf::test {

struct FeedAd {
  std::string storeLink;
  std::string imageLink;
};

class PromoTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Settings::clear();
    trustTestServer();
    Settings::set("promo.host", server.url());
    opener = &RecordingUrlOpener::install(w());
  }
  void TearDown() override {
    WorldTest::TearDown();
    Settings::clear();
  }
  // A feed document listing the adverts as child elements.
  static std::string feed(const std::vector<FeedAd>& ads) {
    std::string xml = "<?xml version=\"1.0\"?>\n<cross_promotion>\n";
    // Links go in unescaped, so they must not contain characters such as an ampersand. An empty
    // list gives a well-formed feed without adverts.
    for (const auto& ad : ads)
      xml += "  <ad><adstorelink>" + ad.storeLink + "</adstorelink><adimagelink>" + ad.imageLink +
             "</adimagelink></ad>\n";
    return xml + "</cross_promotion>\n";
  }
  void serveIconFeed(std::string xml) { server.serve(CPManager::kIconAdXmlPath, std::move(xml)); }
  void servePopUpFeed(std::string xml) { server.serve(CPManager::kPopUpAdXmlPath, std::move(xml)); }
  void servePicture(const std::string& path, int w, int h) { server.serve(path, makePng(w, h), "image/png"); }
  bool until(const std::function<bool()>& done, double wallSeconds = 5.0) {
    // False means that the time ran out before the condition held.
    return runFramesUntil(*world_, done, wallSeconds);
  }

  LocalServer server;
  RecordingUrlOpener* opener = nullptr;
};

}  // namespace hf::test
