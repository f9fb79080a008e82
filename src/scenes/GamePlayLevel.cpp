// The level entries of "GamePlay": fifteen level objects per mode, each holding its three markers,
// and the selected level's content built in full from its file under its level object: the load
// with its attach points and cargo, the intro and hitch cameras, the hitch zone, gates, the bay,
// hurdles, water, mud, the landslide, bumps, buildings, traffic, decoration and the level's end.
#include "audio/GateSound.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "scenes/GamePlayBuild.h"
#include "scenes/GamePlayLayout.h"
#include "scenes/Models.h"
#include "scenes/Vehicles.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <string>

namespace scenes::gameplay {

using namespace hf;

namespace {

// Indexed by mode in the same order as b.levels: mode 1 gives the parent "OffroadLevels" with
// children "OffroadLevel01" to "OffroadLevel15".
constexpr const char* kModeGroups[3] = {"HillLevels", "OffroadLevels", "CityLevels"};
constexpr const char* kModeLevelNames[3] = {"HillLevel", "OffroadLevel", "CityLevel"};

// Headings are degrees about the up axis. This and forwardOf must agree: 0 looks along +Z and 90
// along +X.
Quat yaw(float degrees) { return angleAxis(degrees, kUp); }

// Position and heading are local to the parent. With the level object as parent they are level
// coordinates; under a volume they would count from its centre.
GameObject* marker(World& w, const char* name, GameObject* parent, const Vec3& p, float heading) {
  GameObject* o = w.createObject(name, parent);
  o->transform().localPosition = p;
  o->transform().localRotation = yaw(heading);
  return o;
}

// A trigger box around `centre`, so it reports overlaps without blocking. Callers raise the centre
// by half the height to stand the box on the ground: 3 m tall, raised 1.5 m.
GameObject* volume(World& w, const char* name, const char* tag, GameObject* parent, const Vec3& centre,
                   const Vec3& size, float heading) {
  GameObject* o = marker(w, name, parent, centre, heading);
  o->setTag(tag);
  auto* c = o->addComponent<BoxCollider>();
  c->setSize(size);
  c->setTrigger(true);
  return o;
}

// A coloured marking on the ground under a volume whose centre is `lift` metres up.
void marking(World& w, GameObject* volumeObj, float width, float length, float lift, const MaterialRef& mat) {
  // The volume's origin is its centre, so the plane goes back down by the same `lift` the caller
  // raised it by, then up 7 cm to stay clear of the ground surface. A lift of 1.5 gives a local y
  // of -1.43.
  GameObject* o = w.createObject("Marking", volumeObj);
  o->transform().localPosition = {0, -lift + 0.07f, 0};
  auto* r = o->addComponent<MeshRenderer>(Mesh::plane(width, length), mat);
  r->castShadows = false;
}

// The blocking counterpart of volume(): the box is not made a trigger, and `localCentre` is
// measured from the parent's origin.
GameObject* solid(World& w, const char* name, GameObject* parent, const Vec3& localCentre, const Vec3& size) {
  GameObject* o = w.createObject(name, parent);
  o->transform().localPosition = localCentre;
  o->addComponent<BoxCollider>()->setSize(size);
  return o;
}

// Unit vector on the ground for a heading: 0 gives (0, 0, 1), 90 gives (1, 0, 0). Callers derive
// the right-hand side from it as {f.z, 0, -f.x}, which is +X at heading 0.
Vec3 forwardOf(float heading) { return {std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading))}; }

