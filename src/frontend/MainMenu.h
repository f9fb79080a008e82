#pragma once
// The main menu: the hub between levels. One component drives every panel of the "MainMenu" scene:
//   shell (MainMenu.cpp)        creation, coins, panel slides, notifications, back, exit, settings,
//                               store links, the rewarded video, the return from a level's next button
//   garage (MainMenuGarage.cpp) the three tractors on the stand, their stats, buying one
//   selection (MainMenuSelection.cpp)  the four modes, fifteen levels each, Play
// Panels slide in and out horizontally (in to x = 0, out to x = -4000); pop-ups grow from zero scale.
#include "ads/AdsMenu.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPPopUpAd;
class LevelItem;

class MainMenu : public hf::Component, public AdsMenu {
 public:
  using ObjectRef = hf::Ref<hf::GameObject>;
  using Objects = std::vector<ObjectRef>;

  // The menu of the loaded scene.
  static MainMenu* Instance();

  // --- shell (set in the scene)
  hf::Ease EaseInwards = hf::Ease::OutCubic;   // the incoming panel, and notifications growing
  hf::Ease EaseOutwards = hf::Ease::InCubic;   // the outgoing panel
  float InTime = 1;                            // seconds of a panel slide
  ObjectRef LoadingPanel, MainMenuPanel, TruckSelectionPanel, ModeSelectionPanel;
  ObjectRef HillLevelsPanel, OffroadLevelsPanel, CityLevelsPanel, BumpyLevelsPanel;
  ObjectRef SettingsPanel, GdprPanel, NotificationsPanel;
  ObjectRef NoAdAvailableMsg, NoCashMsg, EarnedCashMsg, NewTruckUnlockMsg;
  std::shared_ptr<hf::AudioMixer> Audio;  // exposes "Sfx", the effects attenuation in dB
  hf::Ref<hf::Slider> SfxSlider;          // dB
  hf::Ref<hf::Slider> CameraFarSlider;    // metres
  hf::Ref<hf::Text> CameraFarText;
  hf::Ref<hf::Button> Fast, Good, Beautiful;  // quality 0, 1, 2; the chosen one is not interactable
  hf::Ref<hf::Text> TotalCash;
  ObjectRef AnimatedCamera, RotatingCamera;
  ObjectRef WatchAdButton, GetCashButton;
  // Store links: this game's package identifier (its page is market://details?id=...), the maker's
  // developer page and the sibling game's page.
  std::string PackageIdentifier, DeveloperPageLink, SiblingGameLink;

  // --- garage
  Objects Tractors;  // three, in catalog order
  hf::Ref<hf::Image> PowerFillBar, SuspensionFillBar, TorqueFillBar, BrakesFillBar;
  ObjectRef PlayButtonOnTruckSelection, BuyButtonOnTruckSelection;
  hf::Ref<hf::Text> TruckPriceText;
  // The tractor's name above the stand (shown with it; nothing reads it back).
  hf::Ref<hf::Text> TruckNameText;

  // --- mode and level selection
  Objects HillLevels, OffroadLevels, CityLevels, BumpyLevels;
  Objects HillLevelButtonGlow, OffroadLevelButtonGlow, CityLevelButtonGlow, BumpyLevelButtonGlow;
  Objects ParkingLevels, ParkingLevelButtonGlow;
  hf::Ref<CPPopUpAd> cppopUpAd;

  MainMenu();

  // --- shell
  void SetData();
  void AdjustPanel(hf::GameObject* InObj, hf::GameObject* OutObj);
  void ShowNotificationWithScale(hf::GameObject* msg) override;
  void ShowNotificationWithScaleAction(hf::GameObject* msg);
  void HideNotifications();
  void OnPlayClick();
  void OnWatchAdClick();
  void OnBackClick(int b);
  void OnExitClick();
  void OnSettingsClick();
  void OnGdprClick();
  void QualitySetting(int quality);
  void OnSfxValueChange();
  void OnCameraFarValueChange();
  void RateUs();
  void OnMoreGamesClick();
  void OnSiblingGameClick();

  // --- garage
  void SetViewContents();
  void ShowTruckOnStand();
  void HideTruckOnStand();
  void OnTruckSelectionLeftArrowButtonClicked();
  void OnTruckSelectionRightArrowButtonClicked();
  void UpdateSelectedTruckIndex(int value);
  void OnBuyTruckButtonClicked();
  void OnTruckSelectionPlayClick();

  // --- selection
  void OnHillOrOffroadModeClick(int Mode);
  void CheckLevelsStatus();
  void GetMaxHillLevelUnlockedIndex();
  void GetMaxOffroadLevelUnlockedIndex();
  void GetMaxCityLevelUnlockedIndex();
  void GetMaxBumpyLevelUnlockedIndex();
  void OnHillLevelButtonClick(int level);
  void OnOffroadLevelButtonClick(int level);
  void OnCityLevelButtonClick(int level);
  void OnBumpyLevelButtonClick(int level);
  void OnLevelSelectionPlayButtonClick();

  // AdsMenu
  hf::GameObject* NoAdAvailableNotification() override { return NoAdAvailableMsg.get(); }
  hf::GameObject* EarnedCashNotification() override { return EarnedCashMsg.get(); }

  void onCreate() override;
  void onUpdate() override;

 private:
  void SetQuality();
  void SetSfx();
  hf::Routine ShowAd();
  hf::Routine Loading();
  void ShowCoins();
  // The level panel of the current mode (off-road, hill, city, bumpy tested in that order), or null.
  hf::GameObject* CurrentModeLevelsPanel() const;
  void SetQualityButtons(int chosen);
  // An arrow of the garage: the next tractor in that direction on the stand.
  void BrowseTrucks(int step);

  int SelectedTruckIndex = 0;
  std::int32_t MaxHillLevelUnlockedIndex = 0, MaxOffroadLevelUnlockedIndex = 0;
  std::int32_t MaxCityLevelUnlockedIndex = 0, MaxBumpyLevelUnlockedIndex = 0;
  bool IsPopUpAdShown = false;
  // Play of a level panel was pressed; the "Loading" routine runs until the level's scene loads.
  bool levelOnItsWay_ = false;

  static hf::Ref<MainMenu> instance_;
};
