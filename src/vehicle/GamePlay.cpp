/*
 * Ties the tractor to the level: trigger and collision callbacks turn tagged volumes into gate
 * moves, hitch state, failure or completion, while methods registered by name start, freeze and
 * free the tractor and change views. SetEngineSoundVolume finds the engine sound group at start
 * and stores it silent; StartEngine and the stop and resume methods then only switch that group on
 * and off. PlayUI, LevelData, LevelManager and SoundManager are reached through their shared
 * instances and tested for null first, so a scene lacking one skips that part.
 */
#include "vehicle/GamePlay.h"

#include "audio/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/effects/Animator.h"
#include "engine/nav/NavObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/FollowCamera.h"
#include "engine/vehicle/GearSelector.h"
#include "engine/vehicle/VehicleController.h"
#include "level/LevelData.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "state/GameManager.h"

#include <fmt/format.h>

GamePlay* GamePlay::Instance = nullptr;

namespace {

void show(const hf::Ref<hf::GameObject>& object, bool on) {
  if (object) object->setActive(on);
}

void setGateOpen(hf::GameObject& gate, bool open) {
  if (auto* animator = gate.getComponent<hf::Animator>()) animator->setBool("GateOpen", open);
}

// The far clip of the camera on `object`, when it carries one.
void setFarClip(const hf::Ref<hf::GameObject>& object, float metres) {
  if (!object) return;
  if (auto* camera = object->getComponent<hf::Camera>()) camera->farClipPlane = metres;
}

// The first object named `name` that is active in the hierarchy, anywhere in the scene.
hf::GameObject* findActive(hf::GameObject& object, std::string_view name) {
  // An inactive object ends its whole branch, since nothing below it can be active in the
  // hierarchy. The object itself is tested before its children, so a parent wins over a match
  // below it.
  if (!object.activeInHierarchy()) return nullptr;
  if (object.name() == name) return &object;
  for (hf::GameObject* child : object.children())
    if (hf::GameObject* found = findActive(*child, name)) return found;
  return nullptr;
}

hf::GameObject* findActive(hf::World& world, std::string_view name) {
  for (hf::GameObject* root : world.roots())
    if (hf::GameObject* found = findActive(*root, name)) return found;
  return nullptr;
}

}  // namespace

GamePlay::GamePlay() {
  registerMethod("SetCameraFar", [this] { SetCameraFar(); });
  registerMethod("StartEngine", [this] { StartEngine(); });
  registerMethod("StopTractor", [this] { StopTractor(); });
  registerMethod("ResumeTractor", [this] { ResumeTractor(); });
  registerMethod("StopEngineSound", [this] { StopEngineSound(); });
  registerMethod("ResumeEngineSound", [this] { ResumeEngineSound(); });
  registerMethod("SetBodyCamera", [this] { SetBodyCamera(); });
  registerMethod("SetMainCamera", [this] { SetMainCamera(); });
  registerMethod("DisableAllCameras", [this] { DisableAllCameras(); });
}

void GamePlay::onCreate() {
  Instance = this;
  SetCameraFar();
}

void GamePlay::onDestroy() {
  // A newer tractor may already have put itself in Instance from its onCreate; destroying the
  // older one must not clear that.
  if (Instance == this) Instance = nullptr;
}

void GamePlay::SetCameraFar() {
  // Read anew on every call: the pause panel's slider changes it during the level.
  const float far = static_cast<float>(hf::prefs().getInt("CameraFar", 150));
  setFarClip(DriverCamera, far);
  setFarClip(TopCamera, far);
}

void GamePlay::onStart() {
  if (auto* car = gameObject().getComponent<hf::VehicleController>()) car->semiAutomaticGear = true;
  SetEngineSoundVolume();
  if (auto* obstacle = gameObject().getComponent<hf::NavObstacle>()) {
    GameManager* game = GameManager::Instance();
    obstacle->setEnabled(game && game->IsCityMode);
  }
}