// Builds the load at its place in the file and records it with its attach points and cargo in
// b.content. Cars and buses come from the towed car builder, every other kind from the trailer
// builder.
void buildLoad(Build& b, GameObject* level) {
  World& w = b.w;
  const auto& load = b.layout.load;
  const Vec3 p = b.at(load.x, load.z, 0.02f);
  GameObject* root = nullptr;
  switch (load.kind) {
    case levels::LoadKind::Car:
    case levels::LoadKind::Bus: {
      TowedCarDef d;
      d.kind = load.kind == levels::LoadKind::Bus ? RoadVehicleKind::Bus : RoadVehicleKind::Car;
      d.name = load.kind == levels::LoadKind::Bus ? "Bus1" : "Car";
      d.position = p;
      d.heading = load.heading;
      d.mass = load.mass;
      d.colour = {0.8f, 0.15f, 0.12f, 1};
      d.hitchGuideWidth = layout::kHitchGuideWidth;
      root = buildTowedCar(w, d);
      break;
    }
    default: {
      TrailerDef d;
      // The cast relies on the trailer kinds having the same numbers in LoadKind and TrailerKind.
      // loadEyeOffsetOf matches them by name instead, so reordering one enum would build one
      // trailer and measure the eye of another.
      d.kind = static_cast<TrailerKind>(static_cast<int>(load.kind));
      d.name = "Trailer";
      d.position = p;
      d.heading = load.heading;
      d.mass = load.mass;
      d.hitchGuideWidth = layout::kHitchGuideWidth;
      root = buildTowedTrailer(w, d);
    }
  }
  // Without a root there is nothing to hang attach points or cargo on, so b.content keeps what it
  // held before.
  if (!root) return;
  root->setParent(level);
  b.content.carToTow = root;
  // One attach point per tractor model, inactive until the level starts with that tractor.
  for (int i = 0; i < 3; ++i) {
    // Names count from 1, the array from 0: "AttachPoint1" is stored at index 0, for tractor 0.
    GameObject* ap = w.createObject(fmt::format("AttachPoint{}", i + 1), root);
    ap->setActive(false);
    b.content.attachPoints[static_cast<std::size_t>(i)] = ap;
  }
  // Cargo rides loose on the deck; it fails the level if it falls to the ground.
  for (GameObject* c : loadCargo(w, *root, load.cargo, level)) b.content.cargo.push_back(c);
}

// Places two cameras from the layout alone: the intro view, which is left active, and the hitch
// view, which starts inactive.
void buildCameras(Build& b, GameObject* level) {
  World& w = b.w;
  const auto& L = b.layout;
  // The intro: high over the tractor, looking past it to the load.
  const Vec3 tractor = b.at(L.tractorStart.x, L.tractorStart.z);
  const Vec3 load = b.at(L.load.x, L.load.z);
  // Flattened, so a height difference between tractor and load does not tilt the direction the
  // camera is placed along.
  Vec3 across = tractor - load;
  across.y = 0;
  // Points from the load to the tractor. When they stand within 1 m of each other the direction is
  // meaningless, and normalising a zero vector would give NaN, so +Z is used instead.
  const Vec3 dir = glm::length(across) > 1 ? glm::normalize(across) : Vec3(0, 0, 1);
  const Vec3 side{dir.z, 0, -dir.x};
  GameObject* intro = w.createObject("AnimatedCamera", level);
  // On the side of the tractor where no tree stands in front of the lens.
  auto clearance = [&](const Vec3& p) {
    // The starting value stands for "no tree near". In a level without trees both sides score 1e9,
    // and the >= below then picks the right.
    float nearest = 1e9f;
    for (const auto& t : L.decoration.trees) nearest = std::min(nearest, glm::length(Vec2(t[0] - p.x, t[1] - p.z)));
    return nearest;
  };
  // Both candidates lie 14 m beyond the tractor as seen from the load and 9 m to one side. With
  // the load at (0, 0) and the tractor at (0, 10) in x and z, they are (9, 24) and (-9, 24).
  const Vec3 onRight = tractor + dir * 14.0f + side * 9.0f, onLeft = tractor + dir * 14.0f - side * 9.0f;
  intro->transform().localPosition = (clearance(onRight) >= clearance(onLeft) ? onRight : onLeft) + Vec3(0, 11, 0);
  // Aims 1 m above the midpoint between tractor and load, so that both fall into view with the
  // tractor nearer the lens.
  intro->transform().lookAt((tractor + load) * 0.5f + Vec3(0, 1, 0));
  intro->addComponent<Camera>()->depth = 2;
  b.content.animatedCamera = intro;
  // The hitch view: beside the eye, looking at the ball and the drawbar.
  const Vec3 f = forwardOf(L.load.heading), right{f.z, 0, -f.x};
  // The eye lies ahead of the load's pivot by an offset that depends on its kind, so the camera
  // follows the drawbar of a long trailer as well as a short one.
  const Vec3 eye = b.at(L.load.x, L.load.z) + f * loadEyeOffset(L.load.kind) + Vec3(0, 0.6f, 0);
  GameObject* hitch = w.createObject("AttachingPointCamera", level);
  // At heading 0 this is 4.2 m to the right of the eye, 2.2 m above it and 1.2 m back towards the
  // load. The aim is 0.6 m ahead of the eye, on the side the tractor comes from.
  hitch->transform().localPosition = eye + right * 4.2f - f * 1.2f + Vec3(0, 2.2f, 0);
  hitch->transform().lookAt(eye + f * 0.6f);
  auto* cam = hitch->addComponent<Camera>();
  cam->depth = 3;
  cam->fieldOfView = 50;
  hitch->setActive(false);
  b.content.attachingPointCamera = hitch;
}

