// Trigger and collision notifications: once per physics step for every overlapping pair.
#include "Recorder.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "support/TestWorld.h"

namespace hf::test {
namespace {

class TriggerTest : public WorldTest {
 protected:
  GameObject* box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false, GameObject* parent = nullptr) {
    return addBox(w(), name, pos, size, trigger, parent);
  }
  // A kinematic "tractor" with two solid boxes (one on the root, one on a child).
  void makeTractor(Vec3 pos) {
    tractor = w().createObject("Tractor");
    tractor->transform().localPosition = pos;
    auto* rb = tractor->addComponent<RigidBody>();
    rb->setKinematic(true);
    tractor->addComponent<BoxCollider>()->setSize({1, 1, 2});
    box("Cab", {0, 1, 0}, {1, 1, 1}, false, tractor);
    tractorLog = tractor->addComponent<Recorder>();
  }
  GameObject* tractor = nullptr;
  Recorder* tractorLog = nullptr;
};

TEST_F(TriggerTest, TwoCollidersInABayGiveTwoStaysPerStepAndBothSidesHearIt) {
  GameObject* bay = box("Bay", {0, 0, 0}, {6, 6, 6}, true);
  auto* bayLog = bay->addComponent<Recorder>();
  makeTractor({0, 0, 0});
  advance(1.0);  // 50 physics steps
  const auto steps = PhysicsWorld::of(w()).stepCount();
  ASSERT_EQ(steps, 50);
  EXPECT_EQ(tractorLog->count("enter Bay"), 2);
  EXPECT_EQ(tractorLog->count("stay Bay"), 2 * (steps - 1));
  EXPECT_EQ(tractorLog->count("exit Bay"), 0);
  // The bay hears each of the tractor's colliders by its own object's name.
  EXPECT_EQ(bayLog->count("enter Tractor"), 1);
  EXPECT_EQ(bayLog->count("enter Cab"), 1);
  EXPECT_EQ(bayLog->count("stay Tractor") + bayLog->count("stay Cab"), 2 * (steps - 1));

  // Driving out ends both overlaps on the next step, once each.
  tractor->transform().localPosition = {20, 0, 0};
  frames(3);
  EXPECT_EQ(tractorLog->count("exit Bay"), 2);
  EXPECT_EQ(bayLog->count("exit Tractor") + bayLog->count("exit Cab"), 2);
  const int staysBefore = tractorLog->stays();
  advance(0.5);
  EXPECT_EQ(tractorLog->stays(), staysBefore);
}

TEST_F(TriggerTest, AfterManyCollidersAreRemovedTheRestStillMeetAndAreHit) {
  // A row of 300 bays; most of them go (the world's list of colliders is compacted on the way).
  std::vector<GameObject*> bays;
  for (int i = 0; i < 300; ++i) bays.push_back(box("Bay" + std::to_string(i), {i * 10.0f, 0, 0}, {4, 4, 4}, true));
  frames(1);
  for (int i = 0; i < 300; ++i)
    if (i % 50 != 7) w().destroy(bays[i]);
  frames(1);
  makeTractor({57 * 10.0f, 0, 0});
  frames(3);
  EXPECT_EQ(tractorLog->count("enter Bay57"), 2);
  EXPECT_EQ(tractorLog->count("enter Bay56") + tractorLog->count("enter Bay58"), 0);
  // Rays see the remaining bays and pass where the others were.
  auto& physics = PhysicsWorld::of(w());
  auto hit = physics.raycast({-5, 0, 0}, {1, 0, 0}, 1000);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), "Bay7");
  EXPECT_EQ(physics.raycastAll({-5, 0, 0}, {1, 0, 0}, 3000).size(), 6u + 1u);  // six bays and the tractor's lower box
  // A tractor moved into a removed bay's place meets nothing.
  tractor->transform().localPosition = {56 * 10.0f, 0, 0};
  frames(3);
  EXPECT_EQ(tractorLog->count("exit Bay57"), 2);
  EXPECT_EQ(tractorLog->count("enter Bay56"), 0);
}

