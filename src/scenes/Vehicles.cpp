#include "scenes/Vehicles.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/TrailerWheels.h"
#include "engine/vehicle/VehicleController.h"

#include <cmath>

namespace scenes {

using namespace hf;

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool positive(const Vec3& v) { return finite(v) && v.x > 0 && v.y > 0 && v.z > 0; }

GameObject* part(World& w, GameObject* parent, const char* name, Vec3 pos, MeshRef mesh, MaterialRef mat) {
  GameObject* o = w.createObject(name, parent);
  o->transform().localPosition = pos;
  if (mesh) o->addComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  return o;
}

BoxCollider* solidBox(GameObject* o, Vec3 size) {
  auto* c = o->addComponent<BoxCollider>();
  c->setSize(size);
  return c;
}

// A wheel lying on its side: a cylinder whose axis is X.
GameObject* wheel(World& w, GameObject* parent, const char* name, Vec3 pos, float radius, float width,
                  const MaterialRef& mat) {
  GameObject* holder = part(w, parent, name, pos, nullptr, nullptr);
  GameObject* tyre = part(w, holder, "Tyre", {0, 0, 0}, Mesh::cylinder(radius, width, 18), mat);
  tyre->transform().localRotation = angleAxis(90, kForward);
  return holder;
}

hf::AudioClipPtr engineClip() {
  // A low, throbbing diesel note that loops.
  Synth s(1.0);
  s.note({0, 1.0, 48, 0, 0.35f, Wave::Saw, 0.01, 0.01, 0, 12, 0.5f, 0});
  s.note({0, 1.0, 96, 0, 0.12f, Wave::Square, 0.01, 0.01, 0, 12, 0.4f, 0});
  s.noise({0, 1.0, 0.05f, 0.01, 0.01, 0, 600, 0});
  return s.normalize(0.6f).seamless(0.05).clip("TractorEngine");
}

}  // namespace

GameObject* buildTractor(World& w, const TractorDef& d) {
  const bool ok = finite(d.position) && std::isfinite(d.heading) && d.mass > 0 && std::isfinite(d.mass) &&
                  positive(d.bodySize) && d.frontWheelRadius > 0 && d.rearWheelRadius > 0 && d.track > 0 &&
                  finite(d.hitchPoint) && positive(d.entryVolume) && std::isfinite(d.clearance);
  if (!ok) {
    log("Tractor '{}': bad definition, not built", d.name);
    return nullptr;
  }
  auto paint = makeMaterial(d.name + "Paint", d.colour);
  auto rubber = makeMaterial("Tyre", {0.08f, 0.08f, 0.08f, 1});
  auto glass = makeMaterial("Glass", {0.55f, 0.7f, 0.8f, 1});

  GameObject* root = w.createObject(d.name);
  root->setTag("Player");
  root->transform().localPosition = d.position;
  root->transform().localRotation = angleAxis(d.heading, kUp);
  auto* rb = root->addComponent<RigidBody>();
  rb->setMass(d.mass);
  // Low and a little to the rear, over the big wheels: steady on slopes.
  rb->setCenterOfMass({0, d.clearance + 0.1f, -0.2f});
  rb->setAngularDrag(1.0f);
  auto* entry = root->addComponent<BoxCollider>();
  entry->setTrigger(true);
  entry->setSize(d.entryVolume);
  entry->setCenter({0, d.entryVolume.y * 0.5f, 0});

  const float bodyY = d.clearance + d.bodySize.y * 0.5f;
  solidBox(part(w, root, "Body", {0, bodyY, 0}, Mesh::box(d.bodySize), paint), d.bodySize);
  const Vec3 cab{d.bodySize.x * 0.8f, 1.2f, d.bodySize.z * 0.38f};
  solidBox(part(w, root, "Cab", {0, d.clearance + d.bodySize.y + cab.y * 0.5f, -d.bodySize.z * 0.18f},
                Mesh::box(cab), glass),
           cab);
  part(w, root, "Exhaust", {0.45f, d.clearance + d.bodySize.y + 0.5f, d.bodySize.z * 0.35f},
       Mesh::cylinder(0.06f, 1.0f, 8), rubber);

  auto* vc = root->addComponent<VehicleController>();
  const float hx = d.track * 0.5f;
  struct W {
    const char* name;
    float x, z, r;
    bool front;
  };
  for (W wd : {W{"WheelFL", -hx, d.frontAxle, d.frontWheelRadius, true}, W{"WheelFR", hx, d.frontAxle, d.frontWheelRadius, true},
               W{"WheelRL", -hx, d.rearAxle, d.rearWheelRadius, false}, W{"WheelRR", hx, d.rearAxle, d.rearWheelRadius, false}}) {
    GameObject* vis = wheel(w, root, wd.name, {wd.x, wd.r, wd.z}, wd.r, wd.front ? 0.3f : 0.45f, rubber);
    VehicleWheel vw;
    vw.position = {wd.x, wd.r, wd.z};
    vw.radius = wd.r;
    vw.steers = wd.front;
    vw.drives = !wd.front;
    vw.handbrake = !wd.front;
    vw.visual = vis;
    vc->addWheel(vw);
  }

  GameObject* probe = w.createObject("TrailerProbe", root);
  probe->transform().localPosition = d.hitchPoint;

  GameObject* sounds = w.createObject("All Audio Sources", root);
  GameObject* engine = w.createObject("EngineSound", sounds);
  auto* src = engine->addComponent<AudioSource>();
  src->setClip(engineClip());
  src->setLoop(true);
  src->playOnAwake = true;
  src->setVolume(0.6f);
  vc->setEngineSound(src);

  GameObject* driver = w.createObject("DriverCamera", root);
  driver->transform().localPosition = {0, d.clearance + d.bodySize.y + 0.9f, -d.bodySize.z * 0.15f};
  driver->addComponent<Camera>()->fieldOfView = 65;
  driver->setActive(false);
  GameObject* top = w.createObject("TopCamera", root);
  top->transform().localPosition = {0, 18, -6};
  top->transform().localRotation = angleAxis(65, kRight);
  top->addComponent<Camera>();
  top->setActive(false);
  return root;
}