void buildZones(Build& b, GameObject* level) {
  World& w = b.w;
  const auto& L = b.layout;
  auto zoneMat = makeMaterial("HitchZoneMark", {0.2f, 0.95f, 0.3f, 0.45f}, nullptr, ShaderKind::Transparent);
  auto bayMat = makeMaterial("BayMark", {0.2f, 0.55f, 1.0f, 0.45f}, nullptr, ShaderKind::Transparent);
  // The zone reaches a little past the hitch pose towards the load and lies mostly before it, where
  // the tractor backs in from; its forward is the heading the tractor must match.
  const Vec3 f = forwardOf(L.load.heading);
  // The pose depends on the selected tractor, because the distance from pivot to tow ball differs
  // per model. placeMarkers uses the same call for the parking marker, so zone and marker stay
  // together.
  const Vec3 hp = hitchPose(b, b.sel.tractorIndex);
  // For a zone 8 m long the centre lies 8 * 0.5 - 1 = 3 m ahead of the hitch pose, so the zone
  // runs from 1 m behind the pose to 7 m ahead of it.
  const Vec3 centre = hp + f * layout::hitchZoneCentreAhead(L.hitchZone.length);
  const float zoneLift = 1;
  // Only x and z of the centre are kept; the height is taken again from the ground there, since on
  // a slope it differs from that at the hitch pose.
  b.content.hitchZone = volume(w, "HitchZone", "AttachingPointParking", level, b.at(centre.x, centre.z, zoneLift),
                               {L.hitchZone.width, 2, L.hitchZone.length}, L.load.heading);
  marking(w, b.content.hitchZone, L.hitchZone.width, L.hitchZone.length, zoneLift, zoneMat);

  const auto& bay = L.parkingBay;
  const Vec3 bc = b.at(bay.x, bay.z);
  b.content.parkingBay = volume(w, "ParkingBay", "Parking", level, bc + Vec3(0, 1.5f, 0), {bay.width, 3, bay.length}, bay.heading);
  marking(w, b.content.parkingBay, bay.width, bay.length, 1.5f, bayMat);
  // Lies on the ground at the bay's centre, whereas the bay volume's own origin is 1.5 m up.
  b.content.parkingPoint = marker(w, "ParkingPoint", level, bc, bay.heading);

  for (std::size_t i = 0; i < L.gates.size(); ++i) {
    const auto& g = L.gates[i];
    const Vec3 gp = b.at(g.x, g.z);
    // The trigger is 1 m wider than the gate, reaching half a metre past each post, and 3 m deep
    // along the way through.
    GameObject* gate = volume(w, g.tag.c_str(), g.tag.c_str(), level, gp + Vec3(0, 1.5f, 0), {g.width + 1, 3, 3}, g.heading);
    // The number goes into the name alone. The tag stays as the file gives it, so gates that share
    // a tag can still be told apart.
    gate->setName(fmt::format("{}{}", g.tag, i + 1));
    GateModel model = buildGate(w, "GateModel", g.width, gate);
    // Cancels the 1.5 m lift of the volume, so the posts stand on the ground.
    model.root->transform().localPosition = {0, -1.5f, 0};
    // The gate's own box is a trigger and stops nothing, so the posts need solid boxes of their
    // own, at half the gate's width to either side.
    for (float x : {-g.width * 0.5f, g.width * 0.5f}) solid(w, "PostCollider", model.root, {x, 0.65f, 0}, {0.35f, 1.3f, 0.35f});
    auto* anim = gate->addComponent<Animator>();
    anim->addBool("GateOpen", false);
    // The swing is tied to the flag by its name, so "GateOpen" must be spelled alike in both
    // calls. The flag starts false, with the gate closed.
    anim->addSwing("GateArmOpen", "GateOpen", *model.arm, {0, 0, 85}, 1.2f);
    addGateSound(*gate);
  }

  for (std::size_t i = 0; i < L.water.size(); ++i) {
    const auto& z = L.water[i];
    const Vec3 c = b.at(z.x, z.z);
    // The box is 2.5 m tall around a point 0.5 m up, so it reaches from 0.75 m below the ground
    // height at its centre to 1.75 m above. That leaves room for a bed that dips.
    GameObject* water = volume(w, "Water", "Water", level, c + Vec3(0, 0.5f, 0), {z.width, 2.5f, z.length}, z.heading);
    // Numbered as in the level file, as the gates are: a fail in it names it.
    water->setName(fmt::format("Water{}", i + 1));
    GameObject* surface = w.createObject("Surface", water);
    // Relative to the volume's centre: 0.5 - 0.35 puts the surface 0.15 m above the ground height
    // at the centre.
    surface->transform().localPosition = {0, -0.35f, 0};
    surface->addComponent<MeshRenderer>(Mesh::plane(z.width, z.length, 4),
                                        makeMaterial("WaterSurface", {0.15f, 0.4f, 0.65f, 0.75f}, nullptr, ShaderKind::Transparent))
        ->castShadows = false;
  }
  for (const auto& m : L.mud) {
    // Mud gets a mesh and no collider, so it adds nothing to drive against. The 4 cm lift keeps
    // the plane from flickering against the ground.
    GameObject* mud = marker(w, "Mud", level, b.at(m.x, m.z, 0.04f), m.heading);
    mud->addComponent<MeshRenderer>(Mesh::plane(m.width, m.length, 4), paint("Mud", {0.28f, 0.2f, 0.12f, 1}))->castShadows = false;
  }

  // The landslide is optional in the layout; a level without one gets neither the trigger nor the
  // stones.
  if (L.landslide) {
    const auto& s = *L.landslide;
    const Vec3 tc = b.at(s.trigger.x, s.trigger.z);
    volume(w, "LandSlidingTrigger", "LandSliding", level, tc + Vec3(0, 1.5f, 0), {s.trigger.width, 3, s.trigger.length},
           s.trigger.heading);
    GameObject* things = w.createObject("LandSlidingThings", level);
    GameObject* stones = w.createObject("Stones", things);
    for (int i = 0; i < s.stones.count; ++i) {
      // A sunflower pattern: each stone turns by the golden angle, about 137.5 degrees, and the
      // square root spreads them evenly over the disc. With 8 stones and a spread of 4 m the radii
      // run from 1 m to about 3.9 m. The layout is the same on every build.
      const float a = static_cast<float>(i) * 2.39996f, r = s.stones.spread * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(s.stones.count));
      const float x = s.stones.x + r * std::cos(a), z = s.stones.z + r * std::sin(a);
      // Sizes repeat as 0.7, 0.95 and 1.2, which makes the masses below 210, 285 and 360.
      const float size = 0.7f + 0.25f * static_cast<float>(i % 3);
      GameObject* stone = buildStone(w, fmt::format("Stone{}", i + 1), size, i, stones);
      // The height counts from the ground under each stone, and its size is added so that larger
      // stones start higher.
      stone->transform().localPosition = b.at(x, z, s.stones.height + size);
      stone->setTag("Hurdle");
      stone->addComponent<SphereCollider>()->setRadius(size * 0.5f);
      stone->addComponent<RigidBody>()->setMass(300 * size);
    }
    // The group is switched off as a whole, so the stones hang there until it is activated. The
    // trigger is not part of the group and is unaffected.
    stones->setActive(false);
  }
}