TEST_F(TriggerTest, DisablingAColliderOrDeactivatingTheVolumeEndsOverlapsWithExits) {
  GameObject* bay = box("Bay", {0, 0, 0}, {6, 6, 6}, true);
  makeTractor({0, 0, 0});
  frames(3);
  ASSERT_EQ(tractorLog->count("enter Bay"), 2);

  // One collider off: one exit at once, one stay a step from then on.
  tractor->findChild("Cab")->getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(tractorLog->count("exit Bay"), 1);
  const int stays = tractorLog->stays();
  advance(0.2);  // 10 steps
  EXPECT_EQ(tractorLog->stays() - stays, 10);

  // The volume switched off: the remaining overlap ends too, and nothing more arrives.
  bay->setActive(false);
  EXPECT_EQ(tractorLog->count("exit Bay"), 2);
  const int after = tractorLog->stays();
  advance(0.2);
  EXPECT_EQ(tractorLog->stays(), after);

  // Switched on again it is entered again, by the collider that is still enabled.
  bay->setActive(true);
  frames(2);
  EXPECT_EQ(tractorLog->count("enter Bay"), 3);
}

TEST_F(TriggerTest, StaticCollidersInAStaticVolumeAndPartsOfOneBodyRaiseNothing) {
  GameObject* zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
  auto* zoneLog = zone->addComponent<Recorder>();
  box("Rock", {0, 0, 0}, {1, 1, 1}, false);  // static, no body
  makeTractor({30, 0, 0});
  // A trigger carried by the tractor itself overlaps the tractor's own boxes: not a pair.
  box("EntryVolume", {0, 0, 0}, {3, 3, 3}, true, tractor);
  advance(0.5);
  EXPECT_TRUE(zoneLog->counts.empty());
  EXPECT_TRUE(tractorLog->counts.empty());
}

TEST_F(TriggerTest, ATriggerCarriedByABodyMeetsOtherVolumes) {
  GameObject* bay = box("Bay", {0, 0, 0}, {4, 4, 4}, true);
  (void)bay;
  makeTractor({10, 0, 0});
  box("EntryVolume", {0, 0, 0}, {3, 3, 3}, true, tractor);
  frames(2);
  EXPECT_EQ(tractorLog->count("enter Bay"), 0);
  tractor->transform().localPosition = {0, 0, 0};
  frames(2);
  // Root box, cab and the carried volume: three pairs with the bay.
  EXPECT_EQ(tractorLog->count("enter Bay"), 3);
}

