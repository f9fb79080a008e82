// Ray casts: nearest first, by distance, through triggers or not, from inside a volume.
#include "Recorder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "support/TestWorld.h"

#include <cmath>

namespace hf::test {
namespace {

class RaycastTest : public WorldTest {
 protected:
  GameObject* box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false, GameObject* parent = nullptr) {
    return addBox(w(), name, pos, size, trigger, parent);
  }
  PhysicsWorld& physics() { return PhysicsWorld::of(w()); }
};

TEST_F(RaycastTest, AProbeRayReachesAColliderOnlyWithinItsLength) {
  // The trailer's hitch face stands 0.1 m behind the probe, then 0.09 m, then 0.11 m.
  GameObject* hitch = box("Hitch", {0, 0, -0.6f}, {1, 1, 1});
  hitch->setTag("Trailer");
  struct Case {
    float gap;
    bool hit;
  };
  for (Case c : {Case{0.09f, true}, Case{0.11f, false}, Case{0.05f, true}, Case{0.5f, false}}) {
    hitch->transform().localPosition = {0, 0, -(0.5f + c.gap)};
    auto h = physics().raycast({0, 0, 0}, {0, 0, -1}, 0.1f);
    ASSERT_EQ(h.has_value(), c.hit) << "gap " << c.gap;
    if (h) {
      EXPECT_EQ(h->gameObject().tag(), "Trailer");
      EXPECT_NEAR(h->distance, c.gap, 1e-3f);
      EXPECT_NEAR(h->point.z, -c.gap, 1e-3f);
      EXPECT_NEAR(h->normal.z, 1.0f, 1e-3f);
    }
  }
}

TEST_F(RaycastTest, NearestFirstThroughTriggersUnlessAskedNotTo) {
  box("Wall", {0, 0, 10}, {4, 4, 1});
  box("Gate", {0, 0, 5}, {4, 4, 1}, true);
  auto h = physics().raycast({0, 0, 0}, {0, 0, 1}, 50);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->gameObject().name(), "Gate");
  EXPECT_NEAR(h->distance, 4.5f, 1e-3f);
  auto solid = physics().raycast({0, 0, 0}, {0, 0, 1}, 50, false);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->gameObject().name(), "Wall");
  auto all = physics().raycastAll({0, 0, 0}, {0, 0, 1}, 50);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_LT(all[0].distance, all[1].distance);
  EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, 4.0f));
  EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, -1}, 50));
  // Rays that mean nothing find nothing.
  const float nan = std::nanf("");
  EXPECT_FALSE(physics().raycast({nan, 0, 0}, {0, 0, 1}, 50));
  EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 0}, 50));
  EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, -5));
  EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, nan));
  // A direction need not be of unit length.
  EXPECT_TRUE(physics().raycast({0, 0, 0}, {0, 0, 7}, 50));
}

TEST_F(RaycastTest, ARayFromInsideAVolumeSeesPastIt) {
  // A probe inside the tractor's own entry volume and the hitch zone finds the trailer behind.
  box("HitchZone", {0, 0, 0}, {6, 4, 6}, true);
  box("EntryVolume", {0, 0, 0}, {3, 3, 3}, true);
  box("Trailer", {0, 0, -0.55f}, {1, 1, 1});
  GameObject* ball = w().createObject("Ball");
  ball->addComponent<SphereCollider>()->setRadius(2);
  ball->getComponent<SphereCollider>()->setTrigger(true);
  GameObject* pole = w().createObject("Pole");
  pole->addComponent<CapsuleCollider>()->setTrigger(true);
  auto h = physics().raycast({0, 0, 0}, {0, 0, -1}, 0.1f);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->gameObject().name(), "Trailer");
}

TEST_F(RaycastTest, HitsReportTheColliderOfABodyAndTheTerrainHeight) {
  GameObject* tractor = w().createObject("Tractor");
  tractor->addComponent<RigidBody>()->setKinematic(true);
  tractor->addComponent<BoxCollider>()->setSize({2, 1, 3});
  box("Cab", {0, 1.5f, 0}, {1, 1, 1}, false, tractor);
  auto cab = physics().raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(cab);
  EXPECT_EQ(cab->gameObject().name(), "Cab");
  EXPECT_EQ(cab->rigidbody, tractor->getComponent<RigidBody>());
  auto body = physics().raycast({0.8f, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->gameObject().name(), "Tractor");

  // A terrain 40 m square whose height rises 1 m per 10 m along +X, from x = 100.
  GameObject* land = w().createObject("Land");
  land->transform().localPosition = {100, 0, 0};
  std::vector<float> heights;
  for (int z = 0; z < 5; ++z)
    for (int x = 0; x < 5; ++x) heights.push_back(float(x));
  auto* terrain = land->addComponent<TerrainCollider>();
  ASSERT_TRUE(terrain->setHeights(5, 5, heights, 40, 40));
  for (float x : {105.0f, 120.0f, 133.0f}) {
    auto g = physics().raycast({x, 50, 20}, {0, -1, 0}, 100);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->collider, terrain);
    EXPECT_NEAR(g->point.y, (x - 100) / 10, 1e-3f);
    EXPECT_NEAR(terrain->sampleHeight({x, 0, 20}), (x - 100) / 10, 1e-4f);
  }
  EXPECT_FALSE(terrain->setHeights(1, 5, {1, 2, 3, 4, 5}, 10, 10));
  EXPECT_TRUE(Log::contains("bad heightfield"));
}