// Barrels and logs come back as a unit cylinder that the caller must scale to size. Cones and
// boxes already have their real size, and scaling them too would apply it twice.
MeshRef blockMesh(const std::string& kind, const Vec3& size) {
  if (kind == "cone") return Mesh::cone(size.x * 0.5f, size.y, 12);
  if (kind == "barrel" || kind == "log") return Mesh::cylinder(0.5f, 1, 14);
  return Mesh::box(size);
}

void buildSolids(Build& b, GameObject* level) {
  World& w = b.w;
  const auto& L = b.layout;
  for (std::size_t i = 0; i < L.hurdles.size(); ++i) {
    const auto& h = L.hurdles[i];
    // Its kind and its place in the level file ("Barrier1", "Cone2"): what the player hit.
    std::string name = h.kind + std::to_string(i + 1);
    // The cast to unsigned char is required: std::toupper is undefined for negative char values.
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    GameObject* o = marker(w, name.c_str(), level, b.at(h.x, h.z), h.heading);
    o->setTag("Hurdle");
    const Vec3 size{h.width, h.height, h.length};
    GameObject* look = w.createObject("Look", o);
    if (h.kind == "rock") {
      // A rock is sized by its largest dimension, and the number passed on comes from its
      // position, so the same level file gives the same rock each time.
      buildStone(w, "Rock", std::max({h.width, h.height, h.length}), static_cast<int>(h.x * 7 + h.z), look);
      for (auto* r : look->findChild("Rock")->getComponentsInChildren<MeshRenderer>()) r->material = b.env.rockMat;
    } else if (h.kind == "barrel" || h.kind == "log") {
      look->transform().localPosition = {0, h.height * 0.5f, 0};
      // A barrel stands upright; a log lies across the way.
      look->transform().localScale = h.kind == "log" ? Vec3(h.width, h.height, h.height) : Vec3(h.width, h.height, h.length);
      if (h.kind == "log") look->transform().localRotation = angleAxis(90, {0, 0, 1});
      // Replaces the scale set above. Scale applies before rotation, and the quarter turn lays the
      // cylinder's Y axis along X, so the width belongs in Y. A log of width 4 and height 0.5 gets
      // (0.5, 4, 0.5) and ends up 4 m across the way.
      if (h.kind == "log") look->transform().localScale = Vec3(h.height, h.width, h.height);
      look->addComponent<MeshRenderer>(blockMesh(h.kind, size),
                                       paint(h.kind == "log" ? "Log" : "Barrel",
                                             h.kind == "log" ? Vec4(0.45f, 0.3f, 0.16f, 1) : Vec4(0.8f, 0.25f, 0.1f, 1)));
    } else {
      // The cone stands on its origin, while a box is centred on it and has to be raised by half
      // its height.
      look->transform().localPosition = {0, h.kind == "cone" ? 0 : h.height * 0.5f, 0};
      look->addComponent<MeshRenderer>(blockMesh(h.kind, size),
                                       paint(h.kind == "cone" ? "Cone" : "Barrier",
                                             h.kind == "cone" ? Vec4(1, 0.45f, 0.05f, 1) : Vec4(0.9f, 0.1f, 0.1f, 1)));
    }
    // The collider sits on the parent, not on "Look", so the scale and rotation used for the mesh
    // do not distort it. Every kind, rocks and cones included, blocks as a box of the file's size.
    auto* c = o->addComponent<BoxCollider>();
    c->setSize(size);
    c->setCenter({0, h.height * 0.5f, 0});
  }

  for (const auto& bump : L.bumps) {
    GameObject* o = marker(w, "Bump", level, b.at(bump.x, bump.z), bump.heading);
    const float hw = bump.width * 0.5f, hl = bump.length * 0.5f, h = bump.height;
    auto ground = paint("BumpEarth", {0.42f, 0.34f, 0.24f, 1});
    if (bump.kind == "rut") {
      // A rut is two parallel ridges, at 0.6 of the half width to either side: for a width of 3 m,
      // at -0.9 and 0.9. Each carries its own box, so the hull below is skipped.
      for (float x : {-hw * 0.6f, hw * 0.6f}) {
        GameObject* ridge = solid(w, "Ridge", o, {x, h * 0.5f, 0}, {0.5f, h, bump.length});
        ridge->addComponent<MeshRenderer>(Mesh::box({0.5f, h, bump.length}), ground);
      }
      continue;
    }
    // A hump with sloping faces (bump) or a longer ramp with a flat top (ramp): one convex hull.
    const float top = bump.kind == "ramp" ? hl * 0.3f : hl * 0.15f;
    // `top` is half the length of the flat part. For a length of 6 m a ramp has 1.8 m of flat top
    // and a bump 0.9 m. Four points on each side make the eight corners of the hull.
    std::vector<Vec3> pts;
    for (float x : {-hw, hw}) {
      pts.push_back({x, 0, -hl});
      pts.push_back({x, 0, hl});
      pts.push_back({x, h, -top});
      pts.push_back({x, h, top});
    }
    o->addComponent<ConvexHullCollider>()->setPoints(pts);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Bump";
    // The side outline from back to front. Its three segments become the rising face, the top and
    // the falling face, matching the hull's corners.
    const Vec3 profile[4] = {{0, 0, -hl}, {0, h, -top}, {0, h, top}, {0, 0, hl}};
    for (int k = 0; k < 3; ++k) {
      const Vec3 a = profile[k], c = profile[k + 1];
      // The segment turned a quarter in the YZ plane, so it points outwards. A rise of 1 m over
      // 2.55 m gives (0, 2.55, -1) before normalising: up and backwards.
      const Vec3 n = glm::normalize(Vec3(0, c.z - a.z, -(c.y - a.y)));
      // Each face gets four vertices of its own. Sharing them between faces would blend the
      // normals and round off the edges.
      const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
      mesh->vertices.push_back({a + Vec3(-hw, 0, 0), n, {0, 0}});
      mesh->vertices.push_back({a + Vec3(hw, 0, 0), n, {1, 0}});
      mesh->vertices.push_back({c + Vec3(-hw, 0, 0), n, {0, 1}});
      mesh->vertices.push_back({c + Vec3(hw, 0, 0), n, {1, 1}});
      mesh->triangle(base, base + 2, base + 1);
      mesh->triangle(base + 1, base + 2, base + 3);
    }
    o->addComponent<MeshRenderer>(mesh, ground);
  }

  for (const auto& bl : L.buildings) {
    GameObject* o = marker(w, "Building", level, b.at(bl.x, bl.z), bl.heading);
    const Vec3 size{bl.width, bl.height, bl.length};
    // Picks one of three wall colours from the position, so a house keeps its colour between
    // loads. std::fabs matters because a negative remainder would index before the array: x = -10,
    // z = 5 gives 25 % 3 = 1.
    const int k = static_cast<int>(std::fabs(bl.x * 3 + bl.z)) % 3;
    const Vec4 walls[3] = {{0.88f, 0.84f, 0.74f, 1}, {0.72f, 0.5f, 0.4f, 1}, {0.6f, 0.65f, 0.7f, 1}};
    buildHouse(w, "House", size, walls[k], Vec4(0.45f, 0.2f, 0.15f, 1), o);
    o->addComponent<BoxCollider>()->setSize(size);
    o->getComponent<BoxCollider>()->setCenter({0, bl.height * 0.5f, 0});
  }

  for (std::size_t i = 0; i < L.traffic.size(); ++i) {
    const auto& t = L.traffic[i];
    const bool bus = t.kind == "bus";
    // Needs at least one route point; the vehicle starts on the first.
    const Vec3 start = b.at(t.points[0][0], t.points[0][1]);
    VehicleModel model = bus ? buildBus(w, fmt::format("TrafficBus{}", i + 1), level)
                             : buildCar(w, fmt::format("TrafficCar{}", i + 1), {0.2f + 0.15f * static_cast<float>(i % 4), 0.35f, 0.75f, 1}, level);
    GameObject* o = model.root;
    o->setTag("Hurdle");
    o->transform().localPosition = start;
    if (t.points.size() > 1) {
      const Vec3 next = b.at(t.points[1][0], t.points[1][1]);
      // Turns the vehicle towards its second point. The tiny Z offset keeps the vector from being
      // zero when the first two points coincide.
      o->transform().localRotation = lookRotation(glm::normalize(Vec3(next.x - start.x, 0, next.z - start.z) + Vec3(0, 0, 1e-4f)));
    }
    auto* c = o->addComponent<BoxCollider>();
    c->setSize(model.size);
    c->setCenter({0, model.size.y * 0.5f, 0});
    auto* rb = o->addComponent<RigidBody>();
    rb->setMass(bus ? 9000 : 1200);
    // Kinematic, so collisions do not push the vehicle off its route.
    rb->setKinematic(true);
    auto* agent = o->addComponent<NavAgent>();
    agent->speed = t.speed;
    agent->radius = model.size.x * 0.6f;
    // The lambda holds its own shared pointer, so the ground data lives at least as long as the
    // agent that asks it for heights.
    std::shared_ptr<const LevelGround> g = b.ground;
    agent->groundHeight = [g](const Vec3& p) -> std::optional<float> { return g->height(p.x, p.z); };
    // The patrol points, in order, as children of the level object.
    GameObject* route = w.createObject(fmt::format("PatrolPoints{}", i + 1), level);
    for (const auto& p : t.points) marker(w, "Point", route, b.at(p[0], p[1]), 0);
    // Vehicle and route are handed over as a pair. The route's children keep the file's order, and
    // its first point is where the vehicle stands.
    b.content.traffic.emplace_back(o, route);
  }

  auto stoneMat = b.env.rockMat;
  int n = 0;
  for (const auto& s : L.decoration.stones) {
    GameObject* stone = buildStone(w, "Stone", s[2], n++, level);
    stone->transform().localPosition = b.at(s[0], s[1]);
    for (auto* r : stone->getComponentsInChildren<MeshRenderer>()) r->material = stoneMat;
    // Stones of size 0.6 or less are decoration without a collider, so vehicles pass over them.
    if (s[2] > 0.6f) stone->addComponent<SphereCollider>()->setRadius(s[2] * 0.45f);
  }
  for (const auto& f : L.decoration.fences) {
    GameObject* fence = buildFence(w, "Fence", f.length, level);
    // The fence runs along +X from its start; the file gives its centre and the heading of its run.
    const Vec3 run = forwardOf(f.heading);
    // Steps back half the length from the centre to find the start. Centre (0, 0), heading 90 and
    // length 10 put the start at (-5, 0).
    fence->transform().localPosition = b.at(f.x - run.x * f.length * 0.5f, f.z - run.z * f.length * 0.5f);
    // The model runs along +X, which is heading 90, hence the subtraction: a run with heading 90
    // needs no rotation.
    fence->transform().localRotation = yaw(f.heading - 90);
    solid(w, "FenceCollider", fence, {f.length * 0.5f, 0.6f, 0}, {f.length, 1.2f, 0.2f});
  }
  if (b.cityMode()) {
    GameObject* trees = w.createObject("StreetTrees", level);
    int k = 0;
    for (const auto& t : L.decoration.trees) {
      GameObject* tree = buildTree(w, "Tree", TreeLook::Green, false, t[2], trees);
      tree->transform().localPosition = b.at(t[0], t[1]);
      // Steps of 53 degrees turn neighbouring trees differently without random numbers: 0, 53, 106
      // and so on.
      tree->transform().localRotation = yaw(static_cast<float>(k++ * 53 % 360));
      solid(w, "TrunkCollider", tree, {0, 1.5f, 0}, {0.6f, 3, 0.6f});
    }
  }

  // A level that names no end point finishes at the centre of its parking bay.
  const levels::Point end = L.levelEnd.value_or(levels::Point{L.parkingBay.x, L.parkingBay.z});
  GameObject* flag = w.createObject("LevelEnd", level);
  flag->setTag("LevelEnd");
  flag->transform().localPosition = b.at(end[0], end[1]);
  GameObject* pole = w.createObject("Pole", flag);
  pole->transform().localPosition = {0, 2.5f, 0};
  pole->addComponent<MeshRenderer>(Mesh::cylinder(0.06f, 5, 8), paint("FlagPole", {0.85f, 0.85f, 0.85f, 1}));
  GameObject* cloth = w.createObject("Flag", flag);
  cloth->transform().localPosition = {0.6f, 4.5f, 0};
  cloth->addComponent<MeshRenderer>(Mesh::box({1.2f, 0.7f, 0.03f}), paint("Flag", {0.95f, 0.8f, 0.1f, 1}));
  b.env.levelEnd = flag;

  // A sign beside the load that points the way to the level's end.
  const Vec3 f = forwardOf(L.load.heading), right{f.z, 0, -f.x};
  const Vec3 signAt = b.at(L.load.x, L.load.z) + right * 4.5f;
  GameObject* post = w.createObject("SignPost", level);
  post->transform().localPosition = signAt + Vec3(0, 1.1f, 0);
  post->addComponent<MeshRenderer>(Mesh::cylinder(0.06f, 2.2f, 8), paint("SignPost", {0.5f, 0.4f, 0.3f, 1}));
  GameObject* board = w.createObject("SignToLevelEnd", level);
  board->transform().localPosition = signAt + Vec3(0, 2.1f, 0);
  GameObject* plank = w.createObject("Board", board);
  // The plank is 1.1 m long and shifted 0.45 m along the board's forward axis, so it reaches from
  // 0.1 m behind the post to 1 m ahead and reads as a pointer.
  plank->transform().localPosition = {0, 0, 0.45f};
  plank->addComponent<MeshRenderer>(Mesh::box({0.08f, 0.35f, 1.1f}), paint("SignBoard", {0.95f, 0.8f, 0.15f, 1}));
  // The board is listed, not the post, so turning it towards the end leaves the post as it is.
  b.content.facingEnd.push_back(board);
}