TEST_F(TriggerTest, ACarriedVolumeMeetsTheTerrainAndEachMeshOnceWhateverItsTrianglesAre) {
  // A bumpy terrain 40 m square, and beside it two flat mesh pads of many triangles each.
  GameObject* land = w().createObject("Land");
  std::vector<float> heights;
  for (int z = 0; z < 21; ++z)
    for (int x = 0; x < 21; ++x) heights.push_back(0.3f * float((x + z) % 3));
  ASSERT_TRUE(land->addComponent<TerrainCollider>()->setHeights(21, 21, heights, 40, 40));
  auto* landLog = land->addComponent<Recorder>();
  for (const char* name : {"PadA", "PadB"}) {
    GameObject* pad = w().createObject(name);
    pad->transform().localPosition = {name[3] == 'A' ? 60.0f : 64.0f, 0, 20};
    std::vector<Vec3> v;
    std::vector<std::uint32_t> idx;
    for (int z = 0; z <= 8; ++z)
      for (int x = 0; x <= 8; ++x) v.push_back({-2 + 0.5f * float(x), 0, -2 + 0.5f * float(z)});
    for (std::uint32_t z = 0; z < 8; ++z)
      for (std::uint32_t x = 0; x < 8; ++x) {
        const std::uint32_t a = z * 9 + x;
        idx.insert(idx.end(), {a, a + 9, a + 1, a + 1, a + 9, a + 10});
      }
    pad->addComponent<MeshCollider>()->setMesh(v, idx);
  }
  // The tractor's own boxes float high; only its carried volume reaches down.
  makeTractor({20, 10, 20});
  GameObject* volume = box("EntryVolume", {0, -9.5f, 0}, {3, 2, 5}, true, tractor);
  (void)volume;
  frames(3);
  const int landStays = tractorLog->count("stay Land");
  advance(0.2);  // 10 steps in the bumps
  EXPECT_EQ(tractorLog->count("enter Land"), 1);
  EXPECT_EQ(tractorLog->count("stay Land") - landStays, 10);
  EXPECT_EQ(landLog->count("enter EntryVolume"), 1);
  auto* entry = tractor->findChild("EntryVolume")->getComponent<BoxCollider>();
  std::vector<std::string> seen;
  for (Collider* c : PhysicsWorld::of(w()).overlapping(*entry)) seen.push_back(c->gameObject().name());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Land"), seen.end());

  // Across the gap between the two pads: both are met, each once a step.
  tractor->transform().localPosition = {62, 10, 20};
  frames(3);
  EXPECT_EQ(tractorLog->count("exit Land"), 1);
  EXPECT_EQ(tractorLog->count("enter PadA"), 1);
  EXPECT_EQ(tractorLog->count("enter PadB"), 1);
  const int padStays = tractorLog->count("stay PadA") + tractorLog->count("stay PadB");
  advance(0.2);
  EXPECT_EQ(tractorLog->count("stay PadA") + tractorLog->count("stay PadB") - padStays, 2 * 10);

  // Half a metre above the pads: nothing touches.
  tractor->transform().localPosition = {62, 11.1f, 20};
  frames(3);
  EXPECT_EQ(tractorLog->count("exit PadA"), 1);
  EXPECT_EQ(tractorLog->count("exit PadB"), 1);
  EXPECT_TRUE(PhysicsWorld::of(w()).overlapping(*entry).empty());
}

