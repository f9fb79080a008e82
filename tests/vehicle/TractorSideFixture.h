#pragma once
// A level in miniature for the tractor's side of play: flat ground, the game's managers, the play
// interface's panels, a level object holding its load, and the pieces each test asks for (the
// tractor with its controller and probe, a trailer with its attach point, zones by tag, a plain
// block standing in for the tractor where only the trigger rules matter). Driven by physics steps.
#include "FlatGround.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/effects/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/FollowCamera.h"
#include "engine/vehicle/TrailerWheels.h"
#include "engine/vehicle/VehicleController.h"
#include "level/LevelData.h"
#include "level/PlayUI.h"
#include "scenes/Vehicles.h"
#include "state/GameManager.h"
#include "support/TestWorld.h"
#include "vehicle/GamePlay.h"
#include "vehicle/TrailerAttach.h"
#include "vehicle/TrailerAttachPoint.h"

#include <functional>
#include <string>

namespace hf::test {

class TractorSideTest : public WorldTest {
 protected:
  // Where the pieces stand: the trailer at the origin with its drawbar towards +Z, the tractor
  // facing +Z in front of it, the hitch zone around the pivot's place when coupled.
  static constexpr int kStyle = 0;
  static float coupledZ() { return scenes::trailerEyeOffset(scenes::TrailerKind::Flatbed) + scenes::tractorHitchOffset(kStyle); }

  void SetUp() override {
    WorldTest::SetUp();
    flatGround(w(), 400);
    addSoundManager(w());
    w().build([&] {
      game = w().createObject("GameManager")->addComponent<GameManager>();
      GameObject* uiObject = w().createObject("PlayUI");
      playPanel = panel("PlayPanel", uiObject);
      exitButton = panel("ExitVehicleAndAttachTractorButton", uiObject);
      completePanel = panel("LevelCompletePanel", uiObject);
      failPanel = panel("LevelFailPanel", uiObject);
      driveCamera = w().createObject("DriveMainCamera");
      driveCamera->addComponent<Camera>();
      follow = driveCamera->addComponent<FollowCamera>();
      follow->distance = 8;
      follow->height = 3;
      ui = uiObject->addComponent<PlayUI>();
      ui->PlayPanel = playPanel;
      ui->ExitVehicleAndAttachTractorButton = exitButton;
      ui->LevelCompletePanel = completePanel;
      ui->LevelFailPanel = failPanel;
      ui->DriveMainCamera = driveCamera;
      ui->MinimapBG = panel("MinimapBG", uiObject);
      ui->MinimapObj = panel("MinimapObj", uiObject);
      levelObject = w().createObject("Level");
      level = levelObject->addComponent<LevelData>();
    });
    frames(1);
  }

  GameObject* panel(const char* name, GameObject* parent) {
    GameObject* o = w().createObject(name, parent);
    o->setActive(false);
    return o;
  }

  // The tractor with its level controller and probe, facing +Z with its pivot at (x, 0, z).
  GamePlay* addTractor(float x, float z, float heading = 0) {
    w().build([&] {
      scenes::TractorDef def;
      def.style = kStyle;
      def.position = {x, 0, z};
      def.heading = heading;
      tractor = scenes::buildDrivableTractor(w(), def);
      gamePlay = tractor->addComponent<GamePlay>();
      gamePlay->DriverCamera = tractor->findChild("DriverCamera");
      gamePlay->TopCamera = tractor->findChild("TopCamera");
      gamePlay->DriveCamera = follow;
      gamePlay->BodyCameraTpsDistance = 14;
      gamePlay->BodyCameraTpsHeight = 5;
      probe = tractor->findChild("TrailerProbe")->addComponent<TrailerAttach>();
      follow->target = tractor;
    });
    vc = tractor->getComponent<VehicleController>();
    body = tractor->getComponent<RigidBody>();
    frames(30);  // settle on the suspension
    return gamePlay;
  }