// Lamp posts at the places a player must find at night: beside the load's hitch, at the bay and
// at each gate. Their light is warm and reaches about 18 m.
void buildLamps(Build& b, GameObject* level) {
  World& w = b.w;
  const auto& L = b.layout;
  auto pole = paint("LampPost", {0.3f, 0.3f, 0.32f, 1});
  auto glow = makeMaterial("LampGlow", {1, 0.9f, 0.65f, 1}, nullptr, ShaderKind::Unlit);
  // Takes x and z as a Vec2, so `at.y` is the level's z. The ground height is looked up inside,
  // which is why the callers below work with y = 0.
  auto lamp = [&](Vec2 at) {
    GameObject* post = w.createObject("Lamp", level);
    post->transform().localPosition = b.at(at.x, at.y);
    GameObject* shaft = w.createObject("Post", post);
    shaft->transform().localPosition = {0, 2.5f, 0};
    shaft->addComponent<MeshRenderer>(Mesh::cylinder(0.09f, 5, 8), pole);
    solid(w, "PostCollider", post, {0, 2.5f, 0}, {0.25f, 5, 0.25f});
    GameObject* head = w.createObject("LampHead", post);
    head->transform().localPosition = {0, 5.1f, 0};
    head->addComponent<MeshRenderer>(Mesh::sphere(0.28f, 10, 8), glow)->castShadows = false;
    auto* light = head->addComponent<Light>();
    light->type = LightType::Point;
    light->color = {1, 0.85f, 0.6f};
    light->intensity = 1.8f;
    light->range = 18;
  };
  const Vec3 f = forwardOf(L.load.heading), right{f.z, 0, -f.x};
  // On the left of the load, because the hitch camera and the sign stand on its right.
  const Vec3 eye = Vec3(L.load.x, 0, L.load.z) + f * loadEyeOffset(L.load.kind) - right * 4.5f;
  lamp({eye.x, eye.z});
  const Vec3 bf = forwardOf(L.parkingBay.heading), bright{bf.z, 0, -bf.x};
  // 1.5 m outside the bay's right edge, so the solid post is not in the way: for a bay 4 m wide,
  // 3.5 m from its centre.
  const Vec3 bay = Vec3(L.parkingBay.x, 0, L.parkingBay.z) + bright * (L.parkingBay.width * 0.5f + 1.5f);
  lamp({bay.x, bay.z});
  for (const auto& g : L.gates) {
    const Vec3 gf = forwardOf(g.heading), gr{gf.z, 0, -gf.x};
    const Vec3 at = Vec3(g.x, 0, g.z) - gr * (g.width * 0.5f + 1.5f);
    lamp({at.x, at.z});
  }
}

