// "TestTrack": a sandbox for the tractor, the hitch and the towing. Flat ground with a hitch zone in
// front of a trailer; a road that turns right and climbs a 12 degree slope to a plateau with a
// parking bay; a gate with an animated arm on a side lane; hills of terrain beyond.
#include "audio/GateSound.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/vehicle/FollowCamera.h"
#include "engine/vehicle/TrailerWheels.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/Scenes.h"
#include "scenes/TestTrackActors.h"
#include "scenes/TestTrackLayout.h"
#include "scenes/TrackHitch.h"
#include "scenes/Vehicles.h"
#include "level/LevelData.h"
#include "vehicle/GamePlay.h"
#include "vehicle/TrailerAttach.h"
#include "vehicle/TrailerAttachPoint.h"
#include "vehicle/VehicleExhaust.h"

#include <cmath>

namespace scenes {

using namespace hf;

namespace {

GameObject* volume(World& w, const char* name, const char* tag, Vec3 pos, Vec3 size, float yaw = 0) {
  GameObject* o = w.createObject(name);
  o->setTag(tag);
  o->transform().localPosition = pos;
  o->transform().localRotation = angleAxis(yaw, kUp);
  auto* c = o->addComponent<BoxCollider>();
  c->setSize(size);
  c->setTrigger(true);
  return o;
}

// The road up: a ramp along +X from rampStart to rampEnd, then a plateau, as one static mesh.
void buildSlope(World& w, const MaterialRef& mat) {
  const float x0 = track::kRampStartX, x1 = track::kRampEndX, x2 = x1 + track::kPlateauLength;
  const float h = track::plateauHeight();
  const float z0 = track::kRoadZ - track::kRoadWidth * 0.5f, z1 = track::kRoadZ + track::kRoadWidth * 0.5f;
  std::vector<Vec3> v{{x0, 0, z0}, {x0, 0, z1}, {x1, h, z0}, {x1, h, z1}, {x2, h, z0}, {x2, h, z1}};
  // Faces up: (b - a) x (c - a) points along +Y.
  std::vector<std::uint32_t> idx{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
  GameObject* slope = w.createObject("Slope");
  slope->addComponent<MeshCollider>()->setMesh(v, idx);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Slope";
  const Vec3 n0 = glm::normalize(Vec3(-h, x1 - x0, 0));
  for (std::size_t i = 0; i < v.size(); ++i) mesh->vertices.push_back({v[i], i < 4 ? n0 : kUp, {v[i].x / 4, v[i].z / 4}});
  mesh->indices = idx;
  slope->addComponent<MeshRenderer>(mesh, mat, true);
}

void buildTerrain(World& w, const MaterialRef& mat) {
  // Rolling hills beyond the track, 120 m square, 41 samples a side.
  constexpr int kRes = 41;
  constexpr float kSize = 120;
  std::vector<float> heights;
  for (int z = 0; z < kRes; ++z)
    for (int x = 0; x < kRes; ++x)
      heights.push_back(3.0f * std::sin(float(x) * 0.3f) * std::cos(float(z) * 0.25f) + 3.0f);
  GameObject* land = w.createObject("Hills");
  land->transform().localPosition = {-60, 0, 40};
  land->addComponent<TerrainCollider>()->setHeights(kRes, kRes, heights, kSize, kSize);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Hills";
  for (int z = 0; z < kRes; ++z)
    for (int x = 0; x < kRes; ++x)
      mesh->vertices.push_back(
          {{x * kSize / (kRes - 1), heights[std::size_t(z * kRes + x)], z * kSize / (kRes - 1)}, kUp, {x * 0.5f, z * 0.5f}});
  for (int z = 0; z + 1 < kRes; ++z)
    for (int x = 0; x + 1 < kRes; ++x) {
      const std::uint32_t a = std::uint32_t(z * kRes + x), b = a + 1, c = a + kRes, d = c + 1;
      mesh->triangle(a, c, b);
      mesh->triangle(b, c, d);
    }
  land->addComponent<MeshRenderer>(mesh, mat, true);
}

void buildTrackGate(World& w) {
  GameObject* gate = volume(w, "Gate", "Gate", track::kGatePosition, {7, 3, 2});
  GateModel model = buildGate(w, "GateModel", 6, gate);
  model.root->transform().localPosition = {0, -track::kGatePosition.y, 0};
  GameObject* post = w.createObject("PostCollider", model.root);
  post->transform().localPosition = {-3, 0.65f, 0};
  post->addComponent<BoxCollider>()->setSize({0.35f, 1.3f, 0.35f});
  // The arm swings up about its hinge while "GateOpen" is true.
  auto* anim = gate->addComponent<Animator>();
  anim->addBool("GateOpen", false);
  anim->addSwing("GateArmOpen", "GateOpen", *model.arm, {0, 0, 85}, 1.2f);
  addGateSound(*gate);
}

// The game's side of the tractor and the trailer, set as a level sets them.
void addTrackGamePlay(GameObject& tractor, GameObject& trailer, FollowCamera& follow) {
  auto* gp = tractor.addComponent<GamePlay>();
  gp->DriverCamera = tractor.findChild("DriverCamera");
  gp->TopCamera = tractor.findChild("TopCamera");
  gp->DriveCamera = &follow;
  gp->BodyCameraTpsDistance = 13;
  gp->BodyCameraTpsHeight = 5;
  GameObject* probe = tractor.findChild("TrailerProbe");
  if (probe) probe->addComponent<TrailerAttach>();
  if (GameObject* smoke = tractor.findChild("ExhaustSmoke"))
    tractor.addComponent<VehicleExhaust>()->SmokeParticle.emplace_back(smoke->getComponent<ParticleSystem>());

  auto* point = tractor.world().createObject("AttachPoint", &trailer)->addComponent<TrailerAttachPoint>();
  point->TractorChain = trailer.findChild("TractorChain");
  point->WheelColliders = trailer.findChild("WheelColliders");
  point->RootRigidbody = trailer.getComponent<RigidBody>();
  point->AttachingJoint = trailer.getComponent<ConfigurableJoint>();
  point->DriveTrailerScript = trailer.getComponent<TrailerWheels>();
  // The tow ball, in the tractor's own space.
  if (probe) point->TractorConnectedAnchor = probe->transform().localPosition;
  point->DriveCamera = &follow;
  point->PickPoint = trailer.findChild("PickPoint");
  point->TpsDistance = 10;
  point->TpsHeight = 4;
}

}  // namespace

void TrackHitch::onUpdate() {
  GamePlay* tractor = GamePlay::Instance;
  TrailerAttach* probe = TrailerAttach::Instance;
  TrailerAttachPoint* point = TrailerAttachPoint::Instance;
  if (hitched || !tractor || !probe || !probe->IsAttached || !point || !tractor->IsDirectionOk) return;
  hitched = true;
  // What the attach button of the hitch view does.
  point->AttachTrailer();
  tractor->ResumeTractor();
  tractor->ResumeEngineSound();
}

void buildTestTrack(World& w) {
  auto grass = makeMaterial("Grass", {0.32f, 0.55f, 0.25f, 1});
  auto road = makeMaterial("Road", {0.35f, 0.35f, 0.37f, 1});
  auto zoneMat = makeMaterial("Zone", {0.2f, 0.9f, 0.3f, 0.35f}, nullptr, ShaderKind::Transparent);
  auto bayMat = makeMaterial("Bay", {0.2f, 0.5f, 1.0f, 0.35f}, nullptr, ShaderKind::Transparent);

  RenderSettings::of(w).skybox = makeSkyMaterial("GreenSky", greenSkyLook());
  GameObject* sun = w.createObject("Sun");
  sun->transform().localRotation = quatFromEuler({50, -30, 0});
  auto* light = sun->addComponent<Light>();
  light->shadows = LightShadows::Soft;

  GameObject* ground = w.createObject("Ground");
  ground->transform().localPosition = {0, -0.5f, 0};
  ground->addComponent<BoxCollider>()->setSize({track::kGroundSize, 1, track::kGroundSize});
  GameObject* groundLook = w.createObject("GroundSurface", ground);
  groundLook->transform().localPosition = {0, 0.5f, 0};
  groundLook->addComponent<MeshRenderer>(Mesh::plane(track::kGroundSize, track::kGroundSize, 8), grass, true);
  buildSlope(w, road);
  buildTerrain(w, grass);

  // The hitch zone in front of the trailer: the tractor's pivot stands in it when it is backed up
  // to the trailer's hitch eye. Its forward is the heading the tractor must match.
  GameObject* zone = volume(w, "HitchZone", "AttachingPointParking", track::kHitchZoneCenter, track::kHitchZoneSize);
  GameObject* zoneLook = w.createObject("Marking", zone);
  zoneLook->transform().localPosition = {0, -track::kHitchZoneCenter.y + 0.02f, 0};
  zoneLook->addComponent<MeshRenderer>(Mesh::plane(track::kHitchZoneSize.x, track::kHitchZoneSize.z), zoneMat);

  TrailerDef trailerDef;
  trailerDef.position = track::kTrailerPosition;
  GameObject* trailer = buildTowedTrailer(w, trailerDef);

  TractorDef tractor;
  tractor.position = track::kTractorStart;
  tractor.heading = track::kTractorStartHeading;
  GameObject* t = buildDrivableTractor(w, tractor);

  GameObject* cam = w.createObject("DriveCamera");
  cam->setTag("MainCamera");
  auto* camera = cam->addComponent<Camera>();
  camera->farClipPlane = 300;
  auto* follow = cam->addComponent<FollowCamera>();
  follow->target = t;
  follow->distance = 9;
  follow->height = 3.5f;

  // The track as a level of its own: the trailer is the load, and its gate opens for the running
  // tractor from the start.
  auto* level = w.createObject("TrackLevel")->addComponent<LevelData>();
  level->CarToTow = trailer;
  level->IsStartingPointGateOpen = true;
  if (t && trailer) {
    addTestTrackActors(w, *t);
    addTrackGamePlay(*t, *trailer, *follow);
    t->addComponent<TrackHitch>();
  }

  buildTrackGate(w);
  GameObject* bay = volume(w, "ParkingBay", "Parking", track::kParkingCenter + Vec3(0, track::plateauHeight() + 1.5f, 0), {9, 3, 6});
  GameObject* bayLook = w.createObject("Marking", bay);
  bayLook->transform().localPosition = {0, -1.48f, 0};
  bayLook->addComponent<MeshRenderer>(Mesh::plane(9, 6), bayMat);
}

}  // namespace scenes
