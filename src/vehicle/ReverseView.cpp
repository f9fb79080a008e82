/*
 * Each frame derives the camera's direction from gear and hitch state, but only for the tractor
 * published in GamePlay::Instance.
 */
#include "vehicle/ReverseView.h"

#include "engine/core/GameObject.h"
#include "engine/vehicle/VehicleController.h"
#include "vehicle/GamePlay.h"

void ReverseView::onUpdate() {
  hf::FollowCamera* camera = DriveCamera.get();
  auto* tractor = gameObject().getComponent<GamePlay>();
  auto* vc = gameObject().getComponent<hf::VehicleController>();
  if (!camera || !tractor || !vc || GamePlay::Instance != tractor) return;
  const bool back = vc->currentGear() < 0 && !tractor->IsTrailerConnected;
  // Snapping only on a change leaves the camera's normal following alone in between.
  if (back == camera->lookBack) return;
  camera->lookBack = back;
  camera->snap();
}
