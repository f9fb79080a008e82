/*
 * Fetches two advert feeds and turns the pop-up feed into one advert with a downloaded picture.
 * The constructor registers the work under names, and invoke and startRoutine use those same
 * names. One second after onStart, DownloadXmls starts a load for each feed, and both run through
 * LoadXmlCo. The pop-up load carries on into LoadPopUpAd and then DownloadPopUpAdImageCo, while
 * the icon load ends with a parsed document. Views poll the flags, and a failed step is logged
 * without a retry here.
 */
#include "promo/CPManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/World.h"
#include "engine/net/WebRequest.h"
#include "promo/CPFeed.h"

const hf::Setting<std::string> kPromoHost{"promo.host", "https://promo.haulfield.example",
                                          "HTTPS address of the promotion server that serves the feeds"};

hf::Ref<CPManager> CPManager::instance;

namespace {

// The feed paths begin with a slash, so all trailing slashes of the host are dropped: a host
// ending in "//" still gives one slash before "cp". A host made only of slashes ends up empty.
std::string feedAddress(const char* path) {
  std::string host = kPromoHost.get();
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + path;
}

}  // namespace

CPManager::CPManager()
    : IconAdXmlFileLink(feedAddress(kIconAdXmlPath)), PopUpAdXmlFileLink(feedAddress(kPopUpAdXmlPath)) {
  registerMethod("DownloadXmls", [this] { DownloadXmls(); });
  registerRoutine("LoadIconAdXmlCo", [this](const std::string&) { return LoadIconAdXmlCo(); });
  registerRoutine("LoadPopUpAdXmlCo", [this](const std::string&) { return LoadPopUpAdXmlCo(); });
  registerRoutine("DownloadPopUpAdImageCo",
                  [this](const std::string& link) { return DownloadPopUpAdImageCo(link); });
}

CPManager* CPManager::Instance() {
  if (CPManager* live = instance.get()) return live;
  hf::GameObject* holder = hf::World::current().createObject("CPManager");
  return holder->addComponent<CPManager>();
}

void CPManager::onCreate() { hf::claimSingleInstance(instance, *this); }

void CPManager::onStart() { invoke("DownloadXmls", 1); }

void CPManager::DownloadXmls() {
  // Fresh documents must be in place before the routines start, because each load is handed the
  // pointer held at that time and parses into it.
  IconAdXml = std::make_shared<hf::XmlDocument>();
  PopUpAdXml = std::make_shared<hf::XmlDocument>();
  startRoutine("LoadIconAdXmlCo");
  startRoutine("LoadPopUpAdXmlCo");
}

hf::Routine CPManager::LoadIconAdXmlCo() { return LoadXmlCo(IconAdXmlFileLink, IconAdXml, IsIconXmlLoaded, false); }

hf::Routine CPManager::LoadPopUpAdXmlCo() {
  return LoadXmlCo(PopUpAdXmlFileLink, PopUpAdXml, IsPopUpXmlLoaded, true);
}

// Link and document are taken by value, so the routine keeps its own across the wait. The loaded
// flag is a reference to a member and needs the manager to outlive the routine.
hf::Routine CPManager::LoadXmlCo(std::string link, std::shared_ptr<hf::XmlDocument> xml, bool& loaded,
                                 bool isPopUp) {
  // Released when the routine ends, also when it is stopped on the way.
  hf::WebRequest request = hf::WebRequest::get(world(), link);
  co_await hf::WaitUntil([&request] { return request.isDone(); });
  if (request.isNetworkError() || request.isHttpError()) {
    hf::log(request.error());
  } else if (!request.isDone()) {
    hf::log("Not Downloaded Yet");
  } else if (request.text().empty()) {
    hf::log("Xml Is Empty");
  } else if (!xml->parse(request.text())) {
    hf::log(xml->error());
  } else {
    // Set before LoadPopUpAd, which returns at once while the pop-up flag is down.
    loaded = true;
    if (isPopUp) LoadPopUpAd();
  }
}

void CPManager::LoadPopUpAd() {
  // CPPopUpAd also calls this when it is left, so the feed may not have been parsed yet.
  if (!IsPopUpXmlLoaded) return;
  CPAd ad;
  switch (PickAd(*PopUpAdXml, ad)) {
    case CPPick::NoAdNode:
      hf::log("Cross Promotion Full Screen Ad Xml File Found But No Ad Node Found");
      return;
    case CPPick::MissingLink:
      hf::log("Cross Promotion Full Screen Ad Without Store Link Or Image Link");
      return;
    case CPPick::Picked:
      break;
  }
  PopUpAdStoreLink = ad.StoreLink;
  startRoutine("DownloadPopUpAdImageCo", ad.ImageLink);
}

hf::Routine CPManager::DownloadPopUpAdImageCo(std::string fullscreenadimagelink) {
  hf::WebRequest request = hf::WebRequest::getPicture(world(), fullscreenadimagelink);
  co_await hf::WaitUntil([&request] { return request.isDone(); });
  if (request.isNetworkError() || request.isHttpError()) {
    hf::log(request.error());
  } else if (request.isDone()) {
    PopUpAdTexture = request.picture();
    if (PopUpAdTexture)
      IsPopUpAdReadyToDisplay = true;
    else
      hf::log("Texture Not Found");
  }
}