  // The load with this tractor's attach point (active, as after the level's start), the level's
  // load to tow.
  TrailerAttachPoint* addTrailer(const std::string& name = "Trailer") {
    w().build([&] {
      scenes::TrailerDef def;
      def.name = name;
      trailer = scenes::buildTowedTrailer(w(), def);
      GameObject* pointObject = w().createObject("AttachPoint", trailer);
      attachPoint = pointObject->addComponent<TrailerAttachPoint>();
      attachPoint->TractorChain = trailer->findChild("TractorChain");
      attachPoint->WheelColliders = trailer->findChild("WheelColliders");
      attachPoint->RootRigidbody = trailer->getComponent<RigidBody>();
      attachPoint->AttachingJoint = trailer->getComponent<ConfigurableJoint>();
      attachPoint->DriveTrailerScript = trailer->getComponent<TrailerWheels>();
      attachPoint->TractorConnectedAnchor = {0, 0.6f, -scenes::tractorHitchOffset(kStyle)};
      attachPoint->DriveCamera = follow;
      attachPoint->PickPoint = trailer->findChild("PickPoint");
      attachPoint->TpsDistance = 11;
      attachPoint->TpsHeight = 4;
    });
    level->CarToTow = trailer;
    return attachPoint;
  }

  // A trigger volume with a tag, its centre on the ground at (x, z), facing +Z turned by `heading`.
  GameObject* addZone(const char* tag, Vec3 centre, Vec3 size, float heading = 0) {
    GameObject* zone = nullptr;
    w().build([&] {
      zone = w().createObject(tag);
      zone->setTag(tag);
      zone->transform().localPosition = centre;
      zone->transform().localRotation = angleAxis(heading, kUp);
      auto* box = zone->addComponent<BoxCollider>();
      box->setSize(size);
      box->setTrigger(true);
    });
    return zone;
  }

  GameObject* addGate(const char* tag, Vec3 centre) {
    GameObject* gate = addZone(tag, centre, {6, 3, 2});
    gate->addComponent<Animator>()->addBool("GateOpen", false);
    return gate;
  }

  // A block on a kinematic body carrying the tractor's level controller, with `colliders` solid
  // boxes one above the other (1 m cubes): the trigger rules without a vehicle.
  GamePlay* addBlock(Vec3 pivot, int colliders = 1) {
    w().build([&] {
      block = w().createObject("Block");
      block->transform().localPosition = pivot;
      auto* rb = block->addComponent<RigidBody>();
      rb->setKinematic(true);
      for (int i = 0; i < colliders; ++i) {
        GameObject* part = w().createObject("Part" + std::to_string(i), block);
        part->transform().localPosition = {0, 0.5f + float(i), 0};
        part->addComponent<BoxCollider>()->setSize({0.8f, 0.8f, 0.8f});
      }
      gamePlay = block->addComponent<GamePlay>();
    });
    return gamePlay;
  }

  // Runs frames until `n` more physics steps have run, or the game stands still (time scale 0).
  void steps(int n) {
    auto& physics = PhysicsWorld::of(w());
    const auto target = physics.stepCount() + n;
    while (physics.stepCount() < target && w().time().timeScale > 0) frames(1);
  }

  // Runs one physics step at a time until `done` holds (calling `before` ahead of each step);
  // returns the steps taken, -1 when `limit` steps pass first.
  int stepsUntil(const std::function<bool()>& done, int limit, const std::function<void()>& before = {}) {
    for (int i = 1; i <= limit; ++i) {
      if (before) before();
      steps(1);
      if (done()) return i;
    }
    return -1;
  }

  GameManager* game = nullptr;
  PlayUI* ui = nullptr;
  LevelData* level = nullptr;
  GameObject* levelObject = nullptr;
  GameObject* playPanel = nullptr;
  GameObject* exitButton = nullptr;
  GameObject* completePanel = nullptr;
  GameObject* failPanel = nullptr;
  GameObject* driveCamera = nullptr;
  FollowCamera* follow = nullptr;

  GameObject* tractor = nullptr;
  GamePlay* gamePlay = nullptr;
  VehicleController* vc = nullptr;
  RigidBody* body = nullptr;
  TrailerAttach* probe = nullptr;
  GameObject* trailer = nullptr;
  TrailerAttachPoint* attachPoint = nullptr;
  GameObject* block = nullptr;
};

}  // namespace hf::test