void buildContent(Build& b, LevelEntry& e) {
  buildLamps(b, e.level);
  buildLoad(b, e.level);
  buildCameras(b, e.level);
  buildZones(b, e.level);
  buildSolids(b, e.level);
}

// Creates the level object with its three markers but gives them no position; placeMarkers does
// that for the selected level.
LevelEntry entry(Build& b, GameObject* parent, const std::string& name) {
  LevelEntry e;
  e.level = b.w.createObject(name, parent);
  e.tractorStart = b.w.createObject("TractorStartPosition", e.level);
  e.fpStart = b.w.createObject("FPStartPosition", e.level);
  e.tractorParking = b.w.createObject("TractorParkingPosition", e.level);
  return e;
}

// The markers are raised 5 cm above the ground. The parking marker takes the load's heading, as
// the hitch zone does, since the tractor has to line up with the load.
void placeMarkers(Build& b, LevelEntry& e) {
  const auto& L = b.layout;
  e.tractorStart->transform().localPosition = b.at(L.tractorStart.x, L.tractorStart.z, 0.05f);
  e.tractorStart->transform().localRotation = yaw(L.tractorStart.heading);
  e.fpStart->transform().localPosition = b.at(L.onFootStart.x, L.onFootStart.z, 0.05f);
  e.fpStart->transform().localRotation = yaw(L.onFootStart.heading);
  e.tractorParking->transform().localPosition = hitchPose(b, b.sel.tractorIndex) + Vec3(0, 0.05f, 0);
  e.tractorParking->transform().localRotation = yaw(L.load.heading);
}

}  // namespace

