#pragma once
// The full-screen promotion: the advert the manager picked from the pop-up feed, with a close control
// that a countdown can hold back. Three set-ups (fields set in the scene):
//   IsNotCloseAbleAd false, IsWaitForCountDownToCloseAd false: opens by itself once its picture is
//     ready; closable at once.
//   IsNotCloseAbleAd false, IsWaitForCountDownToCloseAd true: waits for the menu's OpenPopUpAd, then
//     counts CountDownTime seconds of real time before it can be closed.
//   IsNotCloseAbleAd true: opens by itself, no close control, no background; left only by a click
//     on the advert.
// OnAdClick and OnAdClose are the click handlers of the picture and of the close control.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

#include <string>

class CPPopUpAd : public hf::Component {
 public:
  // Background behind the pop-up; switched by its enabled flag, not its object.
  hf::Ref<hf::Image> BgImage;
  // Holds the picture; shown while the pop-up is open.
  hf::Ref<hf::GameObject> AdHolder;
  hf::Ref<hf::Image> AdImage;
  bool IsNotCloseAbleAd = false;
  bool IsWaitForCountDownToCloseAd = false;
  hf::Ref<hf::GameObject> CloseBtn;
  // Seconds (real time) before closing is possible; the countdown uses the field up.
  float CountDownTime = 3;
  hf::Ref<hf::GameObject> CloseIcon;
  // An object with a Text showing the seconds left.
  hf::Ref<hf::GameObject> CountDownText;
  // The picture is in place and the pop-up can be opened (read by the main menu).
  bool IsAdLoaded = false;

  CPPopUpAd();
  void OpenPopUpAd();
  void OnAdClick();
  void OnAdClose();

  void onStart() override;

 private:
  hf::Routine CheckForPopUpAdCo();
  hf::Routine CountDownCo();
  // Puts the pop-up away for the rest of the scene and has the manager prepare the next advert.
  void Leave();

  std::string AdStoreLink;
  bool IsClickableNow = false;
};