TEST_F(TriggerTest, ATurnedVolumeOverASlopeMeetsTheGroundOnlyWhereItReachesIt) {
  // The same 7 degree ramp as a terrain and, farther along, as a mesh: a volume turned with it or
  // standing level over it has the ground well inside its bounds whether or not it reaches it.
  constexpr float kSlope = 0.125f;  // metres up per metre along x
  GameObject* land = w().createObject("Land");
  std::vector<float> heights;
  for (int z = 0; z < 21; ++z)
    for (int x = 0; x < 21; ++x) heights.push_back(kSlope * 2.0f * float(x));
  ASSERT_TRUE(land->addComponent<TerrainCollider>()->setHeights(21, 21, heights, 40, 40));
  GameObject* ramp = w().createObject("Ramp");
  ramp->transform().localPosition = {0, 0, 100};
  std::vector<Vec3> v;
  std::vector<std::uint32_t> idx;
  for (int z = 0; z <= 10; ++z)
    for (int x = 0; x <= 10; ++x) v.push_back({4.0f * float(x), kSlope * 4.0f * float(x), -20 + 4.0f * float(z)});
  for (std::uint32_t z = 0; z < 10; ++z)
    for (std::uint32_t x = 0; x < 10; ++x) {
      const std::uint32_t a = z * 11 + x;
      idx.insert(idx.end(), {a, a + 11, a + 1, a + 1, a + 11, a + 12});
    }
  ramp->addComponent<MeshCollider>()->setMesh(v, idx);

  GameObject* volume = box("Volume", {0, 50, 0}, {4, 3.2f, 6}, true);
  auto* trigger = volume->getComponent<BoxCollider>();
  const Vec3 normal = glm::normalize(Vec3(-kSlope, 1, 0));
  const Quat along = angleAxis(glm::degrees(std::atan(kSlope)), {0, 0, 1});  // pitched up the slope
  // Corner first: the lowest corner straight down the normal.
  const Vec3 corner(-2, -1.6f, -3);
  const Vec3 down = glm::normalize(corner);
  const Quat cornerDown =
      angleAxis(glm::degrees(std::acos(glm::dot(down, -normal))), glm::normalize(glm::cross(down, -normal)));
  enum Pose { Pitched, Level, CornerFirst };
  struct Case {
    const char* what;
    Pose pose;        // turned with the slope, level, or corner first
    float yaw;        // degrees about the slope's normal (pitched) or the vertical (level)
    float clearance;  // metres from the ground to the middle of the volume's floor, or to its
                      // lowest corner (< 0: below the ground)
    bool meets;
  };
  const Case cases[] = {
      {"pitched, its floor 5 cm above", Pitched, 0, 0.05f, false},
      {"pitched and turned, its floor 3 mm above", Pitched, 30, 0.003f, false},
      {"pitched, its floor half a millimetre above", Pitched, 0, 0.0005f, false},
      {"pitched, its floor 5 mm into the ground", Pitched, 0, -0.005f, true},
      {"pitched and turned, half a metre into the ground", Pitched, 60, -0.5f, true},
      {"level, its uphill edge 5 cm above", Level, 0, 0.3f, false},
      {"level and turned, its corners above", Level, 35, 0.5f, false},
      {"level, its uphill edge 15 cm into the ground", Level, 0, 0.1f, true},
      {"level, its floor's middle in the ground", Level, 20, -0.2f, true},
      // A volume's edges and corners are rounded off by 4 cm (its margin): a corner 1 cm in
      // stays clear, one 10 cm in meets the ground.
      {"corner first, 1 cm into the ground", CornerFirst, 0, -0.01f, false},
      {"corner first, 10 cm into the ground", CornerFirst, 0, -0.1f, true},
  };
  for (const char* ground : {"Land", "Ramp"}) {
    // A mesh has a skin of 1 cm (its margin) that counts as touching: clearances are from it.
    const float skin = ground[0] == 'L' ? 0.0f : 0.01f;
    const Vec3 spot = Vec3(20, 20 * kSlope, ground[0] == 'L' ? 20.0f : 100.0f) + normal * skin;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ground) + ": " + c.what);
      const Quat turn = c.pose == Pitched ? angleAxis(c.yaw, normal) * along
                        : c.pose == Level ? angleAxis(c.yaw, {0, 1, 0})
                                          : cornerDown;
      const Vec3 up = turn * Vec3(0, 1, 0);
      volume->transform().localPosition =
          c.pose == Pitched ? spot + normal * c.clearance + up * 1.6f
          : c.pose == Level ? spot + Vec3(0, c.clearance, 0) + up * 1.6f
                            : spot + normal * (c.clearance + glm::length(corner));
      volume->transform().localRotation = turn;
      std::vector<std::string> seen;
      for (Collider* o : PhysicsWorld::of(w()).overlapping(*trigger)) seen.push_back(o->gameObject().name());
      EXPECT_EQ(std::count(seen.begin(), seen.end(), ground), c.meets ? 1 : 0);
      EXPECT_EQ(seen.size(), c.meets ? 1u : 0u);
    }
  }
}

TEST_F(TriggerTest, AFallingBodyReportsOneCollisionEnterToBothSides) {
  GameObject* ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false);
  ground->setTag("Hurdle");
  auto* groundLog = ground->addComponent<Recorder>();
  GameObject* crate = w().createObject("Crate");
  crate->transform().localPosition = {0, 2, 0};
  crate->addComponent<RigidBody>()->setMass(10);
  crate->addComponent<BoxCollider>();
  auto* crateLog = crate->addComponent<Recorder>();
  advance(2.0);
  EXPECT_EQ(crateLog->count("hit Ground"), 1);
  EXPECT_EQ(groundLog->count("hit Crate"), 1);
  ASSERT_EQ(crateLog->hits.size(), 1u);
  const Collision& c = crateLog->hits[0];
  EXPECT_EQ(c.gameObject->tag(), "Hurdle");
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_GT(c.normal.y, 0.9f);            // from the ground up towards the crate
  EXPECT_GT(c.relativeVelocity.y, 3.0f);  // the ground comes up at the falling crate
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
}

}  // namespace
}  // namespace hf::test