// Runs in a fixed order: create all entries, add the bumpy one if that mode is on, then look up
// the selected entry and fill it.
void buildLevelEntries(Build& b) {
  // Every mode's fifteen entries exist, with their markers; only the selected level has content.
  // The others stay empty: the set-up indexes them by the selected level only, and a level is built
  // when it is played (every level start loads the scene anew).
  for (std::size_t m = 0; m < 3; ++m) {
    GameObject* parent = b.w.createObject(kModeGroups[m]);
    for (int i = 0; i < 15; ++i) {
      LevelEntry e = entry(b, parent, fmt::format("{}{:02}", kModeLevelNames[m], i + 1));
      e.level->setActive(false);
      b.levels[m].push_back(e);
    }
  }
  // The bumpy mode has a single entry without a group parent, named after the selected level:
  // level 3 gives "BumpyLevel03". It has to exist before selectedEntry() is asked.
  if (b.bumpyMode()) b.bumpy = entry(b, nullptr, fmt::format("BumpyLevel{:02}", b.sel.levelId));
  // Taken after the loop on purpose: b.levels grows by push_back, and a reference into it taken
  // earlier could be left dangling.
  LevelEntry& selected = b.selectedEntry();
  placeMarkers(b, selected);
  buildContent(b, selected);
}

}  // namespace scenes::gameplay
