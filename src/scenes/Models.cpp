/*
 * Builds vehicles, gates, trees, houses, fences and stones out of simple shapes, and a showroom
 * scene that sets them out together. A builder makes a root object, hangs coloured parts under it
 * and returns the root, or a struct that also names the nodes a caller will move or switch. Meshes
 * and materials come from two process-wide tables, each looked up by a string under its own lock,
 * so copies of a model share them. In a vehicle +Z is forward, -X is left and y = 0 is the ground
 * under the wheels.
 */
#include "scenes/Models.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTextures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace scenes {

using hf::GameObject;
using hf::MaterialRef;
using hf::Mesh;
using hf::MeshRef;
using hf::Vec3;
using hf::Vec4;
using hf::World;

namespace {

// Meshes of one shape and size are shared by every model that uses them.
MeshRef cached(const std::string& key, const std::function<MeshRef()>& make) {
  // The key must hold every value that shapes the mesh, since a known key returns the stored mesh
  // without calling make. The lock is held while make runs and is not recursive, so make must not
  // call cached itself. Entries are never removed: a shared mesh lives until the program ends, and
  // changing one changes every model that uses it.
  static std::mutex m;
  static std::map<std::string, MeshRef> meshes;
  std::lock_guard lock(m);
  auto& slot = meshes[key];
  if (!slot) slot = make();
  return slot;
}

MeshRef box(const Vec3& s) {
  // The plain {} format writes a float with as many digits as it takes to tell it from its
  // neighbours, so two sizes that differ at all get separate meshes.
  return cached(fmt::format("box {} {} {}", s.x, s.y, s.z), [&] { return Mesh::box(s); });
}
// A wheel: a cylinder turned so that its axle is the X axis.
MeshRef wheelMesh(float radius, float width) {
  return cached(fmt::format("wheel {} {}", radius, width), [&] {
    auto base = Mesh::cylinder(radius, width, 20);
    auto m = std::make_shared<Mesh>();
    m->name = "Wheel";
    // The cylinder stands along Y; a quarter turn about Z lays it along X. The turn is put into
    // the vertices, so the hub's own rotation stays free for spinning and steering.
    m->append(*base, glm::rotate(hf::Mat4(1), glm::radians(90.0f), Vec3(0, 0, 1)));
    return m;
  });
}
MeshRef cylinderAlong(const char* axis, float radius, float length, int segments = 16) {
  return cached(fmt::format("cyl {} {} {} {}", axis, radius, length, segments), [&] {
    auto base = Mesh::cylinder(radius, length, segments);
    // Only the first letter of axis counts: y keeps the upright cylinder, x turns it about Z, and
    // anything else is laid along Z by a turn about X.
    if (axis[0] == 'y') return base;
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    const Vec3 about = axis[0] == 'x' ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    m->append(*base, glm::rotate(hf::Mat4(1), glm::radians(90.0f), about));
    return m;
  });
}

GameObject* node(World& w, const std::string& name, GameObject* parent, const Vec3& at = Vec3(0)) {
  GameObject* o = w.createObject(name, parent);
  o->transform().localPosition = at;
  return o;
}

hf::MeshRenderer* part(World& w, GameObject* parent, const std::string& name, MeshRef mesh, MaterialRef mat,
                       const Vec3& at, const Vec3& euler = Vec3(0), bool isStatic = false) {
  // The position and angles are relative to the parent, so a whole model moves with its root.
  // Trees, houses, fences and stones pass isStatic as true; vehicle and gate parts keep the
  // default false.
  GameObject* o = node(w, name, parent, at);
  if (euler != Vec3(0)) o->transform().setLocalEulerAngles(euler);
  return o->addComponent<hf::MeshRenderer>(std::move(mesh), std::move(mat), isStatic);
}

const Vec4 kTyre(0.08f, 0.08f, 0.08f, 1), kRim(0.75f, 0.72f, 0.2f, 1), kGlass(0.35f, 0.5f, 0.6f, 1),
    kSteel(0.45f, 0.46f, 0.48f, 1), kDark(0.15f, 0.15f, 0.16f, 1), kLamp(1, 0.95f, 0.75f, 1), kTail(0.8f, 0.05f, 0.05f, 1);

// The material comes from paint and is shared by name, so the switch to Unlit reaches every part
// painted under that name. A lamp therefore needs a name that no lit part uses.
MaterialRef lamp(const std::string& name, const Vec4& c) {
  auto m = paint(name, c);
  m->shader = hf::ShaderKind::Unlit;
  return m;
}

// A wheel hub with its tyre and rim; the hub is what the vehicle spins and steers.
GameObject* wheel(World& w, GameObject* parent, const std::string& name, const Vec3& at, float radius, float width,
                  const Vec4& rim) {
  GameObject* hub = node(w, name, parent, at);
  part(w, hub, "Tyre", wheelMesh(radius, width), paint("Tyre", kTyre), Vec3(0));
  // The rim is 2 cm wider than the tyre, so it stands out about 1 cm on both faces instead of
  // lying hidden inside it. The sign of x tells the outer side, and the rim is nudged 1 mm that
  // way.
  const float side = at.x < 0 ? -1.0f : 1.0f;
  // The colour is written into the name with two decimals because paint finds materials by name
  // alone; rims that agree to two decimals share one material.
  part(w, hub, "Rim", wheelMesh(radius * 0.6f, width + 0.02f), paint(fmt::format("Rim{:.2f}{:.2f}{:.2f}", rim.r, rim.g, rim.b), rim),
       Vec3(side * 0.001f, 0, 0));
  return hub;
}

// Two forward beams and their glow, switched on by the headlight button.
GameObject* headlightPair(World& w, GameObject* parent, float halfWidth, float y, float z) {
  GameObject* h = node(w, "Headlights", parent);
  for (float x : {-halfWidth, halfWidth}) {
    GameObject* beam = node(w, x < 0 ? "BeamLeft" : "BeamRight", h, Vec3(x, y, z));
    auto* l = beam->addComponent<hf::Light>();
    l->type = hf::LightType::Spot;
    l->color = Vec3(1, 0.95f, 0.8f);
    l->intensity = 2.5f;
    l->range = 35;
    l->spotAngle = 50;
    beam->transform().setLocalEulerAngles({8, 0, 0});  // dipped a little towards the road
  }
  // Both beams hang under one object, so a single setActive switches the pair. It starts off.
  h->setActive(false);
  return h;
}

// The three measures, in metres, drive the whole layout in buildTractor: length places the axles
// and both ends, frontRadius sets the height of the bonnet and chassis, rearRadius that of the
// cab.
struct TractorStyle {
  Vec4 body, cab, rim;
  float length, rearRadius, frontRadius;
};
constexpr TractorStyle kTractors[3] = {
    {{0.75f, 0.1f, 0.08f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.85f, 0.8f, 0.75f, 1}, 3.8f, 0.78f, 0.46f},
    {{0.15f, 0.5f, 0.15f, 1}, {0.9f, 0.8f, 0.1f, 1}, {0.9f, 0.8f, 0.1f, 1}, 4.2f, 0.85f, 0.5f},
    {{0.12f, 0.3f, 0.7f, 1}, {0.85f, 0.85f, 0.85f, 1}, {0.85f, 0.85f, 0.85f, 1}, 4.6f, 0.92f, 0.56f},
};

}  // namespace