TEST_F(RaycastTest, ARayPastABodyOrAnObjectSeesWhatLiesBeyondThem) {
  // A rig of two bodies in a row (a tractor with a cab and a carried volume, a trailer behind),
  // a loose crate in between, a static post and a wall; rays along -Z from in front.
  GameObject* tractor = w().createObject("Tractor");
  auto* tractorBody = tractor->addComponent<RigidBody>();
  tractorBody->setKinematic(true);
  tractor->addComponent<BoxCollider>()->setSize({2, 1, 3});
  box("Cab", {0, 0, -1}, {1, 1, 1}, false, tractor);
  box("Volume", {0, 0, 0}, {4, 3, 6}, true, tractor);
  box("Crate", {0, 0, -5}, {1, 1, 1});
  GameObject* trailer = w().createObject("Trailer");
  trailer->transform().localPosition = {0, 0, -8};
  trailer->addComponent<RigidBody>()->setKinematic(true);
  trailer->addComponent<BoxCollider>()->setSize({2, 1, 3});
  GameObject* post = box("Post", {0, 0, -12}, {1, 1, 1});
  box("Wall", {0, 0, -20}, {4, 4, 1});
  auto first = [&](const RayIgnore& ignore, bool triggers) -> std::string {
    auto h = physics().raycast({0, 0, 5}, {0, 0, -1}, 50, triggers, ignore);
    return h ? h->gameObject().name() : "nothing";
  };
  EXPECT_EQ(first({}, true), "Volume");
  EXPECT_EQ(first({}, false), "Tractor");
  // The tractor's parts and volume are looked through; the next body is not.
  EXPECT_EQ(first({tractorBody, nullptr}, true), "Crate");
  EXPECT_NEAR(physics().raycast({0, 0, 5}, {0, 0, -1}, 50, true, {tractorBody, nullptr})->distance, 9.5f, 1e-3f);
  // Past one object's colliders only: the cab is the tractor's next.
  EXPECT_EQ(first({nullptr, tractor}, false), "Cab");
  w().find("Crate")->setActive(false);
  EXPECT_EQ(first({tractorBody, nullptr}, false), "Trailer");
  EXPECT_EQ(first({trailer->getComponent<RigidBody>(), tractor}, false), "Cab");
  EXPECT_EQ(first({tractorBody, post}, false), "Trailer");
  trailer->setActive(false);
  EXPECT_EQ(first({tractorBody, post}, false), "Wall");
  EXPECT_EQ(first({tractorBody, w().find("Wall")}, false), "Post");
}

TEST_F(RaycastTest, BoundsFollowTheObjectAndItsScale) {
  GameObject* zone = box("Zone", {10, 0, 5}, {4, 2, 6}, true);
  Bounds b = zone->getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(glm::distance(b.min, Vec3(8, -1, 2)), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(b.max, Vec3(12, 1, 8)), 0, 1e-4f);
  zone->transform().localRotation = angleAxis(90, kUp);
  zone->transform().localScale = {2, 1, 1};
  b = zone->getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.extents().x, 3, 1e-4f);  // the 6 m side now lies along X
  EXPECT_NEAR(b.extents().z, 4, 1e-4f);  // the 4 m side, doubled, along Z
  // Rays see the moved, scaled shape.
  auto h = physics().raycast({10, 0, -20}, {0, 0, 1}, 50);
  ASSERT_TRUE(h);
  EXPECT_NEAR(h->point.z, 1.0f, 1e-3f);
}

TEST_F(RaycastTest, MeshesCapsulesSpheresAndHullsAreHit) {
  GameObject* ramp = w().createObject("Ramp");
  ramp->addComponent<MeshCollider>()->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
  GameObject* pole = w().createObject("Pole");
  pole->transform().localPosition = {20, 0, 0};
  auto* cap = pole->addComponent<CapsuleCollider>();
  cap->setRadius(0.5f);
  cap->setHeight(4);
  GameObject* ball = w().createObject("Ball");
  ball->transform().localPosition = {40, 0, 0};
  ball->addComponent<SphereCollider>()->setRadius(2);
  GameObject* rock = w().createObject("Rock");
  rock->transform().localPosition = {60, 0, 0};
  rock->addComponent<ConvexHullCollider>()->setPoints({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 3, 0}});
  struct Case {
    float x, top;
    const char* name;
  };
  for (Case c : {Case{0, 0, "Ramp"}, Case{20, 2, "Pole"}, Case{40, 2, "Ball"}, Case{60, 3, "Rock"}}) {
    auto h = physics().raycast({c.x, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(h) << c.name;
    EXPECT_EQ(h->gameObject().name(), c.name);
    EXPECT_NEAR(h->point.y, c.top, 0.02f) << c.name;
  }
  ramp->getComponent<MeshCollider>()->setMesh({{0, 0, 0}}, {0, 1, 2});
  EXPECT_TRUE(Log::contains("bad mesh"));
  EXPECT_FALSE(physics().raycast({0, 10, 0}, {0, -1, 0}, 20));
}

}  // namespace
}  // namespace hf::test
