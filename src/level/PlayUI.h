#pragma once
// The in-level interface of the gameplay scene: the driving panel and its buttons (engine start,
// camera, headlights, steering style, pause), the exit and attach buttons of the hitch, the pause
// panel with the view-distance slider, and the three end panels (time up, fail, complete) with
// replay, home and next level. It runs the level's countdown and its three endings: the first
// ending wins, mutes the effects, shows its panel, starts an advert and stops the game.
// The handlers are the buttons' click listeners; each is also reachable by its name.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <array>
#include <cstdint>
#include <string>

class PlayUI : public hf::Component {
 public:
  // The interface of the loaded gameplay scene; null when none is loaded.
  static PlayUI* Instance;

  // The object of the tractor's follow camera.
  hf::Ref<hf::GameObject> DriveMainCamera;
  // Exit button of the hitch; the tractor shows it when it stops at the load.
  hf::Ref<hf::GameObject> ExitVehicleAndAttachTractorButton;
  // The driving panel; inactive until the engine runs.
  hf::Ref<hf::GameObject> PlayPanel;
  hf::Ref<hf::GameObject> PausePanel;
  hf::Ref<hf::GameObject> TimesUpPanel;
  hf::Ref<hf::GameObject> LevelFailPanel;
  hf::Ref<hf::GameObject> LevelCompletePanel;
  // Touch-drag area of the driving view.
  hf::Ref<hf::GameObject> MobileDragPanel;
  // Minimap frame and minimap, shown when the engine starts.
  hf::Ref<hf::GameObject> MinimapBG;
  hf::Ref<hf::GameObject> MinimapObj;
  // The countdown, "mm:ss".
  hf::Ref<hf::Text> TimeLeft;
  // The reward on the completion panel.
  hf::Ref<hf::Text> RewardText;
  // The fail panel's line: what ended the level, when a fail trigger told it.
  hf::Ref<hf::Text> LevelFailMessage;
  // Seconds left of the countdown.
  std::int32_t time = 0;
  // Set by the next-level button; the main menu reads and clears it.
  static bool IsNextLevelButtonClick;
  // Icons of the steering-style button: Arrow while the steering wheel is on, Steer while the touch
  // buttons are on.
  hf::Ref<hf::GameObject> Arrow;
  hf::Ref<hf::GameObject> Steer;
  // Icons of the headlight button: HeadlightsOn while the lights are off, HeadlightsOff while on.
  hf::Ref<hf::GameObject> HeadlightsOn;
  hf::Ref<hf::GameObject> HeadlightsOff;
  // View distance in world units, and its value as text.
  hf::Ref<hf::Slider> CameraFarSlider;
  hf::Ref<hf::Text> CameraFarText;
  bool IsTouchOn = true;
  // Camera view flags; exactly one is true after any view change.
  bool IsMainCameraOn = true;
  bool IsTopCameraOn = false;
  bool IsDriverCameraOn = false;
  bool IsBodyCameraOn = false;
  bool IsHeadlightsOn = false;
  // Minutes and seconds of the countdown display.
  std::int32_t min = 0;
  std::int32_t sec = 0;
  // Index of the level that completion unlocks.
  std::int32_t NextLevelIndex = 0;
  // Store package identifiers of this game (rate button) and of the maker's four other games; the
  // buttons open "market://details?id=" followed by one. Settings: "store.package_id" (shared with
  // the menu) and "store.sibling_game_1" to "_4".
  std::string PackageIdentifier;
  std::array<std::string, 4> SiblingGamePackages;

  PlayUI();

  // --- button handlers
  void OnStartLevelClick();
  void OnStartEngineClick();
  void ChangeCamera();
  void OnHeadlightsButtonClick();
  void SwitchBtweenArrowSteer();
  void OnExitVehicle();
  void OnAttachCar();
  void OnPauseClick();
  void OnResumeClick();
  void OnReplay();
  void OnHomeClick();
  void OnNextLevel();
  void OnCameraFarValueChange();
  void RateUs();
  // The four buttons of the maker's other games.
  void OpenSiblingGame1();
  void OpenSiblingGame2();
  void OpenSiblingGame3();
  void OpenSiblingGame4();

  // The body view is the current view: top and driver cameras off, the follow camera on.
  void SetCameraValues();
  // Advert routine of the pause and of every ending, in real time.
  hf::Routine WaitForAd();

  // --- countdown and endings
  // The countdown from the level's time limit; started by the engine button under the name
  // "TimeStart", which is also the name that stops it.
  hf::Routine TimeStart();
  void LevelFail();
  void LevelComplete();

  // What ended the level, told as the player saw it happen ("the tractor hit the hurdle
  // \"Stone3\"", "the tractor drove into the water \"Pond\"", "the cargo \"Log2\" fell onto the
  // \"Ground\"", "the countdown ran out"), and the game time it happened at.
  struct EndCause {
    std::string what;
    double gameTime = -1;
    // The same for the player, on the fail panel ("The tractor drove into the water").
    std::string told;
  };
  // A fail trigger's ending: as LevelFail(), with what set it off. The first ending wins, cause and all.
  void LevelFail(EndCause cause);
  // The cause of the ending shown; empty while the level plays and for a plain LevelFail().
  const EndCause& endCause() const { return endCause_; }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  void SaveGameStatusInOffroadMode();
  void SaveGameStatusInHillMode();
  void SaveGameStatusInCityMode();
  void SaveGameStatusInBumpyMode();
  // Shared steps of the three endings: first the level is marked ended, the effects muted and the
  // driving panels hidden; last the ending's panel shows, the advert starts and the game stops.
  void BeginEnding();
  void FinishEnding(const hf::Ref<hf::GameObject>& panel);
  void OpenSiblingGame(int index);
  void ShowStoredCameraFar();

  EndCause endCause_;
};
