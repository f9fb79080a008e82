#pragma once
// The one long-lived holder of the game's state: the catalog with saved unlocks applied, coins,
// the selected tractor and levels, the current mode and a few flags of the running game.
// It lives on an object of the boot scene and survives every scene load.
#include "engine/core/Component.h"
#include "state/DataProvider.h"

#include <cstdint>

class GameManager : public hf::Component {
 public:
  VehicleList TrucksDataList;
  LevelList HillLevelsDataList;
  LevelList OffroadLevelsDataList;
  LevelList CityLevelsDataList;
  LevelList BumpyLevelsDataList;
  bool IsGameFirstLoop = false;
  bool IsRewardedVideoAvailable = false;
  bool IsVideoRewardEarned = false;
  bool IsCurrencyUpdated = false;
  std::int32_t Currency = 0;
  std::int32_t SelectedTruckIndex = 0;
  std::int32_t GameStartCount = 0;
  std::int32_t rewardedVideoCount = 0;
  std::int32_t RewardedVideoCount = 0;
  // Non-owning references into the lists above; null after start-up.
  LevelItem* SelectedHillLevel = nullptr;
  LevelItem* SelectedOffroadLevel = nullptr;
  LevelItem* SelectedCityLevel = nullptr;
  LevelItem* SelectedBumpyLevel = nullptr;
  VehicleItem* SelectedTractor = nullptr;
  bool IsGamePaused = false;
  bool IsGameEnded = false;
  bool IsOffroadMode = false;
  bool IsHillMode = false;
  bool IsCityMode = false;
  bool IsBumpyMode = false;
  bool IsGameLoaded = false;
  bool IsNextLevelClick = false;

  // The single instance; found among the loaded scenes when none is registered (null when none exists).
  static GameManager* Instance();

  void UpdateCurrencyStatus(int value);
  void UpdateSelectedTruckIndex(int index);
  void UpdatePlayerControls(int value);

  void onCreate() override;
  void onStart() override;

 private:
  void SetData();
  void SetTractorAndTrailerLockedStatus();
  void SetOffroadModeLevelsStatus();
  void SetHillModeLevelsStatus();
  void SetCityModeLevelsStatus();
  void SetBumpyModeLevelsStatus();
  static void ApplyModeUnlocks(LevelList& list);

  static hf::Ref<GameManager> instance_;
};
