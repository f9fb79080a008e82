/*
 * Shows the manager's chosen advert full screen and controls when it may be closed. onStart hides
 * everything and starts a routine that waits for the manager, then copies the link and picture.
 * The pop-up then opens itself, or waits for an outside call to OpenPopUpAd if a countdown is set.
 * Both exits go through Leave, which asks the manager for another pick.
 */
#include "promo/CPPopUpAd.h"

#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Text.h"
#include "promo/CPManager.h"

#include <fmt/format.h>

namespace {
void show(const hf::Ref<hf::GameObject>& object, bool on) {
  if (object) object->setActive(on);
}
}  // namespace

CPPopUpAd::CPPopUpAd() {
  registerRoutine("CheckForPopUpAdCo", [this](const std::string&) { return CheckForPopUpAdCo(); });
  registerRoutine("CountDownCo", [this](const std::string&) { return CountDownCo(); });
}

void CPPopUpAd::onStart() {
  if (BgImage) BgImage->setEnabled(false);
  show(AdHolder, false);
  startRoutine("CheckForPopUpAdCo");
  if (!IsNotCloseAbleAd) {
    show(CloseBtn, true);
  } else {
    // An advert without a close control has nothing to count down to, so OpenPopUpAd must take its
    // branch without the countdown.
    IsWaitForCountDownToCloseAd = false;
    show(CloseBtn, false);
  }
}

hf::Routine CPPopUpAd::CheckForPopUpAdCo() {
  co_await hf::WaitUntil([] { return CPManager::Instance()->IsPopUpAdReady(); });
  CPManager* manager = CPManager::Instance();
  AdStoreLink = manager->GetPopUpAdStoreLink();
  hf::PictureRef picture = manager->GetPopUpAdImage();
  // Without a picture IsAdLoaded stays false and the pop-up does not open itself.
  if (!picture) co_return;
  if (AdImage) AdImage->sprite = hf::Sprite{picture, 0, 0, picture->width, picture->height, {0.5f, 0.5f}};
  if (!IsWaitForCountDownToCloseAd) OpenPopUpAd();
  IsAdLoaded = true;
}

void CPPopUpAd::OpenPopUpAd() {
  if (IsWaitForCountDownToCloseAd) {
    startRoutine("CountDownCo");
  } else {
    IsClickableNow = true;
    show(CloseIcon, true);
    show(CountDownText, false);
  }
  if (!IsNotCloseAbleAd && BgImage) BgImage->setEnabled(true);
  show(AdHolder, true);
}

hf::Routine CPPopUpAd::CountDownCo() {
  show(CloseIcon, false);
  show(CountDownText, true);
  // A value of 3 shows 3, 2 and 1 for a second each, then closing is allowed; 0 or less allows it
  // at once.
  while (CountDownTime > 0) {
    if (CountDownText)
      if (auto* text = CountDownText->getComponent<hf::Text>()) text->text = fmt::format("{}", CountDownTime);
    CountDownTime -= 1;
    // Real seconds: the countdown runs on while the game is paused.
    co_await hf::WaitForSecondsRealtime(1);
  }
  IsClickableNow = true;
  show(CloseIcon, true);
  show(CountDownText, false);
}

void CPPopUpAd::Leave() {
  if (BgImage) BgImage->setEnabled(false);
  show(AdHolder, false);
  CPManager::Instance()->LoadPopUpAd();
}

void CPPopUpAd::OnAdClick() {
  Leave();
  // AdStoreLink is this pop-up's own copy, so the new pick started by Leave cannot change which
  // link opens.
  hf::openUrl(AdStoreLink);
  gameObject().setActive(false);
}

void CPPopUpAd::OnAdClose() {
  if (!IsClickableNow) return;
  Leave();
  gameObject().setActive(false);
}
