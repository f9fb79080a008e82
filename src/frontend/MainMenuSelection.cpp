// Mode and level selection: four modes of fifteen levels, the default choice glowing, Play.
#include "ads/AdsManager.h"
#include "engine/core/World.h"
#include "frontend/ClickSound.h"
#include "frontend/MainMenu.h"
#include "promo/CPPopUpAd.h"
#include "state/GameManager.h"

namespace {

// One mode's buttons, glows and catalog list.
struct ModeView {
  const MainMenu::Objects& buttons;
  const MainMenu::Objects& glows;
  LevelList& levels;
};

void show(const hf::Ref<hf::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

void glow(const ModeView& m, std::size_t i, bool on) {
  if (i < m.glows.size()) show(m.glows[i], on);
}

// Unlocked levels become pressable; every glow goes off. Nothing is made non-pressable again.
void checkStatus(const ModeView& m) {
  for (std::size_t i = 0; i < m.buttons.size(); ++i) {
    if (i < m.levels.size() && !m.levels[i]->IsLocked && m.buttons[i])
      if (auto* b = m.buttons[i]->getComponent<hf::Button>()) b->interactable = true;
    glow(m, i, false);
  }
}

// The last level of the unlocked run at the start of the list: it glows and becomes the mode's choice.
void pickDefault(const ModeView& m, std::int32_t& maxIndex, LevelItem*& selected) {
  std::size_t i = 0;
  while (i < m.buttons.size() && i < m.levels.size() && !m.levels[i]->IsLocked) ++i;
  maxIndex = static_cast<std::int32_t>(i) - 1;
  // Level 1 is always open; a catalog without it leaves the choice alone.
  if (i == 0) return;
  glow(m, i - 1, true);
  selected = m.levels[i - 1].get();
}

void pickLevel(const ModeView& m, int level, LevelItem*& selected) {
  if (level < 1 || static_cast<std::size_t>(level) > m.levels.size()) return;
  selected = m.levels[static_cast<std::size_t>(level - 1)].get();
  for (std::size_t i = 0; i < m.glows.size(); ++i) glow(m, i, false);
  glow(m, static_cast<std::size_t>(level - 1), true);
}

}  // namespace

void MainMenu::OnHillOrOffroadModeClick(int Mode) {
  GameManager* game = GameManager::Instance();
  if (game && Mode >= 1 && Mode <= 4) {
    hf::GameObject* panels[] = {HillLevelsPanel.get(), OffroadLevelsPanel.get(), CityLevelsPanel.get(),
                                BumpyLevelsPanel.get()};
    AdjustPanel(panels[Mode - 1], ModeSelectionPanel.get());
    game->IsHillMode = Mode == 1;
    game->IsOffroadMode = Mode == 2;
    game->IsCityMode = Mode == 3;
    game->IsBumpyMode = Mode == 4;
  }
  CheckLevelsStatus();
  GetMaxHillLevelUnlockedIndex();
  GetMaxOffroadLevelUnlockedIndex();
  GetMaxCityLevelUnlockedIndex();
  GetMaxBumpyLevelUnlockedIndex();
  if (CPPopUpAd* popUp = cppopUpAd.get(); popUp && popUp->IsAdLoaded && !IsPopUpAdShown) {
    IsPopUpAdShown = true;
    popUp->OpenPopUpAd();
  }
  frontend::clickSound();
}

void MainMenu::CheckLevelsStatus() {
  GameManager* game = GameManager::Instance();
  if (!game) return;
  checkStatus({HillLevels, HillLevelButtonGlow, game->HillLevelsDataList});
  checkStatus({OffroadLevels, OffroadLevelButtonGlow, game->OffroadLevelsDataList});
  checkStatus({CityLevels, CityLevelButtonGlow, game->CityLevelsDataList});
  checkStatus({BumpyLevels, BumpyLevelButtonGlow, game->BumpyLevelsDataList});
}

void MainMenu::GetMaxHillLevelUnlockedIndex() {
  if (GameManager* game = GameManager::Instance())
    pickDefault({HillLevels, HillLevelButtonGlow, game->HillLevelsDataList}, MaxHillLevelUnlockedIndex,
                game->SelectedHillLevel);
}

void MainMenu::GetMaxOffroadLevelUnlockedIndex() {
  if (GameManager* game = GameManager::Instance())
    pickDefault({OffroadLevels, OffroadLevelButtonGlow, game->OffroadLevelsDataList}, MaxOffroadLevelUnlockedIndex,
                game->SelectedOffroadLevel);
}

void MainMenu::GetMaxCityLevelUnlockedIndex() {
  if (GameManager* game = GameManager::Instance())
    pickDefault({CityLevels, CityLevelButtonGlow, game->CityLevelsDataList}, MaxCityLevelUnlockedIndex,
                game->SelectedCityLevel);
}

void MainMenu::GetMaxBumpyLevelUnlockedIndex() {
  if (GameManager* game = GameManager::Instance())
    pickDefault({BumpyLevels, BumpyLevelButtonGlow, game->BumpyLevelsDataList}, MaxBumpyLevelUnlockedIndex,
                game->SelectedBumpyLevel);
}

void MainMenu::OnHillLevelButtonClick(int level) {
  if (GameManager* game = GameManager::Instance())
    pickLevel({HillLevels, HillLevelButtonGlow, game->HillLevelsDataList}, level, game->SelectedHillLevel);
  frontend::clickSound();
}

void MainMenu::OnOffroadLevelButtonClick(int level) {
  if (GameManager* game = GameManager::Instance())
    pickLevel({OffroadLevels, OffroadLevelButtonGlow, game->OffroadLevelsDataList}, level,
              game->SelectedOffroadLevel);
  frontend::clickSound();
}

void MainMenu::OnCityLevelButtonClick(int level) {
  if (GameManager* game = GameManager::Instance())
    pickLevel({CityLevels, CityLevelButtonGlow, game->CityLevelsDataList}, level, game->SelectedCityLevel);
  frontend::clickSound();
}

void MainMenu::OnBumpyLevelButtonClick(int level) {
  if (GameManager* game = GameManager::Instance())
    pickLevel({BumpyLevels, BumpyLevelButtonGlow, game->BumpyLevelsDataList}, level, game->SelectedBumpyLevel);
  frontend::clickSound();
}

void MainMenu::OnLevelSelectionPlayButtonClick() {
  frontend::clickSound();
  // A second press while the level is on its way (the button stays in view while it slides out)
  // would ask for a second advert and load the level twice.
  if (levelOnItsWay_) return;
  levelOnItsWay_ = true;
  startRoutine("Loading");
}

hf::Routine MainMenu::Loading() {
  if (hf::GameObject* levels = CurrentModeLevelsPanel()) AdjustPanel(LoadingPanel.get(), levels);
  co_await hf::WaitForSecondsRealtime(0.5);
  AdsManager* ads = AdsManager::Instance();
  ads->ShowInterstitial();
  // The wait holds the manager by a reference into the routine's frame: a lambda that owns a
  // reference-counted capture is destroyed twice by this compiler when it stands in a co_await.
  const hf::Ref<AdsManager> released(ads);
  co_await hf::WaitUntil([&released] { return !released || released->MoveOnAfterAd(); });
  co_await hf::WaitForSecondsRealtime(2);
  world().loadScene("GamePlay");
}
