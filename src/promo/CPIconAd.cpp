/*
 * Shows one cross-promotion advert as a clickable icon. On start the button is hidden and a first
 * routine waits for the feed, picks an advert and keeps its store link; a second one then
 * downloads the picture. The button appears only once the picture is there, so a failure at an
 * earlier step leaves it hidden.
 */
#include "promo/CPIconAd.h"

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "promo/CPFeed.h"
#include "promo/CPManager.h"

CPIconAd::CPIconAd() {
  registerRoutine("CheckForIconAdCo", [this](const std::string&) { return CheckForIconAdCo(); });
  registerRoutine("DownloadIconAdImageCo", [this](const std::string& link) { return DownloadIconAdImageCo(link); });
}

void CPIconAd::onStart() {
  if (MyAdBtn) MyAdBtn->setActive(false);
  startRoutine("CheckForIconAdCo");
}

hf::Routine CPIconAd::CheckForIconAdCo() {
  co_await hf::WaitUntil([] { return CPManager::Instance()->IsIconAdXmlLoaded(); });
  const auto xml = CPManager::Instance()->GetIconAdXml();
  // Each icon picks afresh, so the icon may change on every visit of its scene.
  CPAd ad;
  switch (PickAd(*xml, ad)) {
    case CPPick::NoAdNode:
      hf::log("Cross Promotion Icon Ad Xml File Found But No Ad Node Found");
      co_return;
    case CPPick::MissingLink:
      hf::log("Cross Promotion Icon Ad Without Store Link Or Image Link");
      co_return;
    case CPPick::Picked:
      break;
  }
  AdStoreLink = ad.StoreLink;
  startRoutine("DownloadIconAdImageCo", ad.ImageLink);
}

// The link is taken by value, so the routine keeps its own copy while it is suspended.
hf::Routine CPIconAd::DownloadIconAdImageCo(std::string iconadimagelink) {
  hf::WebRequest request = hf::WebRequest::getPicture(world(), iconadimagelink);
  // Capturing by reference works because request lives in the routine's frame across the wait.
  co_await hf::WaitUntil([&request] { return request.isDone(); });
  if (request.isNetworkError() || request.isHttpError()) {
    hf::log(request.error());
    co_return;
  }
  if (!request.isDone()) co_return;
  hf::PictureRef picture = request.picture();
  if (!picture) {
    hf::log("Texture Not Found");
    co_return;
  }
  hf::GameObject* button = MyAdBtn.get();
  if (!button) co_return;
  if (auto* image = button->getComponent<hf::Image>())
    image->sprite = hf::Sprite{picture, 0, 0, picture->width, picture->height, {0.5f, 0.5f}};
  if (auto* clickable = button->getComponent<hf::Button>()) clickable->onClick.addListener(this, &CPIconAd::OnAdClick);
  // Shown last, after the picture and the click listener have been set.
  button->setActive(true);
}

void CPIconAd::OnAdClick() {
  hf::openUrl(AdStoreLink);
  // One click uses the icon up: the button and this component's own object are both switched off.
  if (MyAdBtn) MyAdBtn->setActive(false);
  gameObject().setActive(false);
}