// The colour counts only when the name is new; a later call with the same name and another colour
// gets the first material back. Callers whose colours vary must therefore put the colour or the
// variant into the name. The lock guards the table, not later changes to a material.
MaterialRef paint(const std::string& name, const Vec4& colour) {
  static std::mutex m;
  static std::map<std::string, MaterialRef> materials;
  std::lock_guard lock(m);
  auto& slot = materials[name];
  if (!slot) slot = hf::makeMaterial(name, colour);
  return slot;
}

VehicleModel buildTractor(World& w, const std::string& name, int style, GameObject* parent) {
  // A style outside 0 to 2 takes the nearest look. The tag below keeps the number as given, so
  // style 7 gets materials of its own in the colours of style 2.
  const TractorStyle& s = kTractors[std::clamp(style, 0, 2)];
  VehicleModel v;
  v.root = node(w, name, parent);
  v.body = node(w, "Body", v.root);
  const std::string tag = fmt::format("Tractor{}", style);
  auto body = paint(tag + "Body", s.body), cab = paint(tag + "Cab", s.cab);
  const float L = s.length, rear = s.rearRadius, front = s.frontRadius;
  // The axles are set in from the ends by a share of their wheel's radius. For style 0 (length
  // 3.8, radii 0.78 and 0.46) rearZ is -1.9 + 0.702 = -1.198 and frontZ is 1.9 - 0.506 = 1.394.
  const float rearZ = -L * 0.5f + rear * 0.9f, frontZ = L * 0.5f - front * 1.1f;
  // Chassis, bonnet and engine block, the cab over the rear axle.
  part(w, v.body, "Chassis", box({0.9f, 0.5f, L * 0.9f}), paint("Chassis", kDark), {0, front + 0.1f, 0});
  // The bonnet reaches from -0.05 L to 0.45 L, which is where the grille sits; move one and the
  // other must follow.
  part(w, v.body, "Bonnet", box({1.0f, 0.8f, L * 0.5f}), body, {0, front + 0.7f, L * 0.2f});
  part(w, v.body, "Grille", box({0.9f, 0.6f, 0.05f}), paint("Grille", kDark), {0, front + 0.65f, L * 0.45f});
  // For style 0 cabZ is about -1.0 and cabY is 1.68. The pillars then stand from 1.63 to 2.63 and
  // the roof, from 2.62 to 2.74, closes over their tops.
  const float cabZ = rearZ + 0.2f, cabY = rear + 0.9f;
  part(w, v.body, "CabFloor", box({1.6f, 0.3f, 1.5f}), body, {0, rear + 0.1f, cabZ});
  part(w, v.body, "CabRoof", box({1.7f, 0.12f, 1.6f}), cab, {0, cabY + 1.0f, cabZ});
  for (float x : {-0.78f, 0.78f})
    for (float z : {-0.7f, 0.7f}) part(w, v.body, "Pillar", box({0.08f, 1.0f, 0.08f}), cab, {x, cabY + 0.45f, cabZ + z});
  // The cab's windows are seen through: the driver's view looks out of the windscreen.
  const auto cabGlass = paint("CabGlass", {kGlass.r, kGlass.g, kGlass.b, 0.3f});
  // The see-through glass needs a name apart from the Glass of cars and houses: under one name,
  // whichever was painted first would set the alpha for all.
  part(w, v.body, "Windscreen", box({1.5f, 0.9f, 0.04f}), cabGlass, {0, cabY + 0.45f, cabZ + 0.7f});
  part(w, v.body, "RearWindow", box({1.5f, 0.9f, 0.04f}), cabGlass, {0, cabY + 0.45f, cabZ - 0.7f});
  part(w, v.body, "Seat", box({0.5f, 0.5f, 0.5f}), paint("Seat", kDark), {0, rear + 0.5f, cabZ - 0.2f});
  // Mudguards over the big rear wheels.
  for (float x : {-0.95f, 0.95f})
    part(w, v.body, "Mudguard", box({0.6f, 0.08f, rear * 2.1f}), body, {x, rear * 2 + 0.05f, rearZ});
  // This empty node marks the mouth of the pipe: the pipe is 1.2 m long and centred at front +
  // 1.4, so its top is at front + 2.0. Its lower end is sunk into the bonnet.
  v.exhaust = node(w, "Exhaust", v.body, {0.35f, front + 2.0f, L * 0.32f});
  part(w, v.body, "ExhaustPipe", cylinderAlong("y", 0.06f, 1.2f, 10), paint("Chrome", kSteel), {0.35f, front + 1.4f, L * 0.32f});
  // A viewpoint rather than the seat itself: it hangs 0.95 m above the centre of the Seat box and
  // 0.6 m behind the windscreen.
  v.driverSeat = node(w, "DriverSeat", v.body, {0, cabY + 0.55f, cabZ + 0.1f});

  const float rearX = 0.95f, frontX = 0.75f;
  // The wheels hang under the root beside the body, so moving or tilting the body leaves them
  // where they are. The order front left, front right, rear left, rear right must match
  // wheelRadius. A hub sits at the height of its radius, which puts the tyre on the ground.
  v.wheels[0] = wheel(w, v.root, "WheelFL", {-frontX, front, frontZ}, front, 0.35f, s.rim);
  v.wheels[1] = wheel(w, v.root, "WheelFR", {frontX, front, frontZ}, front, 0.35f, s.rim);
  v.wheels[2] = wheel(w, v.root, "WheelRL", {-rearX, rear, rearZ}, rear, 0.5f, s.rim);
  v.wheels[3] = wheel(w, v.root, "WheelRR", {rearX, rear, rearZ}, rear, 0.5f, s.rim);
  v.wheelRadius = {front, front, rear, rear};

  part(w, v.body, "Drawbar", box({0.2f, 0.15f, 0.6f}), paint("Chassis", kDark), {0, 0.6f, -L * 0.5f - 0.1f});
  // The point lies at the rear tip of the drawbar, 0.6 m up, the same height as a trailer's hitch
  // point, so both stay level when the two points meet.
  v.hitchPoint = node(w, "HitchPoint", v.root, {0, 0.6f, -L * 0.5f - 0.4f});
  // The beams start about level with the front of the lenses. The lenses hang under the body and
  // not under this pair, so they stay visible while the beams are off.
  v.headlights = headlightPair(w, v.body, 0.35f, front + 0.8f, L * 0.46f);
  for (float x : {-0.35f, 0.35f})
    part(w, v.body, "HeadlightLens", box({0.2f, 0.15f, 0.04f}), lamp("LampLens", kLamp), {x, front + 0.8f, L * 0.455f});
  v.lights = node(w, "Lights", v.body);
  for (float x : {-0.7f, 0.7f})
    part(w, v.lights, "TailLamp", box({0.15f, 0.1f, 0.04f}), lamp("TailLamp", kTail), {x, rear + 0.2f, -L * 0.5f});
  v.lights->setActive(false);
  // The width takes in the rear tyres (0.95 + 0.25 on each side). Half the length reaches back to
  // the hitch point: for style 0 that is 4.6 / 2 = 2.3, with the hitch at -2.3.
  v.size = {2.4f, cabY + 1.1f, L + 0.8f};
  return v;
}

