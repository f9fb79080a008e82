#pragma once
// The privacy pop-up of the main menu: change the advertising consent, or read the privacy policy
// (the address stored at the first start).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <string>

class PrivacyAndGdprPanel : public hf::Component {
 public:
  hf::Ref<hf::GameObject> PrivacyAndGdprPanelObj;  // the panel it controls

  void OpenPrivacyPanel();
  // Hidden by zero scale, as the menu's pop-ups are.
  void ClosePrivacyPanel();
  void RelevantOrIrrelevantAds(const std::string& choice);
  void OpenPrivacyPolicy();
};
