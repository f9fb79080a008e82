// The garage: the three tractors on the stand, their stat bars, browsing and buying.
#include "engine/prefs/Prefs.h"
#include "frontend/ClickSound.h"
#include "frontend/MainMenu.h"
#include "state/GameManager.h"
#include "state/GameUtils.h"

#include <string>

namespace {

// Browsing wraps on this number, not on the size of Tractors or TrucksDataList, so both lists need
// three entries for every step to show a tractor.
constexpr int kTractorCount = 3;

void show(const hf::Ref<hf::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}
void fill(const hf::Ref<hf::Image>& bar, float amount) {
  if (bar) bar->setFillAmount(amount);
}

}  // namespace

// Takes the game's choice over into the menu. An index outside the catalog leaves the stand
// untouched; otherwise all tractors are hidden first, so that just one is seen.
void MainMenu::SetViewContents() {
  GameManager* game = GameManager::Instance();
  if (!game || game->SelectedTruckIndex < 0 ||
      game->SelectedTruckIndex >= static_cast<int>(game->TrucksDataList.size()))
    return;
  SelectedTruckIndex = game->SelectedTruckIndex;
  game->SelectedTractor = game->TrucksDataList[static_cast<std::size_t>(SelectedTruckIndex)].get();
  for (int i = 0; i < kTractorCount && i < static_cast<int>(Tractors.size()); ++i) show(Tractors[i], false);
  ShowTruckOnStand();
}

// An unlocked tractor becomes the game's choice simply by being shown. A locked one only offers
// its price, so browsing past it keeps the last unlocked index in GameManager.
void MainMenu::ShowTruckOnStand() {
  GameManager* game = GameManager::Instance();
  if (!game || !game->SelectedTractor) return;
  if (SelectedTruckIndex >= 0 && SelectedTruckIndex < static_cast<int>(Tractors.size()))
    show(Tractors[static_cast<std::size_t>(SelectedTruckIndex)], true);
  const VehicleItem& tractor = *game->SelectedTractor;
  fill(PowerFillBar, tractor.Power);
  fill(SuspensionFillBar, tractor.Suspension);
  fill(BrakesFillBar, tractor.Brakes);
  fill(TorqueFillBar, tractor.Torque);
  if (TruckNameText) TruckNameText->text = "Tractor " + std::to_string(tractor.Id);
  if (!tractor.IsLocked) {
    show(PlayButtonOnTruckSelection, true);
    show(BuyButtonOnTruckSelection, false);
    game->UpdateSelectedTruckIndex(SelectedTruckIndex);
  } else {
    show(PlayButtonOnTruckSelection, false);
    show(BuyButtonOnTruckSelection, true);
    if (TruckPriceText) TruckPriceText->text = std::to_string(tractor.Price);
  }
}

void MainMenu::HideTruckOnStand() {
  if (SelectedTruckIndex >= 0 && SelectedTruckIndex < static_cast<int>(Tractors.size()))
    show(Tractors[static_cast<std::size_t>(SelectedTruckIndex)], false);
}

// Wraps at both ends: 2 + 1 gives 0, and 0 - 1 gives 2.
void MainMenu::UpdateSelectedTruckIndex(int value) {
  SelectedTruckIndex += value;
  if (SelectedTruckIndex >= kTractorCount)
    SelectedTruckIndex = 0;
  else if (SelectedTruckIndex < 0)
    SelectedTruckIndex = kTractorCount - 1;
}

// The old tractor must be hidden before the index moves, since HideTruckOnStand goes by that
// index, and SelectedTractor must be set before ShowTruckOnStand reads the stats from it.
void MainMenu::BrowseTrucks(int step) {
  GameManager* game = GameManager::Instance();
  HideTruckOnStand();
  UpdateSelectedTruckIndex(step);
  if (game && SelectedTruckIndex < static_cast<int>(game->TrucksDataList.size()))
    game->SelectedTractor = game->TrucksDataList[static_cast<std::size_t>(SelectedTruckIndex)].get();
  ShowTruckOnStand();
  frontend::clickSound();
}

void MainMenu::OnTruckSelectionLeftArrowButtonClicked() { BrowseTrucks(-1); }
void MainMenu::OnTruckSelectionRightArrowButtonClicked() { BrowseTrucks(+1); }

void MainMenu::OnBuyTruckButtonClicked() {
  frontend::clickSound();
  GameManager* game = GameManager::Instance();
  if (!game || !game->SelectedTractor) return;
  VehicleItem& tractor = *game->SelectedTractor;
  if (!tractor.IsLocked) return;
  // A balance equal to the price is enough: 500 coins buy a tractor at 500.
  if (game->Currency < tractor.Price) {
    ShowNotificationWithScale(NoCashMsg.get());
    return;
  }
  hf::Prefs& p = hf::prefs();
  // A stored 0 marks the tractor as unlocked; the flag in memory is cleared separately below, so
  // that the garage sees the purchase at once.
  p.setInt(tractor.Name + GameUtils::TAG_IS_LOCKED, 0);
  p.save();
  tractor.IsLocked = false;
  game->UpdateCurrencyStatus(-tractor.Price);
  game->UpdateSelectedTruckIndex(SelectedTruckIndex);
  // Has to follow the charge above, because it shows the stored balance.
  ShowCoins();
  show(PlayButtonOnTruckSelection, true);
  show(BuyButtonOnTruckSelection, false);
  ShowNotificationWithScale(NewTruckUnlockMsg.get());
}

// Only moves panels: the tractor was already chosen when ShowTruckOnStand showed it or when it was
// bought.
void MainMenu::OnTruckSelectionPlayClick() {
  AdjustPanel(ModeSelectionPanel.get(), TruckSelectionPanel.get());
  frontend::clickSound();
}