// A trailer has no exhaust, driver's seat or headlights, and the builder does not fill those
// fields.
VehicleModel buildTrailer(World& w, const std::string& name, TrailerKind kind, GameObject* parent) {
  VehicleModel v;
  v.root = node(w, name, parent);
  v.body = node(w, "Body", v.root);
  const float L = kind == TrailerKind::Tanker ? 5.0f : 5.5f, W = 2.2f, bedY = 1.0f;
  auto frame = paint("TrailerFrame", Vec4(0.2f, 0.22f, 0.25f, 1));
  const Vec4 colours[] = {{0.55f, 0.35f, 0.15f, 1}, {0.55f, 0.35f, 0.15f, 1}, {0.85f, 0.5f, 0.1f, 1},
                          {0.8f, 0.8f, 0.82f, 1}, {0.3f, 0.45f, 0.25f, 1}};
  // The table is indexed by the number of the kind, so its rows must follow the order of the enum,
  // and a new kind needs a row here as well as a case below.
  auto shell = paint(fmt::format("Trailer{}", static_cast<int>(kind)), colours[static_cast<int>(kind)]);
  part(w, v.body, "Bed", box({W, 0.2f, L}), kind == TrailerKind::Tanker ? frame : shell, {0, bedY, 0});
  // The drawbar reaches forward to the eye that goes over the tractor's tow ball.
  part(w, v.body, "Drawbar", box({0.15f, 0.15f, 1.8f}), frame, {0, 0.75f, L * 0.5f + 0.8f}, {-8, 0, 0});
  // With the points joined in a straight line, a 5.5 m trailer's origin lies 2.3 + 4.45 = 6.75 m
  // behind that of a style 0 tractor.
  v.hitchPoint = node(w, "HitchPoint", v.root, {0, 0.6f, L * 0.5f + 1.7f});
  switch (kind) {
    case TrailerKind::Flatbed: break;
    case TrailerKind::HayBales:
      // Three rows of two bales. A bale's centre is 0.65 above bedY and its radius 0.55, so it
      // rests on the top of the bed, 0.1 above bedY. The two in a row leave 5 cm between them.
      for (int i = 0; i < 3; ++i)
        for (float x : {-0.55f, 0.55f})
          part(w, v.body, "Bale", cylinderAlong("x", 0.55f, 1.05f, 14), paint("Hay", Vec4(0.85f, 0.75f, 0.35f, 1)),
               {x, bedY + 0.65f, -L * 0.33f + i * (L * 0.33f)});
      break;
    case TrailerKind::Tipper:
      for (float x : {-W * 0.5f, W * 0.5f}) part(w, v.body, "Side", box({0.08f, 0.9f, L}), shell, {x, bedY + 0.55f, 0});
      part(w, v.body, "Front", box({W, 0.9f, 0.08f}), shell, {0, bedY + 0.55f, L * 0.5f});
      part(w, v.body, "Tail", box({W, 0.9f, 0.08f}), shell, {0, bedY + 0.55f, -L * 0.5f});
      // The load ends 15 cm below the rim of the walls (1.85 against 2.0) and is inset by 10 cm
      // all round.
      part(w, v.body, "Load", box({W - 0.2f, 0.5f, L - 0.2f}), paint("Soil", Vec4(0.35f, 0.25f, 0.15f, 1)), {0, bedY + 0.6f, 0});
      break;
    case TrailerKind::Tanker:
      part(w, v.body, "Tank", cylinderAlong("z", 0.95f, L - 0.4f, 20), shell, {0, bedY + 1.0f, 0});
      break;
    case TrailerKind::Logs:
      // Logs 0, 2 and 4 lie on the bed; 1 and 3 are raised by 0.3 into the hollows between them.
      for (int i = 0; i < 5; ++i)
        part(w, v.body, "Log", cylinderAlong("z", 0.25f, L, 10), paint("Bark", Vec4(0.4f, 0.28f, 0.16f, 1)),
             {-0.6f + 0.3f * i, bedY + 0.35f + (i % 2) * 0.3f, 0});
      for (float z : {-L * 0.4f, L * 0.4f})
        for (float x : {-W * 0.5f, W * 0.5f}) part(w, v.body, "Stake", box({0.1f, 1.1f, 0.1f}), frame, {x, bedY + 0.6f, z});
      break;
  }
  // The wheel centres are 0.2 m in from the bed's edge, half the tyre's width, so the tyres end
  // flush with it.
  const float r = 0.5f;
  v.wheels[0] = wheel(w, v.root, "WheelFL", {-W * 0.5f + 0.2f, r, L * 0.25f}, r, 0.4f, Vec4(0.6f, 0.6f, 0.6f, 1));
  v.wheels[1] = wheel(w, v.root, "WheelFR", {W * 0.5f - 0.2f, r, L * 0.25f}, r, 0.4f, Vec4(0.6f, 0.6f, 0.6f, 1));
  v.wheels[2] = wheel(w, v.root, "WheelRL", {-W * 0.5f + 0.2f, r, -L * 0.25f}, r, 0.4f, Vec4(0.6f, 0.6f, 0.6f, 1));
  v.wheels[3] = wheel(w, v.root, "WheelRR", {W * 0.5f - 0.2f, r, -L * 0.25f}, r, 0.4f, Vec4(0.6f, 0.6f, 0.6f, 1));
  v.wheelRadius = {r, r, r, r};
  v.lights = node(w, "Lights", v.body);
  for (float x : {-W * 0.45f, W * 0.45f})
    part(w, v.lights, "TailLamp", box({0.2f, 0.1f, 0.04f}), lamp("TailLamp", kTail), {x, bedY - 0.1f, -L * 0.5f - 0.02f});
  // The length is bed plus drawbar, and the drawbar is only in front, so the extent is not centred
  // on the root: a 5.5 m bed runs from -2.75 to the hitch at 4.45.
  v.size = {W, 2.5f, L + 1.8f};
  return v;
}

