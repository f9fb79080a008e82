#include "state/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "state/GameUtils.h"

#include <algorithm>
#include <cstdint>
#include <limits>

hf::Ref<GameManager> GameManager::instance_;

namespace {
std::string lockKey(const std::string& name) { return name + GameUtils::TAG_IS_LOCKED; }

// A hand-edited store may hold a balance or count at the edge of 32 bits: stay at the edge rather
// than wrap round to the other end.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t(a) + b;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

GameManager* GameManager::Instance() { return hf::findSingleInstance(instance_); }

// A copy brought in by a reloaded boot scene removes itself; its start-up never runs.
void GameManager::onCreate() { hf::claimSingleInstance(instance_, *this); }

void GameManager::onStart() {
  IsGamePaused = false;
  IsGameEnded = false;
  IsGameLoaded = false;
  IsGameFirstLoop = true;
  IsRewardedVideoAvailable = false;
  IsVideoRewardEarned = false;
  IsCurrencyUpdated = false;
  RewardedVideoCount = 0;
  SelectedHillLevel = SelectedOffroadLevel = SelectedCityLevel = SelectedBumpyLevel = nullptr;
  SelectedTractor = nullptr;
  // A first start writes the starting balance and each mode's first level: one commit.
  hf::Prefs::Batch batch(hf::prefs());
  SetData();
  SetTractorAndTrailerLockedStatus();
  SetOffroadModeLevelsStatus();
  SetHillModeLevelsStatus();
  SetCityModeLevelsStatus();
  SetBumpyModeLevelsStatus();
}

void GameManager::SetData() {
  TrucksDataList = DataProvider::GetVehiclesDataList();
  HillLevelsDataList = DataProvider::GetHillLevelsDataList();
  OffroadLevelsDataList = DataProvider::GetOffroadLevelsDataList();
  CityLevelsDataList = DataProvider::GetCityLevelsDataList();
  BumpyLevelsDataList = DataProvider::GetBumpyLevelsDataList();
  auto& store = hf::prefs();
  GameStartCount = store.getInt(GameUtils::GAME_START_COUNT, 0);
  store.setInt(GameUtils::GAME_START_COUNT, saturatingAdd(GameStartCount, 1));
  GameStartCount = store.getInt(GameUtils::GAME_START_COUNT, 0);
  hf::screen().keepAwake = true;
}

void GameManager::SetTractorAndTrailerLockedStatus() {
  auto& store = hf::prefs();
  Currency = store.getInt(GameUtils::TAG_CURRENCY, 0);
  SelectedTruckIndex = store.getInt(GameUtils::SELECTED_TRUCK, 0);
  // A hand-edited or damaged store must not point past the garage.
  if (SelectedTruckIndex < 0 || SelectedTruckIndex >= static_cast<int>(TrucksDataList.size())) {
    hf::log("Stored tractor index {} is out of range; using the first tractor", SelectedTruckIndex);
    SelectedTruckIndex = 0;
  }
  if (Currency == 0) UpdateCurrencyStatus(GameUtils::START_CURRENCY);
  for (auto& truck : TrucksDataList)
    if (store.getInt(lockKey(truck->Name), 1) == 0) truck->IsLocked = false;
}

// Level 2's key tells whether the player has progressed in a mode; while it is locked only level 1
// is open, and level 1's key is (re)written as open.
void GameManager::ApplyModeUnlocks(LevelList& list) {
  auto& store = hf::prefs();
  if (store.getInt(lockKey(list[1]->Name), 1) == 1) {
    store.setInt(lockKey(list[0]->Name), 0);
    store.save();
    return;
  }
  for (auto& level : list)
    if (store.getInt(lockKey(level->Name), 1) == 0) level->IsLocked = false;
}

void GameManager::SetOffroadModeLevelsStatus() { ApplyModeUnlocks(OffroadLevelsDataList); }
void GameManager::SetHillModeLevelsStatus() { ApplyModeUnlocks(HillLevelsDataList); }
void GameManager::SetCityModeLevelsStatus() { ApplyModeUnlocks(CityLevelsDataList); }
void GameManager::SetBumpyModeLevelsStatus() { ApplyModeUnlocks(BumpyLevelsDataList); }

void GameManager::UpdateCurrencyStatus(int value) {
  Currency = saturatingAdd(Currency, value);
  auto& store = hf::prefs();
  store.setInt(GameUtils::TAG_CURRENCY, Currency);
  store.save();
  IsCurrencyUpdated = true;
}

void GameManager::UpdateSelectedTruckIndex(int index) {
  SelectedTruckIndex = index;
  auto& store = hf::prefs();
  store.setInt(GameUtils::SELECTED_TRUCK, index);
  store.save();
}

void GameManager::UpdatePlayerControls(int value) {
  auto& store = hf::prefs();
  store.setInt(GameUtils::PLAYER_CONTROL, value);
  store.save();
}
