/*
 * Casts a short ray backwards each frame once GamePlay reports both hitch conditions met, and the
 * first trailer hit stops the tractor and deactivates this object.
 */
#include "vehicle/TrailerAttach.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "vehicle/GamePlay.h"

TrailerAttach* TrailerAttach::Instance = nullptr;

void TrailerAttach::onCreate() { Instance = this; }

void TrailerAttach::onDestroy() {
  // A newer probe may already have taken the slot, so the old one clears just its own entry.
  if (Instance == this) Instance = nullptr;
}

void TrailerAttach::onUpdate() {
  GamePlay* tractor = GamePlay::Instance;
  if (!tractor || !tractor->IsInAttachingPointParking || !tractor->IsDirectionOk) return;
  // Backwards from the tow ball, towards the load's drawbar.
  auto hit = hf::PhysicsWorld::of(world()).raycast(transform().position(), transform().back(), RayCastDistance);
  if (!hit || !hit->gameObject().compareTag("Trailer") || IsAttached) return;
  IsAttached = true;
  gameObject().setActive(false);
  tractor->StopTractor();
  hf::log("Trailer");
}