namespace {

// A car or bus: a lower body, a glass cabin, bumpers, lamps and four wheels.
VehicleModel roadVehicle(World& w, const std::string& name, GameObject* parent, const MaterialRef& body,
                         const Vec3& size, float cabinHeight, float cabinLength, float cabinZ, float radius) {
  VehicleModel v;
  v.root = node(w, name, parent);
  v.body = node(w, "Body", v.root);
  // The cabin's height is taken off the total and the rest is the lower body, whose underside
  // clears the ground by 0.6 of the wheel radius. For the car, 1.45 - 0.55 = 0.9, so the body
  // spans 0.198 to 0.9 and the cabin 0.9 to 1.45. The lower body must stay taller than that
  // clearance.
  const float lowerH = size.y - cabinHeight;
  part(w, v.body, "Lower", box({size.x, lowerH - radius * 0.6f, size.z}), body, {0, radius * 0.6f + (lowerH - radius * 0.6f) * 0.5f, 0});
  part(w, v.body, "Cabin", box({size.x * 0.92f, cabinHeight, cabinLength}), paint("Glass", kGlass),
       {0, lowerH + cabinHeight * 0.5f, cabinZ});
  part(w, v.body, "Roof", box({size.x * 0.94f, 0.08f, cabinLength + 0.05f}), body, {0, size.y, cabinZ});
  for (float z : {-size.z * 0.5f, size.z * 0.5f})
    part(w, v.body, "Bumper", box({size.x + 0.04f, 0.18f, 0.12f}), paint("Bumper", kDark), {0, radius * 0.9f, z});
  v.headlights = headlightPair(w, v.body, size.x * 0.35f, radius * 1.3f, size.z * 0.5f);
  for (float x : {-size.x * 0.35f, size.x * 0.35f})
    part(w, v.body, "HeadlightLens", box({0.25f, 0.12f, 0.04f}), lamp("LampLens", kLamp), {x, radius * 1.3f, size.z * 0.5f + 0.01f});
  v.lights = node(w, "Lights", v.body);
  for (float x : {-size.x * 0.4f, size.x * 0.4f})
    part(w, v.lights, "TailLamp", box({0.25f, 0.12f, 0.04f}), lamp("TailLamp", kTail), {x, radius * 1.3f, -size.z * 0.5f - 0.01f});
  v.lights->setActive(false);
  // For the car the wheel centres come out 0.75 m to the side and 1.57 m ahead of and behind the
  // origin, with the tyres inside the body's width.
  const float wx = size.x * 0.5f - 0.15f, wz = size.z * 0.5f - radius * 1.6f;
  v.wheels[0] = wheel(w, v.root, "WheelFL", {-wx, radius, wz}, radius, 0.25f, kSteel);
  v.wheels[1] = wheel(w, v.root, "WheelFR", {wx, radius, wz}, radius, 0.25f, kSteel);
  v.wheels[2] = wheel(w, v.root, "WheelRL", {-wx, radius, -wz}, radius, 0.25f, kSteel);
  v.wheels[3] = wheel(w, v.root, "WheelRR", {wx, radius, -wz}, radius, 0.25f, kSteel);
  v.wheelRadius = {radius, radius, radius, radius};
  // The hitch point is ahead of the nose, as on a trailer, and not at the rear as on a tractor.
  v.hitchPoint = node(w, "HitchPoint", v.root, {0, radius * 0.9f, size.z * 0.5f + 0.3f});
  v.driverSeat = node(w, "DriverSeat", v.body, {-size.x * 0.2f, lowerH + cabinHeight * 0.5f, cabinZ + cabinLength * 0.2f});
  v.size = size;
  return v;
}

}  // namespace

