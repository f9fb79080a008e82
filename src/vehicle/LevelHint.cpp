#include "vehicle/LevelHint.h"

#include "engine/vehicle/VehicleController.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "state/GameManager.h"
#include "vehicle/GamePlay.h"

namespace {
bool shown(const hf::Ref<hf::GameObject>& o) { return o && o->activeInHierarchy(); }
}  // namespace

std::string LevelHint::currentHint() const {
  GameManager* game = GameManager::Instance();
  if ((game && game->IsGameEnded) || shown(IntroPanel)) return "";
  LevelManager* level = LevelManager::Instance;
  GamePlay* tractor = GamePlay::Instance;
  PlayUI* ui = PlayUI::Instance;
  if (level && shown(level->TractorAttachingPanel)) return "Press Hitch to couple the load";
  if (tractor && tractor->IsTrailerConnected) return "Tow the load to the bay";
  if (ui && shown(ui->ExitVehicleAndAttachTractorButton)) return "Get out and hitch the load";
  if (level && shown(level->FirstPersonCharacter))
    return shown(EnterButton) ? "Get in: press Enter" : "Walk to the tractor";
  if (!shown(DriveCanvas) || !tractor) return "";
  auto* vc = tractor->gameObject().getComponent<hf::VehicleController>();
  if (vc && !vc->engineRunning()) return "Start the engine";
  return "Reverse into the green zone";
}

void LevelHint::onUpdate() {
  if (hf::Text* t = HintText.get()) t->text = currentHint();
}