GameObject* buildTrailer(World& w, const TrailerDef& d) {
  const bool ok = finite(d.position) && std::isfinite(d.heading) && d.mass > 0 && std::isfinite(d.mass) &&
                  positive(d.deckSize) && d.deckHeight > 0 && d.drawbarLength > 0 && d.wheelRadius > 0 &&
                  std::isfinite(d.axle);
  if (!ok) {
    log("Trailer '{}': bad definition, not built", d.name);
    return nullptr;
  }
  auto paint = makeMaterial(d.name + "Paint", d.colour);
  auto steel = makeMaterial("Steel", {0.35f, 0.35f, 0.38f, 1});
  auto rubber = makeMaterial("Tyre", {0.08f, 0.08f, 0.08f, 1});

  GameObject* root = w.createObject(d.name);
  root->transform().localPosition = d.position;
  root->transform().localRotation = angleAxis(d.heading, kUp);
  auto* rb = root->addComponent<RigidBody>();
  rb->setMass(d.mass);
  rb->setCenterOfMass({0, d.deckHeight + 0.2f, d.axle});
  rb->setAngularDrag(0.5f);
  // Held in place until it is hitched.
  rb->setConstraints(RigidBody::FreezeAll);

  const float deckY = d.deckHeight + d.deckSize.y * 0.5f;
  solidBox(part(w, root, "Deck", {0, deckY, 0}, Mesh::box(d.deckSize), paint), d.deckSize);
  // The drawbar: from the deck's front to the hitch eye, at the tractor's hitch height.
  const float barY = d.deckHeight - 0.1f;
  const float barZ = d.deckSize.z * 0.5f + d.drawbarLength * 0.5f;
  GameObject* hitch = part(w, root, "Hitch", {0, barY, barZ}, Mesh::box({0.6f, 0.15f, d.drawbarLength}), steel);
  hitch->setTag("Trailer");
  solidBox(hitch, {0.6f, 0.4f, d.drawbarLength});
  const Vec3 eye{0, barY, d.deckSize.z * 0.5f + d.drawbarLength};

  auto* joint = root->addComponent<ConfigurableJoint>();
  joint->setAnchor(eye);
  joint->setLinearMotion(ConfigurableJoint::Motion::Locked, ConfigurableJoint::Motion::Locked,
                         ConfigurableJoint::Motion::Locked);
  // A towing eye: the trailer pitches over bumps and crests, rolls a little, and swings wide in turns.
  joint->setAngularMotion(ConfigurableJoint::Motion::Limited, ConfigurableJoint::Motion::Limited,
                          ConfigurableJoint::Motion::Limited);
  joint->setAngularXLimits(-30, 30);
  joint->setAngularYLimit(80);
  joint->setAngularZLimit(20);

  GameObject* wheels = w.createObject("WheelColliders", root);
  auto* tw = root->addComponent<TrailerWheels>();
  const float hx = d.deckSize.x * 0.5f + 0.15f;
  for (auto [name, x] : {std::pair{"WheelL", -hx}, std::pair{"WheelR", hx}}) {
    GameObject* m = wheel(w, wheels, name, {x, d.wheelRadius, d.axle}, d.wheelRadius, 0.3f, rubber);
    tw->addWheel({m, d.wheelRadius});
  }
  wheels->setActive(false);
  tw->setEnabled(false);

  GameObject* pick = part(w, root, "PickPoint", eye + Vec3(0, 0.6f, 0), Mesh::sphere(0.15f, 10, 8),
                          makeMaterial("PickMarker", {1, 0.85f, 0.1f, 1}, nullptr, ShaderKind::Unlit));
  (void)pick;
  GameObject* chain = part(w, root, "TractorChain", eye + Vec3(0, 0.05f, 0.15f), Mesh::box({0.05f, 0.05f, 0.4f}), steel);
  chain->setActive(false);
  return root;
}

void hitchTrailer(GameObject& trailer, GameObject& tractor) {
  auto* joint = trailer.getComponent<ConfigurableJoint>();
  auto* rb = trailer.getComponent<RigidBody>();
  if (!joint || !rb) return;
  joint->setConnectedBody(tractor.getComponent<RigidBody>());
  rb->setConstraints(RigidBody::None);
  if (GameObject* wheels = trailer.findChild("WheelColliders")) wheels->setActive(true);
  if (auto* tw = trailer.getComponent<TrailerWheels>()) tw->setEnabled(true);
  trailer.setParent(&tractor);
}

}  // namespace scenes