VehicleModel buildCar(World& w, const std::string& name, const Vec4& colour, GameObject* parent) {
  // The name is built from the colour, so cars of one colour share a material and cars of
  // different colours do not overwrite each other.
  auto body = paint(fmt::format("Car{:.2f}{:.2f}{:.2f}", colour.r, colour.g, colour.b), colour);
  return roadVehicle(w, name, parent, body, {1.8f, 1.45f, 4.2f}, 0.55f, 2.2f, -0.2f, 0.33f);
}

VehicleModel buildBus(World& w, const std::string& name, GameObject* parent) {
  // These sizes put the window line at 3.1 - 1.1 = 2.0 m. The stripe is centred at 1.6 m, below
  // it, and its x of 1.26 lays the 2 cm band on the outside of a body 1.25 m to each side; change
  // the bus's width and the stripe must move too.
  VehicleModel v = roadVehicle(w, name, parent, paint("BusBody", Vec4(0.95f, 0.75f, 0.1f, 1)), {2.5f, 3.1f, 10.5f},
                               1.1f, 10.2f, 0, 0.5f);
  // A band along the sides under the windows.
  for (float x : {-1.26f, 1.26f})
    part(w, v.body, "Stripe", box({0.02f, 0.25f, 10.3f}), paint("BusStripe", Vec4(0.1f, 0.2f, 0.5f, 1)), {x, 1.6f, 0});
  return v;
}

