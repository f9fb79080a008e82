// The level's countdown and its three endings (time up, fail, complete), and the unlock of the
// next level that completion writes to the store.
#include "audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "level/SceneRefs.h"
#include "state/GameManager.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

using level::show;

// Counts the level down once a second and ends it in one of three ways, each running BeginEnding,
// then its own steps if it has some, then FinishEnding. An ending starts only while IsGameEnded on
// GameManager is false, and BeginEnding sets that flag, so a second ending is turned away. The
// time limit comes from the selected level of the active mode; without one, the countdown starts
// from the value time already holds. Completion also opens the next level and pays the reward
// before its panel shows.
hf::Routine PlayUI::TimeStart() {
  if (GameManager* game = GameManager::Instance()) {
    const LevelItem* level = nullptr;
    if (game->IsOffroadMode)
      level = game->SelectedOffroadLevel;
    else if (game->IsHillMode)
      level = game->SelectedHillLevel;
    else if (game->IsCityMode)
      level = game->SelectedCityLevel;
    else if (game->IsBumpyMode)
      level = game->SelectedBumpyLevel;
    if (level) time = level->TimeSeconds;
  }
  for (;;) {
    co_await hf::WaitForSeconds(1);
    time -= 1;
    // Whole minutes first, then what is left over: a time of 125 gives min 2 and sec 5, shown as
    // 02:05.
    min = static_cast<std::int32_t>(std::floor(time / 60.0));
    sec = static_cast<std::int32_t>(std::floor(time - min * 60.0));
    if (TimeLeft) TimeLeft->text = fmt::format("{:02}:{:02}", min, sec);
    GameManager* game = GameManager::Instance();
    if (time == 0 && game && !game->IsGameEnded) {
      endCause_ = {"the countdown ran out", world().time().time, "The clock ran out before the load was in the bay"};
      BeginEnding();
      FinishEnding(TimesUpPanel);
      co_return;
    }
  }
}

void PlayUI::LevelFail() { LevelFail(EndCause{}); }

void PlayUI::LevelFail(EndCause cause) {
  GameManager* game = GameManager::Instance();
  if (!game || game->IsGameEnded) return;
  endCause_ = std::move(cause);
  // Reads endCause_ because cause has just been moved from. An empty text leaves the panel's line
  // as it was.
  if (hf::Text* line = LevelFailMessage.get(); line && !endCause_.told.empty()) line->text = endCause_.told;
  BeginEnding();
  FinishEnding(LevelFailPanel);
}

void PlayUI::LevelComplete() {
  GameManager* game = GameManager::Instance();
  if (!game || game->IsGameEnded) return;
  endCause_ = {"the tractor stood in the bay with its load", world().time().time, "Level complete"};
  BeginEnding();
  if (game->IsOffroadMode)
    SaveGameStatusInOffroadMode();
  else if (game->IsHillMode)
    SaveGameStatusInHillMode();
  else if (game->IsCityMode)
    SaveGameStatusInCityMode();
  else if (game->IsBumpyMode)
    SaveGameStatusInBumpyMode();
  // Without a LevelManager the reward is 0, which is still shown and passed on.
  const std::int32_t reward = LevelManager::Instance ? LevelManager::Instance->RewardAmount : 0;
  if (RewardText) RewardText->text = fmt::format("{}", reward);
  game->UpdateCurrencyStatus(reward);
  FinishEnding(LevelCompletePanel);
}

void PlayUI::BeginEnding() {
  if (GameManager* game = GameManager::Instance()) game->IsGameEnded = true;
  if (SoundManager* sound = SoundManager::instance()) sound->StopSound();
  show(PlayPanel, false);
  show(MobileDragPanel, false);
}

void PlayUI::FinishEnding(const hf::Ref<hf::GameObject>& panel) {
  show(panel, true);
  // WaitForAd ends with a real-time delay, so the zero time scale set below does not hold it up.
  startRoutine("WaitForAd");
  world().time().timeScale = 0;
}

namespace {

// Opens the level after `selected` in `list`: writes 0 under its lock key if it was locked, marks
// it unlocked and saves the store. Nothing after the last level.
void UnlockNextLevel(const LevelItem* selected, LevelList& list, std::int32_t& nextLevelIndex) {
  if (!selected) return;
  // Id serves as the index of the following entry: a level with Id 3 opens list[3], and in a list
  // of 10 the level with Id 10 finds nothing to open. The caller's index is set before the range
  // check, so it can equal the list size.
  nextLevelIndex = selected->Id;
  if (nextLevelIndex < 0 || nextLevelIndex >= static_cast<std::int32_t>(list.size())) return;
  LevelItem* next = list[static_cast<std::size_t>(nextLevelIndex)].get();
  if (!next) return;
  auto& store = hf::prefs();
  const std::string key = next->Name + "IsLocked";
  // A missing key reads as 1, so a level the store has no entry for counts as locked.
  if (store.getInt(key, 1) == 1) {
    store.setInt(key, 0);
    hf::log("Unlocked");
  }
  next->IsLocked = false;
  store.save();
}

}  // namespace

void PlayUI::SaveGameStatusInOffroadMode() {
  if (GameManager* game = GameManager::Instance())
    UnlockNextLevel(game->SelectedOffroadLevel, game->OffroadLevelsDataList, NextLevelIndex);
}

void PlayUI::SaveGameStatusInHillMode() {
  if (GameManager* game = GameManager::Instance())
    UnlockNextLevel(game->SelectedHillLevel, game->HillLevelsDataList, NextLevelIndex);
}

void PlayUI::SaveGameStatusInCityMode() {
  if (GameManager* game = GameManager::Instance())
    UnlockNextLevel(game->SelectedCityLevel, game->CityLevelsDataList, NextLevelIndex);
}

void PlayUI::SaveGameStatusInBumpyMode() {
  if (GameManager* game = GameManager::Instance())
    UnlockNextLevel(game->SelectedBumpyLevel, game->BumpyLevelsDataList, NextLevelIndex);
}
