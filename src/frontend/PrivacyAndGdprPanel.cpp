/*
 * Shows and hides the privacy pop-up and stores the player's advertising choice under the
 * preference key "Gdpr"; making a choice also closes the pop-up.
 */
#include "frontend/PrivacyAndGdprPanel.h"

#include "audio/SoundManager.h"
#include "frontend/ClickSound.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/Prefs.h"

void PrivacyAndGdprPanel::OpenPrivacyPanel() {
  if (PrivacyAndGdprPanelObj) PrivacyAndGdprPanelObj->setActive(true);
}

void PrivacyAndGdprPanel::ClosePrivacyPanel() {
  if (PrivacyAndGdprPanelObj) PrivacyAndGdprPanelObj->transform().localScale = {0, 0, 0};
  frontend::clickSound();
}

void PrivacyAndGdprPanel::RelevantOrIrrelevantAds(const std::string& choice) {
  frontend::clickSound();
  // Any string other than "ShowRelevant" is stored as "ShowIrrelevant", so an unknown choice never
  // counts as consent.
  hf::prefs().setString("Gdpr", choice == "ShowRelevant" ? "ShowRelevant" : "ShowIrrelevant");
  ClosePrivacyPanel();
}

void PrivacyAndGdprPanel::OpenPrivacyPolicy() {
  hf::openUrl(hf::prefs().getString("PrivacyLink", ""));
  frontend::clickSound();
}
