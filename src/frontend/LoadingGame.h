#pragma once
// The boot screen: asks once per installation whether adverts may be personalised, then fills the
// loading bar, shows a full-screen advert on every pass but the first of the run, and opens the main
// menu. A level's home button comes back here, so this is also the way from a level to the menu.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

#include <string>

class LoadingGame : public hf::Component {
 public:
  // Set in the scene.
  hf::Ref<hf::GameObject> GdprPanel;               // the consent panel
  hf::Ref<hf::GameObject> gdprinstructionsholder;  // its text and the two choice buttons
  hf::Ref<hf::GameObject> thankyou;                // shown once the player chose
  std::string PrivacyLink;                         // the privacy policy's address
  hf::Ref<hf::Image> loadingFillBar;               // fill 0..1
  hf::Ref<hf::GameObject> BaseBar;                 // the bar's frame, hidden until loading begins
  hf::Ref<hf::GameObject> AdsManagerObject;

  LoadingGame();

  // The consent buttons pass "ShowRelevant" or "ShowIrrelevant"; anything but the exact first means
  // non-personalised adverts.
  void RelevantOrIrrelevantAds(const std::string& choice);
  void OpenPrivacyPolicy();

  void onCreate() override;

 private:
  hf::Routine LoadingMain();
};