GateModel buildGate(World& w, const std::string& name, float width, GameObject* parent) {
  GateModel g;
  g.width = width;
  g.root = node(w, name, parent);
  auto post = paint("GatePost", Vec4(0.3f, 0.3f, 0.32f, 1));
  part(w, g.root, "PostLeft", box({0.35f, 1.3f, 0.35f}), post, {-width * 0.5f, 0.65f, 0});
  part(w, g.root, "PostRight", box({0.2f, 0.9f, 0.2f}), post, {width * 0.5f, 0.45f, 0});
  // The root is the middle of the opening, but the arm's node sits at the left post and the
  // stripes run from it towards +X, so turning this node swings the whole arm about that post. At
  // 1.1 m the arm passes just above the right post, which is 0.9 m tall.
  g.arm = node(w, "Arm", g.root, {-width * 0.5f, 1.1f, 0});
  // Red and white stripes along the arm, 1 m each.
  const int stripes = std::max(1, static_cast<int>(std::ceil(width)));
  // The count is rounded up and the width shared out evenly, so a stripe is at most 1 m: width 6
  // gives six of 1 m, width 4.5 gives five of 0.9 m. The minimum of one keeps the division defined
  // for a width of zero.
  const float stripe = width / static_cast<float>(stripes);
  for (int i = 0; i < stripes; ++i)
    part(w, g.arm, "Stripe", box({stripe, 0.14f, 0.1f}),
         i % 2 ? paint("GateWhite", Vec4(0.95f, 0.95f, 0.95f, 1)) : paint("GateRed", Vec4(0.85f, 0.1f, 0.1f, 1)),
         {stripe * (i + 0.5f), 0, 0});
  return g;
}

GameObject* buildTree(World& w, const std::string& name, TreeLook look, bool pine, float height, GameObject* parent) {
  // The parts have fixed sizes and only the root is scaled, so trees of any height share the same
  // meshes. A pine of height 6 is scaled by 6 / 5.4, about 1.11, trunk thickness included.
  GameObject* root = node(w, name, parent);
  // Built at a top of 5.4 m (pine) or 5.3 m (round crown), then scaled to the height asked for.
  root->transform().localScale = Vec3(height / (pine ? 5.4f : 5.3f));
  auto trunk = paint("Trunk", Vec4(0.35f, 0.24f, 0.14f, 1));
  const Vec4 leaf = look == TreeLook::Rain ? Vec4(0.12f, 0.3f, 0.12f, 1) : Vec4(0.2f, 0.45f, 0.15f, 1);
  auto leaves = paint(look == TreeLook::Rain ? "LeavesWet" : "Leaves", leaf);
  auto snow = paint("SnowCap", Vec4(0.93f, 0.95f, 0.98f, 1));
  part(w, root, "Trunk", cylinderAlong("y", 0.22f, 2.0f, 8), trunk, {0, 1.0f, 0}, Vec3(0), true);
  if (pine) {
    for (int i = 0; i < 3; ++i) {
      // The tiers have radii 1.6, 1.2 and 0.8 and centres at 2.0, 3.2 and 4.4. Each cone is 2 m
      // tall, so neighbours overlap by 0.8 m and the tip ends at 5.4, the height the scale counts
      // on.
      const float r = 1.6f - 0.4f * i, y = 2.0f + 1.2f * i;
      part(w, root, "Needles", cached(fmt::format("cone {}", r), [&] { return Mesh::cone(r, 2.0f, 10); }),
           look == TreeLook::Snow && i == 2 ? snow : leaves, {0, y, 0}, Vec3(0), true);
    }
    if (look == TreeLook::Snow)
      part(w, root, "Snow", cached("cone snow", [] { return Mesh::cone(1.25f, 0.5f, 10); }), snow, {0, 2.85f, 0}, Vec3(0), true);
  } else {
    part(w, root, "Crown", cached("crown", [] { return Mesh::sphere(1.7f, 12, 8); }),
         look == TreeLook::Snow ? snow : leaves, {0, 3.6f, 0}, Vec3(0), true);
    part(w, root, "Crown2", cached("crown2", [] { return Mesh::sphere(1.1f, 10, 6); }), leaves, {0.9f, 3.0f, 0.4f},
         Vec3(0), true);
  }
  return root;
}