void GamePlay::SetEngineSoundVolume() {
  hf::GameObject* group = nullptr;
  for (hf::GameObject* child : gameObject().children())
    if (child->name() == "All Audio Sources") {
      group = child;
      break;
    }
  // Stored even when null: the later show calls then do nothing, so a tractor without the group
  // still runs.
  engineSoundAudioSource = group;
  if (!group) return;
  totalChildsOfEngineSound = static_cast<int>(group->children().size());
  hf::log("{}", totalChildsOfEngineSound);
  SoundManager* sound = SoundManager::instance();
  for (int i = 0; i < totalChildsOfEngineSound; ++i) {
    auto* source = group->children()[static_cast<std::size_t>(i)]->getComponent<hf::AudioSource>();
    // The game's sound setting and the pause's muting reach the tractor through this group.
    if (source && sound) source->setOutput(sound->gameSound);
  }
  // Silent until the engine is started.
  group->setActive(false);
}

// Without a PlayUI the engine, its sounds and the lights still come on; only the panel and the
// minimap are left out.
void GamePlay::StartEngine() {
  if (auto* car = gameObject().getComponent<hf::VehicleController>()) car->startEngine();
  show(engineSoundAudioSource, true);
  PlayUI* ui = PlayUI::Instance;
  if (ui) show(ui->PlayPanel, true);
  show(Lights, true);
  if (ui) {
    show(ui->MinimapBG, true);
    show(ui->MinimapObj, true);
  }
}

void GamePlay::onCollisionEnter(const hf::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->compareTag("Hurdle")) return;
  PlayUI* ui = PlayUI::Instance;
  if (!ui) return;
  show(ui->PlayPanel, false);
  ui->stopRoutine("TimeStart");
  ui->LevelFail({fmt::format("the tractor hit the hurdle \"{}\"", collision.gameObject->name()), world().time().time,
                 "The tractor hit a hurdle"});
}

void GamePlay::onTriggerEnter(hf::Collider& other) {
  hf::GameObject& volume = other.gameObject();
  if (volume.compareTag("LandSliding")) {
    if (hf::GameObject* slide = findActive(world(), "LandSlidingThings"))
      if (hf::GameObject* stones = slide->findChild("Stones")) stones->setActive(true);
  } else if (volume.compareTag("Water")) {
    if (PlayUI::Instance)
      PlayUI::Instance->LevelFail({fmt::format("the tractor drove into the water \"{}\"", volume.name()),
                                   world().time().time, "The tractor drove into the water"});
  }
}

void GamePlay::onTriggerStay(hf::Collider& other) {
  hf::GameObject& volume = other.gameObject();
  if (volume.compareTag("Gate")) {
    auto* car = gameObject().getComponent<hf::VehicleController>();
    // Tested on every stay rather than on entry, so a tractor already standing in the volume opens
    // the gate once its engine runs.
    if (LevelData::Instance && LevelData::Instance->IsStartingPointGateOpen && car && car->engineRunning())
      setGateOpen(volume, true);
  } else if (volume.compareTag("Gate2")) {
    if (IsTrailerConnected) setGateOpen(volume, true);
  } else if (volume.compareTag("AttachingPointParking")) {
    const hf::Bounds b = other.bounds();
    const hf::Vec3 p = transform().position();
    // Strictly inside on x and z; the height does not count.
    if (b.min.x < p.x && b.min.z < p.z && b.max.x > p.x && b.max.z > p.z) {
      IsInAttachingPointParking = true;
      hitchZone_ = &volume;
      // The dot product of two unit forwards is the cosine of the angle between them, so 0.999
      // allows about 2.56 degrees: 2 degrees off gives 0.9994 and passes, 3 degrees gives 0.9986
      // and does not.
      if (glm::dot(transform().forward(), volume.transform().forward()) > 0.999f && !IsDirectionOk)
        IsDirectionOk = true;
    }
  } else if (volume.compareTag("Parking")) {
    if (!IsTrailerConnected) return;
    // The test comes before the increment: with the count starting at 0, the 52nd hitched stay
    // notification is the first to find 51 and complete the level. Leaving the bay does not reset
    // the count, so separate stays add up.
    if (ParkingStayTime > 50 && PlayUI::Instance) PlayUI::Instance->LevelComplete();
    ++ParkingStayTime;
  }
}

