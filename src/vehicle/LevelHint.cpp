/*
 * Works out one hint from the level's state and writes it to the texts each frame. current() is a
 * ladder of tests whose order matters: the first that holds returns, so later ones can rely on
 * earlier ones having failed. It stores nothing, so a call between frames gives the state of that
 * moment.
 */
#include "vehicle/LevelHint.h"

#include "engine/vehicle/VehicleController.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "state/GameManager.h"
#include "vehicle/GamePlay.h"

namespace {
bool shown(const hf::Ref<hf::GameObject>& o) { return o && o->activeInHierarchy(); }
}  // namespace

LevelHint::Hint LevelHint::current() const {
  GameManager* game = GameManager::Instance();
  PlayUI* ui = PlayUI::Instance;
  // No hint over the intro, the pause panel or an ending.
  if ((game && game->IsGameEnded) || shown(IntroPanel) || (ui && shown(ui->PausePanel))) return {};
  LevelManager* level = LevelManager::Instance;
  GamePlay* tractor = GamePlay::Instance;
  if (level && shown(level->TractorAttachingPanel))
    return {"Press Hitch to couple the load", "Enter, A on a gamepad, or the Hitch button"};
  // Tested before the exit button and the canvases, so once the load is hitched the towing hint
  // wins whichever of them is still shown.
  if (tractor && tractor->IsTrailerConnected)
    return {"Tow the load to the bay", "Drive: W, Up, right trigger, or gear D and Gas. The bay is blue on the map"};
  if (ui && shown(ui->ExitVehicleAndAttachTractorButton))
    return {"Get out and hitch the load", "E or Enter, A on a gamepad, or the button"};
  // The on-foot canvas says how to walk and how to get in.
  if (level && shown(level->FirstPersonCharacter))
    return {shown(EnterButton) ? "Get in the tractor" : "Walk to the tractor", ""};
  if (!shown(DriveCanvas) || !tractor) return {};
  auto* vc = tractor->gameObject().getComponent<hf::VehicleController>();
  // A missing controller is treated like a running engine and falls through to the reversing
  // hints.
  if (vc && !vc->engineRunning()) return {"Start the engine", "Enter, A on a gamepad, or the Start engine button"};
  if (shown(CouplingGuide))
    return {"Reverse into the green zone", "Back up slowly in line: the tractor stops at the drawbar"};
  return {"Reverse into the green zone",
          "Back up: S, Down, left trigger, or R + Gas. Steer: A/D, left stick, mouse across Gas"};
}

void LevelHint::onUpdate() {
  const Hint h = current();
  if (hf::Text* t = HintText.get()) t->text = h.step;
  if (hf::Text* t = KeysText.get()) t->text = h.keys;
  // Switched only when it differs from the wanted state; an empty step hides the strip.
  if (hf::GameObject* b = Backdrop.get(); b && b->activeSelf() != !h.step.empty()) b->setActive(!h.step.empty());
}
