// The menu's shell: creation, coins, slides, notifications, back, exit, settings, links, the video.
#include "frontend/MainMenu.h"

#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "frontend/ClickSound.h"
#include "level/PlayUI.h"
#include "state/GameManager.h"
#include "state/GameUtils.h"

#include <cmath>
#include <fmt/format.h>

hf::Ref<MainMenu> MainMenu::instance_;

namespace {

// Where an outgoing panel ends, canvas units (well off the screen to the left).
constexpr float kOutX = -4000;
constexpr float kNotificationGrow = 0.2f;   // seconds
constexpr double kNotificationShown = 2;    // seconds
constexpr float kMusicAfterLevel = 0.6f;    // volume

void setScale(const hf::Ref<hf::GameObject>& o, float s) {
  if (o) o->transform().localScale = {s, s, s};
}
void show(const hf::Ref<hf::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

// The level a first start is drawn at (no choice stored yet): 1, except on a small machine with no
// graphics card, where the CPU shades every pixel and level 1 runs at 15-19 frames a second on two
// cores: there it is 0. Nothing is written, so the player's own choice, once made, always wins.
int firstStartQuality(const hf::Screen& screen) {
  constexpr int kFewCores = 4;
  // A core count of 0 or less is not taken as few, so such a machine keeps level 1. With software
  // rendering, 4 cores give 0 and 5 give 1.
  return screen.softwareRenderer && screen.cpuCores > 0 && screen.cpuCores <= kFewCores ? 0 : 1;
}

}  // namespace

MainMenu* MainMenu::Instance() { return instance_.get(); }

// invoke and startRoutine find their targets by these strings, so a name changed here must change
// at its callers too, "Loading" in MainMenuSelection.cpp included.
MainMenu::MainMenu() {
  registerMethod("SetViewContents", [this] { SetViewContents(); });
  registerMethod("HideNotifications", [this] { HideNotifications(); });
  registerRoutine("ShowAd", [this](const std::string&) { return ShowAd(); });
  registerRoutine("Loading", [this](const std::string&) { return Loading(); });
}

// The next-level flag is static and outlives the scene change: PlayUI's button leaves it set, and
// the new menu then opens with ShowAd instead of waiting on its first panel.
void MainMenu::onCreate() {
  world().time().timeScale = 1;
  instance_ = this;
  AdsMenu::Publish(*this, *this);
  if (PlayUI::IsNextLevelButtonClick) startRoutine("ShowAd");
  if (auto* sound = SoundManager::instance()) {
    sound->ResumeSound();
    sound->StopReverseBeep();
  }
  SetQuality();
  SetSfx();
  SetData();
  if (CameraFarSlider) {
    CameraFarSlider->setValue(static_cast<float>(hf::prefs().getInt("CameraFar", 300)));
    if (CameraFarText) CameraFarText->text = fmt::format("{}", CameraFarSlider->value());
  }
}

// IsCurrencyUpdated is a one-shot signal: it is cleared once the text is rebuilt, so the coins are
// formatted again only after the next change.
void MainMenu::onUpdate() {
  GameManager* game = GameManager::Instance();
  if (game && game->IsCurrencyUpdated) {
    ShowCoins();
    game->IsCurrencyUpdated = false;
  }
}

// Reads the stored balance, not GameManager's Currency, so a change must have reached the prefs
// before this is called.
void MainMenu::ShowCoins() {
  if (TotalCash) TotalCash->text = std::to_string(hf::prefs().getInt(GameUtils::TAG_CURRENCY, 0));
}

// The stand is not filled here but 0.1 seconds later, by SetViewContents; until then it shows what
// the scene set up.
void MainMenu::SetData() {
  if (GameManager* game = GameManager::Instance()) SelectedTruckIndex = game->SelectedTruckIndex;
  ShowCoins();
  invoke("SetViewContents", 0.1);
}

// Either panel may be null, and then only the other one slides. Both tweens start together and
// last InTime; only the horizontal position changes.
void MainMenu::AdjustPanel(hf::GameObject* InObj, hf::GameObject* OutObj) {
  if (InObj) hf::tween::moveLocalX(InObj->transform(), 0, InTime).ease(EaseInwards);
  if (OutObj) hf::tween::moveLocalX(OutObj->transform(), kOutX, InTime).ease(EaseOutwards);
}

// The container is at full scale at once and the message grows inside it. The two seconds count
// from the call, so the message stands at full size for about 1.8 of them.
void MainMenu::ShowNotificationWithScale(hf::GameObject* msg) {
  setScale(NotificationsPanel, 1);
  if (msg) hf::tween::scaleTo(msg->transform(), {1, 1, 1}, kNotificationGrow).ease(EaseInwards);
  invoke("HideNotifications", kNotificationShown);
}

// Schedules no hide, unlike ShowNotificationWithScale, so the panel stays up; settings are closed
// by OnBackClick(2).
void MainMenu::ShowNotificationWithScaleAction(hf::GameObject* msg) {
  if (msg) hf::tween::scaleTo(msg->transform(), {1, 1, 1}, kNotificationGrow).ease(EaseInwards);
}

void MainMenu::HideNotifications() {
  setScale(NotificationsPanel, 0);
  // Pointers to the members, so that the loop works on the Refs themselves without copying them.
  // The settings and consent panels are not in the list and stay as they are.
  for (auto* msg : {&NoAdAvailableMsg, &NoCashMsg, &EarnedCashMsg, &NewTruckUnlockMsg}) {
    // A message still growing would undo the hide.
    if (*msg) hf::Tweens::of(world()).stopAll(**msg);
    setScale(*msg, 0);
  }
}

// The way into the garage; OnBackClick(1) undoes both the slide and the camera switch, so the two
// must be changed together.
void MainMenu::OnPlayClick() {
  AdjustPanel(TruckSelectionPanel.get(), MainMenuPanel.get());
  frontend::clickSound();
  show(AnimatedCamera, false);
  show(RotatingCamera, true);
}

void MainMenu::OnWatchAdClick() {
  AdsManager::Instance()->ShowRewardedVideoAdOnMain();
  frontend::clickSound();
}

// OnHillOrOffroadModeClick sets one flag and clears the other three. With none set the result is
// null, and the callers then slide nothing.
hf::GameObject* MainMenu::CurrentModeLevelsPanel() const {
  GameManager* game = GameManager::Instance();
  if (!game) return nullptr;
  if (game->IsOffroadMode) return OffroadLevelsPanel.get();
  if (game->IsHillMode) return HillLevelsPanel.get();
  if (game->IsCityMode) return CityLevelsPanel.get();
  if (game->IsBumpyMode) return BumpyLevelsPanel.get();
  return nullptr;
}

// The number names the panel being left: 1 the garage, 2 settings, 4 mode selection, 5 the current
// mode's levels. Any other value, 3 included, only clicks.
void MainMenu::OnBackClick(int b) {
  switch (b) {
    case 1:
      AdjustPanel(MainMenuPanel.get(), TruckSelectionPanel.get());
      show(AnimatedCamera, true);
      show(RotatingCamera, false);
      break;
    case 2:
      setScale(SettingsPanel, 0);
      break;
    case 4:
      AdjustPanel(TruckSelectionPanel.get(), ModeSelectionPanel.get());
      break;
    case 5:
      if (hf::GameObject* panel = CurrentModeLevelsPanel()) AdjustPanel(ModeSelectionPanel.get(), panel);
      break;
    default:
      break;
  }
  frontend::clickSound();
}

void MainMenu::OnExitClick() {
  hf::log("Exit");
  world().requestQuit();
}

void MainMenu::OnSettingsClick() {
  ShowNotificationWithScaleAction(SettingsPanel.get());
  frontend::clickSound();
}

void MainMenu::OnGdprClick() {
  ShowNotificationWithScaleAction(GdprPanel.get());
  frontend::clickSound();
}

// The chosen button cannot be pressed again and the other two can: 1 locks Good and frees Fast and
// Beautiful.
void MainMenu::SetQualityButtons(int chosen) {
  if (Fast) Fast->interactable = chosen != 0;
  if (Good) Good->interactable = chosen != 1;
  if (Beautiful) Beautiful->interactable = chosen != 2;
}

// Applies the stored level when the menu is created. Without a stored choice no button is marked
// as chosen, and a stored value outside 0 to 2 leaves both level and buttons alone.
void MainMenu::SetQuality() {
  hf::Prefs& p = hf::prefs();
  if (!p.hasKey("QualitySetting")) {
    hf::screen(world()).qualityLevel = firstStartQuality(hf::screen(world()));
    return;
  }
  const int stored = p.getInt("QualitySetting", 0);
  if (stored < 0 || stored > 2) return;
  // Only the chosen button is touched here; the others stay as the scene made them.
  hf::Button* chosen = stored == 0 ? Fast.get() : stored == 1 ? Good.get() : Beautiful.get();
  if (chosen) chosen->interactable = false;
  hf::screen(world()).qualityLevel = stored;
  if (stored != 0) p.setInt("QualitySetting", stored);
}

// Applies the level, updates the buttons and stores the choice for SetQuality to read at the next
// creation. A value outside 0 to 2 changes nothing but still clicks.
void MainMenu::QualitySetting(int quality) {
  if (quality >= 0 && quality <= 2) {
    hf::screen(world()).qualityLevel = quality;
    SetQualityButtons(quality);
    hf::prefs().setInt("QualitySetting", quality);
  }
  frontend::clickSound();
}

// The default of 0 dB means no attenuation.
void MainMenu::SetSfx() {
  if (SfxSlider) SfxSlider->setValue(static_cast<float>(hf::prefs().getInt("Sfx", 0)));
}

// The mixer gets the exact slider value but the prefs a whole number: -12.5 is stored as -12 and
// -13.5 as -14, so the slider can come back up to half a decibel away.
void MainMenu::OnSfxValueChange() {
  if (!SfxSlider) return;
  const float db = SfxSlider->value();
  if (Audio) Audio->setFloat("Sfx", db);
  // Nearest whole decibel, halves to even (the default rounding mode).
  hf::prefs().setInt("Sfx", static_cast<std::int32_t>(std::nearbyint(db)));
}

// The text shows the exact value while the prefs keep the whole metres below it: 299.9 is shown as
// such but stored as 299.
void MainMenu::OnCameraFarValueChange() {
  if (!CameraFarSlider) return;
  const float far = CameraFarSlider->value();
  hf::prefs().setInt("CameraFar", static_cast<std::int32_t>(std::floor(far)));
  if (CameraFarText) CameraFarText->text = fmt::format("{}", far);
}

void MainMenu::RateUs() {
  frontend::clickSound();
  hf::openUrl("market://details?id=" + PackageIdentifier);
}

void MainMenu::OnMoreGamesClick() {
  frontend::clickSound();
  hf::openUrl(DeveloperPageLink);
}

void MainMenu::OnSiblingGameClick() { hf::openUrl(SiblingGameLink); }

// Runs when a level's next button led here: the loading panel covers the menu during the advert,
// then the garage slides in, so the cameras are switched as in OnPlayClick.
hf::Routine MainMenu::ShowAd() {
  show(AnimatedCamera, false);
  show(RotatingCamera, true);
  AdjustPanel(LoadingPanel.get(), MainMenuPanel.get());
  AdsManager* ads = AdsManager::Instance();
  ads->ShowInterstitial();
  // The wait holds the manager by a reference into the routine's frame: a lambda that owns a
  // reference-counted capture is destroyed twice by this compiler when it stands in a co_await.
  const hf::Ref<AdsManager> released(ads);
  // Ends when the manager reports that the advert is over, or when the manager itself is gone, so
  // that the menu cannot hang on a destroyed object.
  co_await hf::WaitUntil([&released] { return !released || released->MoveOnAfterAd(); });
  co_await hf::WaitForSecondsRealtime(2);
  AdjustPanel(TruckSelectionPanel.get(), LoadingPanel.get());
  AdjustPanel(TruckSelectionPanel.get(), MainMenuPanel.get());
  // Cleared only now; while it is set, any menu being created starts this routine again.
  PlayUI::IsNextLevelButtonClick = false;
  if (auto* sound = SoundManager::instance())
    if (auto* music = sound->backgroundLoop.get()) music->setVolume(kMusicAfterLevel);
}