GameObject* buildHouse(World& w, const std::string& name, const Vec3& size, const Vec4& wall, const Vec4& roof,
                       GameObject* parent) {
  GameObject* root = node(w, name, parent);
  auto wallMat = paint(fmt::format("Wall{:.2f}{:.2f}{:.2f}", wall.r, wall.g, wall.b), wall);
  auto roofMat = paint(fmt::format("Roof{:.2f}{:.2f}{:.2f}", roof.r, roof.g, roof.b), roof);
  part(w, root, "Walls", box(size), wallMat, {0, size.y * 0.5f, 0}, Vec3(0), true);
  // A gable: two ramps meeting along the ridge over the middle (their high sides back to back).
  const float rise = size.x * 0.35f;
  // Despite its name this is the full size of one ramp, which covers half the roof. Its X runs
  // along the house's depth once turned. For a 10 x 6 x 8 house it is 8.4 long, 3.5 high and 5.3
  // deep: 0.2 m over at each gable end, 0.3 m at the eaves, with the ridge at 9.5 m.
  const Vec3 half(size.z + 0.4f, rise, size.x * 0.5f + 0.3f);
  const MeshRef ramp = cached(fmt::format("wedge {} {} {}", half.x, half.y, half.z), [&] { return Mesh::wedge(half); });
  // A ramp is high at its -Z end: turned by -90° that end faces +X, towards the ridge.
  part(w, root, "RoofLeft", ramp, roofMat, {-half.z * 0.5f, size.y + rise * 0.5f, 0}, {0, -90, 0}, true);
  part(w, root, "RoofRight", ramp, roofMat, {half.z * 0.5f, size.y + rise * 0.5f, 0}, {0, 90, 0}, true);
  // The door and windows are on the +Z wall only, so the yaw a caller gives the root decides which
  // way the front looks.
  part(w, root, "Door", box({1.0f, 2.1f, 0.08f}), paint("Door", Vec4(0.4f, 0.25f, 0.15f, 1)), {0, 1.05f, size.z * 0.5f + 0.02f},
       Vec3(0), true);
  for (float x : {-size.x * 0.3f, size.x * 0.3f})
    part(w, root, "Window", box({1.0f, 0.9f, 0.06f}), paint("Glass", kGlass), {x, size.y * 0.6f, size.z * 0.5f + 0.02f},
         Vec3(0), true);
  return root;
}

GameObject* buildFence(World& w, const std::string& name, float length, GameObject* parent) {
  // The root is at one end of the fence, not its middle; the posts and rails run from it to +X.
  GameObject* root = node(w, name, parent);
  auto wood = paint("FenceWood", Vec4(0.55f, 0.4f, 0.25f, 1));
  // Posts stand about 2 m apart, with one at each end: 16 m gives 9 posts at 2 m, 5 m gives 4
  // posts at 1.67 m. The minimum of two also keeps the divisor below from being zero.
  const int posts = std::max(2, static_cast<int>(std::round(length / 2.0f)) + 1);
  const float step = length / static_cast<float>(posts - 1);
  for (int i = 0; i < posts; ++i)
    part(w, root, "Post", box({0.12f, 1.1f, 0.12f}), wood, {i * step, 0.55f, 0}, Vec3(0), true);
  for (float y : {0.45f, 0.9f})
    part(w, root, "Rail", box({length, 0.1f, 0.05f}), wood, {length * 0.5f, y, 0.07f}, Vec3(0), true);
  return root;
}

GameObject* buildStone(World& w, const std::string& name, float size, int seed, GameObject* parent) {
  GameObject* root = node(w, name, parent);
  // A sphere pushed in and out by a few bumps, different for each seed.
  const int variant = ((seed % 4) + 4) % 4;
  // A remainder keeps the sign of the seed, so 4 is added and the remainder taken again: seed -3
  // gives variant 1. Any seed thus lands on 0 to 3, and all stones share four meshes.
  auto mesh = cached(fmt::format("stone {}", variant), [variant] {
    auto m = Mesh::sphere(0.5f, 10, 7);
    for (auto& v : m->vertices) {
      // The sphere's radius is 0.5, so doubling gives a direction of length 1. The factor stays
      // between 0.72 and 1.28, and the height is then flattened to 0.7.
      const Vec3 d = v.position * 2.0f;
      const float bump = 1 + 0.18f * std::sin(d.x * (3 + variant) + variant) * std::cos(d.z * 2.5f - variant) +
                         0.1f * std::sin(d.y * 4 + variant * 1.7f);
      v.position *= bump;
      v.position.y *= 0.7f;
    }
    return m;
  });
  static const auto rockTexture = hf::ProceduralTextures::make(hf::GroundKind::Rock, false, 128);
  auto mat = paint("Stone", Vec4(0.75f, 0.73f, 0.7f, 1));
  // The material is shared by all stones, so the texture is set only while it has none.
  if (!mat->mainTexture()) mat->setMainTexture(rockTexture);
  // The yaw sets apart stones of one variant: seeds 1 and 5 share a mesh but are turned by 47 and
  // 235 degrees. A centre at 0.3 of the size, below the flattened half height of about 0.35, sinks
  // the base a little into the ground.
  auto* r = part(w, root, "Rock", mesh, mat, {0, size * 0.3f, 0}, {0, static_cast<float>(seed * 47 % 360), 0}, true);
  // The scale goes on the rock and not on the root, whose scale would multiply the height offset
  // above a second time.
  r->gameObject().transform().localScale = Vec3(size);
  return root;
}

}  // namespace scenes

#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace scenes {

