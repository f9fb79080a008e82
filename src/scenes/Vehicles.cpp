#include "scenes/Vehicles.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/nav/NavObstacle.h"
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

BoxCollider* solidBox(GameObject* o, Vec3 size) {
  auto* c = o->addComponent<BoxCollider>();
  c->setSize(size);
  return c;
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

namespace {
// The garage models' measures (scenes/Models.cpp): tractor length and wheel radii by style, the
// trailer's length, bed height and drawbar.
struct TractorShape {
  float length, rearRadius, frontRadius;
};
constexpr TractorShape kTractorShapes[3] = {{3.8f, 0.78f, 0.46f}, {4.2f, 0.85f, 0.5f}, {4.6f, 0.92f, 0.56f}};
float trailerLength(TrailerKind k) { return k == TrailerKind::Tanker ? 5.0f : 5.5f; }
constexpr float kTrailerWidth = 2.2f, kBedY = 1.0f;
// How high each load stands above the bed, metres.
float loadHeight(TrailerKind k) {
  switch (k) {
    case TrailerKind::Flatbed: return 0.1f;
    case TrailerKind::HayBales: return 1.2f;
    case TrailerKind::Tipper: return 1.0f;
    case TrailerKind::Tanker: return 2.0f;
    case TrailerKind::Logs: return 0.95f;
  }
  return 0.1f;
}
}  // namespace

float tractorHitchOffset(int style) { return kTractorShapes[std::clamp(style, 0, 2)].length * 0.5f + 0.4f; }
float trailerEyeOffset(TrailerKind kind) { return trailerLength(kind) * 0.5f + 1.7f; }

GameObject* buildDrivableTractor(World& w, const TractorDef& d) {
  const bool ok = finite(d.position) && std::isfinite(d.heading) && d.mass > 0 && std::isfinite(d.mass) &&
                  positive(d.entryVolume) && d.style >= 0 && d.style <= 2;
  if (!ok) {
    log("Tractor '{}': bad definition, not built", d.name);
    return nullptr;
  }
  const TractorShape& s = kTractorShapes[d.style];
  VehicleModel model = buildTractor(w, d.name, d.style);
  GameObject* root = model.root;
  root->setTag("Player");
  root->transform().localPosition = d.position;
  root->transform().localRotation = angleAxis(d.heading, kUp);
  auto* rb = root->addComponent<RigidBody>();
  rb->setMass(d.mass);
  // Low and towards the big rear wheels: steady on slopes.
  rb->setCenterOfMass({0, s.frontRadius + 0.35f, -0.25f});
  rb->setAngularDrag(1.0f);
  rb->setInterpolate(true);  // followed closely by the camera
  auto* entry = root->addComponent<BoxCollider>();
  entry->setTrigger(true);
  entry->setSize(d.entryVolume);
  entry->setCenter({0, d.entryVolume.y * 0.5f, 0});

  // Solid parts: the chassis and bonnet, and the cab over the rear axle.
  const float L = s.length;
  const float chassisBottom = s.frontRadius - 0.15f, chassisTop = s.frontRadius + 1.1f;
  GameObject* chassis = w.createObject("ChassisCollider", root);
  chassis->transform().localPosition = {0, (chassisBottom + chassisTop) * 0.5f, 0};
  solidBox(chassis, {1.1f, chassisTop - chassisBottom, L * 0.9f});
  const float rearZ = -L * 0.5f + s.rearRadius * 0.9f, cabZ = rearZ + 0.2f;
  const float cabBottom = s.rearRadius + 0.1f, cabTop = s.rearRadius + 2.0f;
  GameObject* cab = w.createObject("CabCollider", root);
  cab->transform().localPosition = {0, (cabBottom + cabTop) * 0.5f, cabZ};
  solidBox(cab, {1.7f, cabTop - cabBottom, 1.6f});
  // Guards over each pair of wheels, so that a post or a cone met by a wheel is hit; they stop well
  // above the ground, which only the wheels' rays touch.
  for (auto [name, front] : {std::pair{"FrontWheelGuard", true}, std::pair{"RearWheelGuard", false}}) {
    const int i = front ? 0 : 2;
    const Vec3 hub = model.wheels[std::size_t(i)]->transform().localPosition;
    const float r = model.wheelRadius[std::size_t(i)];
    const float bottom = std::max(0.3f, 0.5f * r), top = 2 * r;
    GameObject* guard = w.createObject(name, root);
    guard->transform().localPosition = {0, (bottom + top) * 0.5f, hub.z};
    solidBox(guard, {2 * std::fabs(hub.x) + (front ? 0.35f : 0.5f), top - bottom, 1.8f * r});
  }

  // Smoke from the top of the pipe, started and stopped with the engine by the game.
  GameObject* smoke = w.createObject("ExhaustSmoke", root);
  if (model.exhaust) smoke->transform().setPosition(model.exhaust->transform().position());
  ParticleSettings puff = ParticleSettings::exhaustSmoke();
  puff.playOnAwake = false;
  smoke->addComponent<ParticleSystem>(puff);
  // Rain that travels with the tractor, switched on by levels with a rainy look: drops start 12 m up
  // and reach the ground in about a second.
  GameObject* rain = w.createObject("Rain", root);
  rain->transform().localPosition = {0, 12, 4};
  rain->addComponent<ParticleSystem>(ParticleSettings::rain());
  rain->setActive(false);
  // Walkers and other navigation agents keep clear of the tractor while this is enabled.
  auto* keepClear = root->addComponent<NavObstacle>();
  keepClear->size = model.size + Vec3(0.4f, 0, 0.4f);
  keepClear->center = {0, model.size.y * 0.5f, 0};

  auto* vc = root->addComponent<VehicleController>();
  for (int i = 0; i < 4; ++i) {
    VehicleWheel vw;
    vw.position = model.wheels[std::size_t(i)]->transform().localPosition;
    vw.radius = model.wheelRadius[std::size_t(i)];
    vw.steers = i < 2;
    vw.drives = i >= 2;
    vw.handbrake = i >= 2;
    vw.visual = model.wheels[std::size_t(i)];
    vc->addWheel(vw);
  }

  GameObject* probe = w.createObject("TrailerProbe", root);
  probe->transform().localPosition = model.hitchPoint->transform().localPosition;
  // The tow bar under the cab, reaching a little past the tow ball: backing up until the tractor
  // stops against a trailer's drawbar leaves the ball just short of the eye, within reach of the
  // probe's ray, instead of buried in the drawbar where the ray sees nothing.
  {
    const Vec3 ball = probe->transform().localPosition;
    constexpr float kPastBall = 0.05f, kReach = 0.6f;  // metres behind and ahead of the ball
    GameObject* bar = w.createObject("DrawbarCollider", root);
    bar->transform().localPosition = {ball.x, ball.y, ball.z + (kReach - kPastBall) * 0.5f};
    solidBox(bar, {0.2f, 0.15f, kReach + kPastBall});
  }

  GameObject* sounds = w.createObject("All Audio Sources", root);
  GameObject* engine = w.createObject("EngineSound", sounds);
  auto* src = engine->addComponent<AudioSource>();
  src->setClip(engineClip());
  src->setLoop(true);
  src->playOnAwake = false;  // the controller plays it while the engine runs
  src->setVolume(0.6f);
  vc->setEngineSound(src);

  GameObject* driver = w.createObject("DriverCamera", root);
  driver->transform().setPosition(model.driverSeat->transform().position());
  driver->addComponent<Camera>()->fieldOfView = 65;
  driver->setActive(false);
  GameObject* top = w.createObject("TopCamera", root);
  top->transform().localPosition = {0, 18, -6};
  top->transform().localRotation = angleAxis(65, kRight);
  top->addComponent<Camera>();
  top->setActive(false);
  return root;
}

namespace {

// What a towed load is made of besides its model: the body, held until hitched; the solid deck; the
// drawbar (tag "Trailer") from the deck's front to the eye; the joint at the eye; the free-rolling
// wheels (off until hitched); the pick marker and the chain.
struct TowedShape {
  float mass;              // kg
  float length, width;     // of the deck, metres
  float deckBottom, deckHeight;  // metres above the ground, and its height
  float eyeZ, eyeY;        // the drawbar eye ahead of the pivot, metres
  float guideWidth;        // metres across the hitch guide; 0: none
  bool frontCastors = false;  // a road vehicle's front wheels, its steering left free for the tow
};

GameObject* makeTowable(World& w, const VehicleModel& model, const TowedShape& s) {
  GameObject* root = model.root;
  auto* rb = root->addComponent<RigidBody>();
  rb->setMass(s.mass);
  rb->setCenterOfMass({0, s.deckBottom + 0.1f, 0});
  rb->setAngularDrag(0.5f);
  rb->setInterpolate(true);
  // Held in place until it is hitched.
  rb->setConstraints(RigidBody::FreezeAll);

  GameObject* deck = w.createObject("DeckCollider", root);
  deck->transform().localPosition = {0, s.deckBottom + s.deckHeight * 0.5f, 0};
  solidBox(deck, {s.width, s.deckHeight, s.length});
  GameObject* hitch = w.createObject("Hitch", root);
  hitch->setTag("Trailer");
  hitch->transform().localPosition = {0, s.eyeY + 0.05f, (s.length * 0.5f + s.eyeZ) * 0.5f};
  solidBox(hitch, {0.6f, 0.4f, s.eyeZ - s.length * 0.5f});
  const Vec3 eye{0, s.eyeY, s.eyeZ};

  auto* joint = root->addComponent<ConfigurableJoint>();
  joint->setAnchor(eye);
  joint->setLinearMotion(ConfigurableJoint::Motion::Locked, ConfigurableJoint::Motion::Locked,
                         ConfigurableJoint::Motion::Locked);
  // A towing eye: the load pitches over bumps and crests, rolls a little, and swings wide in turns.
  joint->setAngularMotion(ConfigurableJoint::Motion::Limited, ConfigurableJoint::Motion::Limited,
                          ConfigurableJoint::Motion::Limited);
  joint->setAngularXLimits(-30, 30);
  joint->setAngularYLimit(80);
  joint->setAngularZLimit(20);

  GameObject* markers = w.createObject("WheelColliders", root);
  auto* tw = root->addComponent<TrailerWheels>();
  for (std::size_t i = 0; i < model.wheels.size(); ++i) {
    if (!model.wheels[i]) continue;
    GameObject* m = w.createObject(model.wheels[i]->name(), markers);
    m->transform().localPosition = model.wheels[i]->transform().localPosition;
    // The models list the front wheels first (WheelFL, WheelFR).
    tw->addWheel({m, model.wheelRadius[i], model.wheels[i], s.frontCastors && i < 2});
  }
  markers->setActive(false);
  tw->setEnabled(false);

  GameObject* pick = w.createObject("PickPoint", root);
  pick->transform().localPosition = eye + Vec3(0, 0.6f, 0);
  pick->addComponent<MeshRenderer>(Mesh::sphere(0.15f, 10, 8),
                                   makeMaterial("PickMarker", {1, 0.85f, 0.1f, 1}, nullptr, ShaderKind::Unlit));
  if (s.guideWidth > 0) {
    // Tall enough for the tow ball of every tractor, also with the tractor pitched a little. It
    // hangs below the pick marker, so it goes with it at the hitch: a towed load carries no trigger
    // volume over the ground.
    GameObject* guide = w.createObject("HitchGuide", pick);
    guide->setTag("Trailer");
    guide->transform().localPosition =
        Vec3{0, s.eyeY + 0.15f, (s.length * 0.5f + s.eyeZ) * 0.5f} - pick->transform().localPosition;
    auto* box = solidBox(guide, {s.guideWidth, 0.9f, s.eyeZ - s.length * 0.5f});
    box->setTrigger(true);
  }
  GameObject* chain = w.createObject("TractorChain", root);
  chain->transform().localPosition = eye + Vec3(0, 0.05f, 0.15f);
  chain->addComponent<MeshRenderer>(Mesh::box({0.05f, 0.05f, 0.4f}), paint("Chain", {0.35f, 0.35f, 0.38f, 1}));
  chain->setActive(false);
  return root;
}

bool validPlacement(const std::string& name, const Vec3& position, float heading, float mass, const char* what) {
  if (finite(position) && std::isfinite(heading) && mass > 0 && std::isfinite(mass)) return true;
  log("{} '{}': bad definition, not built", what, name);
  return false;
}

void place(GameObject* root, const Vec3& position, float heading) {
  root->transform().localPosition = position;
  root->transform().localRotation = angleAxis(heading, kUp);
}

// A car or bus is towed by its front with an A-frame, the eye ahead of the front bumper, and its
// steering left free: the front wheels trail the way they roll, so the load follows the tractor
// round a bend pivoting on its rear axle instead of being dragged sideways on all four wheels.
constexpr float kTowFrameReach = 1.3f;  // metres from the bumper to the eye
Vec3 roadVehicleSize(RoadVehicleKind k) { return k == RoadVehicleKind::Bus ? Vec3(2.5f, 3.1f, 10.5f) : Vec3(1.8f, 1.45f, 4.2f); }

}  // namespace

GameObject* buildTowedTrailer(World& w, const TrailerDef& d) {
  if (!validPlacement(d.name, d.position, d.heading, d.mass, "Trailer")) return nullptr;
  VehicleModel model = buildTrailer(w, d.name, d.kind);
  place(model.root, d.position, d.heading);
  const float L = trailerLength(d.kind);
  return makeTowable(w, model,
                     {d.mass, L, kTrailerWidth, kBedY - 0.1f, 0.2f + loadHeight(d.kind), trailerEyeOffset(d.kind), 0.6f,
                      d.hitchGuideWidth});
}

float towedCarEyeOffset(RoadVehicleKind kind) { return roadVehicleSize(kind).z * 0.5f + kTowFrameReach; }

GameObject* buildTowedCar(World& w, const TowedCarDef& d) {
  if (!validPlacement(d.name, d.position, d.heading, d.mass, "Car")) return nullptr;
  VehicleModel model = d.kind == RoadVehicleKind::Bus ? buildBus(w, d.name) : buildCar(w, d.name, d.colour);
  place(model.root, d.position, d.heading);
  const Vec3 size = roadVehicleSize(d.kind);
  const float wheel = model.wheelRadius[0];
  GameObject* frame = w.createObject("TowFrame", model.root);
  frame->transform().localPosition = {0, 0.6f, size.z * 0.5f + kTowFrameReach * 0.5f};
  frame->addComponent<MeshRenderer>(Mesh::box({0.5f, 0.08f, kTowFrameReach}), paint("TowFrame", {0.85f, 0.2f, 0.1f, 1}));
  return makeTowable(w, model,
                     {d.mass, size.z, size.x, wheel * 0.6f, size.y - wheel * 0.6f, towedCarEyeOffset(d.kind), 0.6f,
                      d.hitchGuideWidth, true});
}

std::vector<GameObject*> loadCargo(World& w, GameObject& trailer, int count, GameObject* parent) {
  std::vector<GameObject*> out;
  GameObject* deck = trailer.findChild("DeckCollider");
  const auto* deckBox = deck ? deck->getComponent<BoxCollider>() : nullptr;
  if (!deckBox || count <= 0) return out;
  const float top = deck->transform().localPosition.y + deckBox->size().y * 0.5f;
  const float len = deckBox->size().z - 0.6f;
  const int perRow = 2, rows = (count + perRow - 1) / perRow;
  auto crate = paint("Crate", {0.62f, 0.45f, 0.25f, 1});
  for (int i = 0; i < count; ++i) {
    const int row = i / perRow, col = i % perRow;
    const float z = -len * 0.5f + (static_cast<float>(row) + 0.5f) * len / static_cast<float>(rows);
    const Vec3 local{col == 0 ? -0.5f : 0.5f, top + 0.36f, z};
    GameObject* c = w.createObject("Cargo" + std::to_string(i + 1), parent);
    c->setTag("Cargo");
    c->transform().setPositionAndRotation(trailer.transform().transformPoint(local), trailer.transform().rotation());
    c->addComponent<MeshRenderer>(Mesh::box({0.8f, 0.7f, 0.8f}), crate);
    c->addComponent<BoxCollider>()->setSize({0.8f, 0.7f, 0.8f});
    auto* rb = c->addComponent<RigidBody>();
    rb->setMass(40);
    rb->setAnchoredFriction(true);
    out.push_back(c);
  }
  return out;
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
  if (GameObject* pick = trailer.findChild("PickPoint")) pick->setActive(false);
}

}  // namespace scenes
