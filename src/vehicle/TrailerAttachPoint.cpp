#include "vehicle/TrailerAttachPoint.h"

#include "audio/SoundManager.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/FollowCamera.h"
#include "engine/vehicle/TrailerWheels.h"
#include "level/LevelData.h"
#include "vehicle/GamePlay.h"

TrailerAttachPoint* TrailerAttachPoint::Instance = nullptr;

namespace {

// The load that `point` belongs to: the top of its hierarchy, or, once the load rides in the
// tractor's hierarchy (a second press of attach), the object just below the tractor. Null when the
// attach point hangs below the tractor some other way, so that the tractor is never made a child of
// itself.
hf::GameObject* loadOf(hf::GameObject& point, hf::GameObject& tractor) {
  hf::GameObject* o = &point;
  while (o->parent() && o->parent() != &tractor) o = o->parent();
  if (o == &tractor) return nullptr;
  for (hf::GameObject* up = tractor.parent(); up; up = up->parent())
    if (up == o) return nullptr;
  return o;
}

}  // namespace

TrailerAttachPoint::TrailerAttachPoint() {
  registerMethod("AttachTrailer", [this] { AttachTrailer(); });
  registerMethod("SetTrailerPosition", [this] { SetTrailerPosition(); });
}

void TrailerAttachPoint::onCreate() { Instance = this; }

void TrailerAttachPoint::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TrailerAttachPoint::AttachTrailer() {
  GamePlay* tractor = GamePlay::Instance;
  hf::RigidBody* tractorBody = tractor ? tractor->gameObject().getComponent<hf::RigidBody>() : nullptr;
  if (hf::ConfigurableJoint* joint = AttachingJoint.get()) joint->setConnectedBody(tractorBody);
  if (hf::RigidBody* body = RootRigidbody.get()) body->setConstraints(hf::RigidBody::None);
  if (WheelColliders) WheelColliders->setActive(true);
  if (hf::TrailerWheels* wheels = DriveTrailerScript.get()) wheels->setEnabled(true);
  // The load, at the top of this attach point's hierarchy, rides in the tractor's.
  if (tractor)
    if (hf::GameObject* load = loadOf(gameObject(), tractor->gameObject())) load->setParent(&tractor->gameObject());
  if (tractor) tractor->IsTrailerConnected = true;
  if (PickPoint) PickPoint->setActive(false);
  if (SoundManager* sound = SoundManager::instance()) sound->PlayTrailerAttachedSound();
  invoke("SetTrailerPosition", 2);
  if (hf::GameObject* chain = TractorChain.get()) {
    chain->setParent(nullptr);
    chain->setActive(true);
  }
}

void TrailerAttachPoint::SetTrailerPosition() {
  if (hf::ConfigurableJoint* joint = AttachingJoint.get()) {
    joint->setAutoConfigureConnectedAnchor(false);
    joint->setConnectedAnchor(TractorConnectedAnchor);
  }
  if (hf::RigidBody* body = RootRigidbody.get()) {
    body->setVelocity({0, 0, 0});
    body->setAngularVelocity({0, 0, 0});
  }
  if (hf::FollowCamera* follow = DriveCamera.get()) {
    follow->distance = TpsDistance;
    follow->height = TpsHeight;
  }
  if (LevelData::Instance) LevelData::Instance->IsStartingPointGateOpen = true;
  if (GamePlay::Instance) GamePlay::Instance->SetBodyCamera();
  gameObject().setActive(false);
}