void buildModelShowroom(World& w) {
  using namespace hf;
  auto& looks = RenderSettings::of(w);
  looks.skybox = makeSkyMaterial("GreenSky", greenSkyLook());

  GameObject* sun = w.createObject("Directional Light");
  sun->transform().setEulerAngles({50, -30, 0});
  auto* light = sun->addComponent<Light>();
  light->shadows = LightShadows::Soft;

  GameObject* cam = w.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().localPosition = {0, 7, -22};
  cam->transform().setEulerAngles({14, 0, 0});
  cam->addComponent<Camera>()->farClipPlane = 300;

  // The field: grass with a rocky band, a road across it.
  GameObject* ground = w.createObject("Terrain");
  // The terrain extends from its corner, so shifting it by half its 300 m side centres it on the
  // origin.
  ground->transform().localPosition = {-150, 0, -150};
  auto* terrain = ground->addComponent<Terrain>();
  terrain->terrainData = std::make_shared<TerrainData>(65, Vec3(300, 30, 300));
  auto& data = *terrain->terrainData;
  data.layers = {{ProceduralTextures::make(GroundKind::Grass), {8, 8}}, {ProceduralTextures::make(GroundKind::Rock), {10, 10}}};
  for (int z = 0; z < data.resolution(); ++z)
    for (int x = 0; x < data.resolution(); ++x) {
      // Hills rise towards the far edge, rock on their tops.
      const float t = static_cast<float>(z) / (data.resolution() - 1);
      // The ground is flat up to 0.6 of the depth, which is z = 30 in the world, and then rises to
      // at most 0.4 at the far edge, with a sine along x to vary the hilltops.
      const float h = std::max(0.0f, t - 0.6f) * (0.6f + 0.4f * std::sin(x * 0.4f));
      data.setHeight(x, z, h);
      // The weights follow the order of the layers, grass then rock, and add up to 1. Rock takes
      // over fully once h reaches 1/6.
      data.setWeights(x, z, Vec4(1 - std::min(h * 6, 1.0f), std::min(h * 6, 1.0f), 0, 0));
    }
  GameObject* road = w.createObject("Road");
  // Raised by 2 cm so that it does not flicker against the flat terrain; the quarter turn lays its
  // 120 m length along X.
  road->transform().localPosition = {0, 0.02f, 10};
  road->transform().setEulerAngles({0, 90, 0});
  auto roadMat = makeMaterial("RoadMat", Vec4(1), ProceduralTextures::make(GroundKind::Road));
  roadMat->textureScale = {1, 20};
  road->addComponent<MeshRenderer>(Mesh::plane(6, 120, 1), roadMat, true);

  for (int i = 0; i < 3; ++i) buildTractor(w, fmt::format("Tractor{}", i + 1), i).root->transform().localPosition = {-9.0f + 9 * i, 0, 0};
  auto trailer = buildTrailer(w, "Trailer", TrailerKind::HayBales);
  trailer.root->transform().localPosition = {-9, 0, 12};
  buildTrailer(w, "Tipper", TrailerKind::Tipper).root->transform().localPosition = {-2, 0, 12};
  buildTrailer(w, "Tanker", TrailerKind::Tanker).root->transform().localPosition = {4, 0, 12};
  buildTrailer(w, "Logs", TrailerKind::Logs).root->transform().localPosition = {10, 0, 12};
  auto car = buildCar(w, "Car", Vec4(0.2f, 0.35f, 0.8f, 1));
  car.root->transform().localPosition = {16, 0, 2};
  auto bus = buildBus(w, "Bus1");
  bus.root->transform().localPosition = {24, 0, 8};
  auto gate = buildGate(w, "Gate", 6);
  gate.root->transform().localPosition = {0, 0, 22};
  buildHouse(w, "House", {8, 4, 6}, Vec4(0.9f, 0.85f, 0.75f, 1), Vec4(0.6f, 0.2f, 0.15f, 1))->transform().localPosition = {-22, 0, 30};
  buildFence(w, "Fence", 30)->transform().localPosition = {-30, 0, 20};
  for (int i = 0; i < 12; ++i) {
    // Stepping the look by three and the shape by two shows each look both as a pine and with a
    // round crown: 0 and 6 are snowy pines, 3 and 9 snowy round trees.
    GameObject* t = buildTree(w, fmt::format("Tree{}", i), i % 3 == 0 ? TreeLook::Snow : TreeLook::Green, i % 2 == 0,
                              5 + (i % 4), nullptr);
    t->transform().localPosition = {-40.0f + i * 7, 0, 40.0f + (i % 3) * 6};
  }
  for (int i = 0; i < 6; ++i)
    buildStone(w, fmt::format("Stone{}", i), 0.8f + 0.3f * (i % 3), i)->transform().localPosition = {20.0f + i * 2.5f, 0, 22};

  GameObject* canvasObject = w.createObject("Canvas");
  canvasObject->addComponent<Canvas>();
  GameObject* title = w.createObject("Title", canvasObject);
  // Anchored to the middle of the top edge, so the title stays there whatever the canvas's size.
  title->addComponent<RectTransform>()->place({0.5f, 1}, {0, -70}, {1400, 110});
  auto* text = title->addComponent<Text>();
  text->text = "Haulfield — model showroom";
  text->fontSize = 72;
}

}  // namespace scenes
