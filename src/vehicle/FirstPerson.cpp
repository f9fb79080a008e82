/*
 * Shows the way into the tractor while the character overlaps a collider tagged Player, and on the
 * button's click swaps the on-foot objects for the driving ones. The object references may be
 * empty: show skips those, so a scene can leave some out.
 */
#include "vehicle/FirstPerson.h"

#include "ads/AdsManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "vehicle/GamePlay.h"

namespace {
void show(const hf::Ref<hf::GameObject>& object, bool on) {
  if (object) object->setActive(on);
}
}  // namespace

FirstPerson::FirstPerson() {
  registerMethod("OnEnterButtonClick", [this] { OnEnterButtonClick(); });
}

void FirstPerson::onTriggerEnter(hf::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  show(EnterText, true);
  show(EnterButton, true);
}

void FirstPerson::onTriggerExit(hf::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  show(EnterText, false);
  show(EnterButton, false);
}

void FirstPerson::OnEnterButtonClick() {
  // The entry volume goes with the player: no prompt can come back.
  if (GamePlay* tractor = GamePlay::Instance)
    if (auto* volume = tractor->gameObject().getComponent<hf::BoxCollider>()) volume->setEnabled(false);
  show(DriveCanvas, true);
  show(FPCanvas, false);
  show(InstructionText, false);
  show(EnterText, false);
  show(DriveMainCamera, true);
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowSingleBanner();
  // Deactivates the object this component itself sits on, so it comes after the other switches.
  gameObject().setActive(false);
  hf::log("Enter");
}