void GamePlay::onTriggerExit(hf::Collider& other) {
  hf::GameObject& volume = other.gameObject();
  if (volume.compareTag("Gate")) {
    setGateOpen(volume, false);
  } else if (volume.compareTag("AttachingPointParking")) {
    IsDirectionOk = true;
    IsInAttachingPointParking = false;
    hitchZone_.reset();
  }
}

void GamePlay::StopTractor() {
  // A kinematic body is no longer moved by forces, so the tractor holds still while the load is
  // coupled; ResumeTractor has to undo both this and the disabled controller.
  if (auto* body = gameObject().getComponent<hf::RigidBody>()) body->setKinematic(true);
  if (auto* car = gameObject().getComponent<hf::VehicleController>()) car->setEnabled(false);
  if (PlayUI::Instance) show(PlayUI::Instance->ExitVehicleAndAttachTractorButton, true);
}

void GamePlay::ResumeTractor() {
  if (auto* body = gameObject().getComponent<hf::RigidBody>()) body->setKinematic(false);
  if (auto* car = gameObject().getComponent<hf::VehicleController>()) car->setEnabled(true);
  if (LevelManager::Instance) LevelManager::Instance->SetCarControlsAfterAttachment();
  // StopTractor leaves the sound group alone, but StopEngineSound may have switched it off in the
  // meantime.
  show(engineSoundAudioSource, true);
}

void GamePlay::StopEngineSound() {
  show(engineSoundAudioSource, false);
  // The reverse beep goes through SoundManager, not through this group, so it needs its own stop.
  // ResumeEngineSound does not bring it back.
  if (SoundManager* sound = SoundManager::instance()) sound->StopReverseBeep();
}

void GamePlay::ResumeEngineSound() { show(engineSoundAudioSource, true); }

void GamePlay::SetBodyCamera() {
  hf::FollowCamera* follow = DriveCamera.get();
  if (follow) {
    // Saved before being overwritten. A second call with no SetMainCamera between would save the
    // body view's own values, so the two calls should alternate.
    CurrentTpsDistance = follow->distance;
    CurrentTpsHeight = follow->height;
    // The bus is longer and taller than the other loads: the view stands back and up.
    const bool bus = LevelData::Instance && LevelData::Instance->CarToTow && LevelData::Instance->CarToTow->name() == "Bus1";
    const float raise = bus ? 2.0f : 0.0f;
    // A body view set to 6 m back and 3 m up becomes 8 and 5 with Bus1 in tow, and stays 6 and 3
    // with another load.
    follow->distance = BodyCameraTpsDistance + raise;
    follow->height = BodyCameraTpsHeight + raise;
  }
  if (PlayUI::Instance) PlayUI::Instance->SetCameraValues();
}

void GamePlay::SetMainCamera() {
  if (hf::FollowCamera* follow = DriveCamera.get()) {
    // The saved values start at 0, so this relies on an earlier SetBodyCamera having found the
    // camera.
    follow->distance = CurrentTpsDistance;
    follow->height = CurrentTpsHeight;
  }
}

void GamePlay::DisableAllCameras() {
  show(DriverCamera, false);
  show(TopCamera, false);
  if (PlayUI::Instance) show(PlayUI::Instance->DriveMainCamera, false);
}

void GamePlay::GearSelectorChanged(int position) {
  SoundManager* sound = SoundManager::instance();
  if (!sound) return;
  // Any other position leaves the beep as it is.
  if (position == hf::GearSelector::Reverse)
    sound->PlayReverseBeep();
  else if (position == hf::GearSelector::Drive || position == hf::GearSelector::Neutral)
    sound->StopReverseBeep();
}
