// What the tractor's level controller makes of the level's volumes: the parking bay's count of
// stays, the hitch zone's bounds and heading test and its exit rule, the two kinds of gate, and
// water, hurdles and the landslide.
#include "TractorSideFixture.h"

#include <cmath>

namespace hf::test {
namespace {

using TractorTriggersTest = TractorSideTest;

TEST_F(TractorTriggersTest, TheBayCompletesOnThe52ndStayWithTheLoadHitchedAndTwoCollidersCountTwice) {
  struct Case {
    int colliders;
    int stepsInBay;  // physics steps from the first overlap to completion
  } cases[] = {{1, 53}, {2, 27}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.colliders);
    TearDown();
    SetUp();
    GamePlay* gp = addBlock({0, 0, -20}, k.colliders);
    addZone("Parking", {0, 1, 0}, {6, 4, 6});
    gp->IsTrailerConnected = true;
    steps(2);
    block->transform().localPosition = {0, 0, 0};
    // The first step of an overlap enters; stays come from the next one on.
    int before = 0;
    const int n = stepsUntil([&] { return completePanel->activeSelf(); }, 100, [&] { before = gp->parkingStayTime(); });
    EXPECT_EQ(n, k.stepsInBay);
    EXPECT_EQ(gp->parkingStayTime(), 52);
    EXPECT_LT(before, 52);
    EXPECT_EQ(w().time().timeScale, 0);
    // The level has ended: later notifications change nothing (the game is stopped, and a further
    // completion is ignored).
    gp->onTriggerStay(*w().find("Parking")->getComponent<BoxCollider>());
    EXPECT_EQ(gp->parkingStayTime(), 53);
    EXPECT_FALSE(failPanel->activeSelf());
  }
}

TEST_F(TractorTriggersTest, TheBayCountsOnlyWithTheLoadHitchedAndVisitsAddUp) {
  GamePlay* gp = addBlock({0, 0, 0});
  addZone("Parking", {0, 1, 0}, {6, 4, 6});
  steps(30);
  EXPECT_EQ(gp->parkingStayTime(), 0) << "no load hitched";

  gp->IsTrailerConnected = true;
  steps(30);
  EXPECT_EQ(gp->parkingStayTime(), 30);
  block->transform().localPosition = {0, 0, 20};
  steps(20);
  EXPECT_EQ(gp->parkingStayTime(), 30) << "kept while away from the bay";
  EXPECT_FALSE(completePanel->activeSelf());
  block->transform().localPosition = {0, 0, 0};
  steps(1);  // enter
  steps(21);
  EXPECT_EQ(gp->parkingStayTime(), 51);
  EXPECT_FALSE(completePanel->activeSelf());
  steps(1);
  EXPECT_TRUE(completePanel->activeSelf());
}

// The zone 4 m by 4 m around (0, 10); the pivot at its place for one stay.
struct ZoneCase {
  const char* what;
  float x, z;  // pivot
  bool inside;
};

TEST_F(TractorTriggersTest, TheHitchZoneNeedsThePivotStrictlyInsideItsBoundsOnXAndZ) {
  const ZoneCase cases[] = {
      {"centre", 0, 10, true},          {"on the left face", -2, 10, false}, {"just inside it", -1.999f, 10, true},
      {"on the right face", 2, 10, false}, {"on the near face", 0, 8, false}, {"on the far face", 0, 12, false},
      {"just inside the far face", 0, 11.999f, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    // Tall, so that the block overlaps it wherever the pivot stands; height does not count.
    addZone("AttachingPointParking", {0, 1, 10}, {4, 2, 4});
    GamePlay* gp = addBlock({k.x, 5, k.z});
    block->getComponentInChildren<BoxCollider>()->setSize({1.2f, 12, 1.2f});
    steps(3);
    EXPECT_EQ(gp->IsInAttachingPointParking, k.inside);
    EXPECT_EQ(gp->IsDirectionOk, k.inside) << "aligned, so the heading follows the bounds";
  }
}

TEST_F(TractorTriggersTest, AlignedMeansADotProductAbove0999) {
  // Find a heading whose forward has a dot product of exactly 0.999 with the zone's (+Z).
  GameObject* probeObject = w().createObject("Heading");
  float exact = NAN;
  for (float a = 2.55f; a < 2.58f; a += 0.00001f) {
    probeObject->transform().localRotation = angleAxis(a, kUp);
    if (glm::dot(probeObject->transform().forward(), kForward) == 0.999f) {
      exact = a;
      break;
    }
  }
  ASSERT_TRUE(std::isfinite(exact));
  const struct {
    float degrees;
    bool aligned;
  } cases[] = {{0, true}, {2.5f, true}, {-2.5f, true}, {exact, false}, {2.6f, false}, {-2.6f, false}, {180, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.degrees);
    TearDown();
    SetUp();
    addZone("AttachingPointParking", {0, 1, 0}, {4, 2, 4});
    GamePlay* gp = addBlock({0, 0, 0});
    block->transform().localRotation = angleAxis(k.degrees, kUp);
    steps(3);
    EXPECT_TRUE(gp->IsInAttachingPointParking);
    EXPECT_EQ(gp->IsDirectionOk, k.aligned);
  }
}

TEST_F(TractorTriggersTest, LeavingTheHitchZoneLeavesItOutsideAndAlignedAndOutsideTheBoundsNothingChanges) {
  GameObject* zone = addZone("AttachingPointParking", {0, 1, 0}, {4, 2, 4});
  // Misaligned, and with the pivot outside the bounds though the block overlaps them.
  GamePlay* gp = addBlock({0, 0, 2.3f});
  block->transform().localRotation = angleAxis(30, kUp);
  steps(3);
  EXPECT_FALSE(gp->IsInAttachingPointParking);
  EXPECT_EQ(gp->currentHitchZone(), nullptr);
  block->transform().localPosition = {0, 0, 0};
  steps(3);
  EXPECT_TRUE(gp->IsInAttachingPointParking);
  EXPECT_FALSE(gp->IsDirectionOk);
  EXPECT_EQ(gp->currentHitchZone(), zone);
  // The pivot steps out of the bounds while the block still overlaps: the flag keeps its value.
  block->transform().localPosition = {0, 0, 2.3f};
  steps(3);
  EXPECT_TRUE(gp->IsInAttachingPointParking);

  block->transform().localPosition = {0, 0, 20};
  steps(2);
  EXPECT_FALSE(gp->IsInAttachingPointParking);
  EXPECT_TRUE(gp->IsDirectionOk) << "leaving the zone counts as aligned";
  EXPECT_EQ(gp->currentHitchZone(), nullptr);
}

TEST_F(TractorTriggersTest, GatesOpenForTheTractorAsTheirKindSays) {
  GamePlay* gp = addTractor(0, -30);
  GameObject* gate = addGate("Gate", {0, 1.5f, 0});
  GameObject* gate2 = addGate("Gate2", {30, 1.5f, 0});
  auto open = [](GameObject* g) { return g->getComponent<Animator>()->getBool("GateOpen"); };
  auto standIn = [&](GameObject* g) {
    body->teleport(g->transform().position() - Vec3(0, 1.5f, 0), Quat(1, 0, 0, 0));
    steps(5);
  };
  auto leave = [&] {
    body->teleport({60, 0, -30}, Quat(1, 0, 0, 0));
    steps(5);
  };

  // "Gate": shut with the engine off, shut before the start gate is released, open with both.
  standIn(gate);
  EXPECT_FALSE(open(gate)) << "engine off, start gate closed";
  level->IsStartingPointGateOpen = true;
  steps(5);
  EXPECT_FALSE(open(gate)) << "engine off";
  level->IsStartingPointGateOpen = false;
  gp->StartEngine();
  steps(5);
  EXPECT_FALSE(open(gate)) << "start gate closed";
  level->IsStartingPointGateOpen = true;
  steps(5);
  EXPECT_TRUE(open(gate));
  leave();
  EXPECT_FALSE(open(gate)) << "leaving a gate closes it";

  // "Gate2": opens for the tractor with its load hitched and stays open after it.
  standIn(gate2);
  EXPECT_FALSE(open(gate2));
  gp->IsTrailerConnected = true;
  steps(5);
  EXPECT_TRUE(open(gate2));
  leave();
  EXPECT_TRUE(open(gate2)) << "a Gate2 gate stays open";

  // A gate volume without an animator is passed without harm.
  GameObject* bare = addZone("Gate", {-30, 1.5f, 0}, {6, 3, 2});
  standIn(bare);
  leave();
}

TEST_F(TractorTriggersTest, WaterAndHurdlesFailTheLevelOnceAndTheLandslideReleasesItsStones) {
  GamePlay* gp = addTractor(0, -30);
  gp->StartEngine();
  EXPECT_TRUE(playPanel->activeSelf());

  GameObject* slide = nullptr;
  GameObject* stones = nullptr;
  w().build([&] {
    slide = w().createObject("LandSlidingThings", levelObject);
    stones = w().createObject("Stones", slide);
    stones->setActive(false);
  });
  addZone("LandSliding", {0, 1, -10}, {8, 2, 4});
  body->teleport({0, 0, -10}, Quat(1, 0, 0, 0));
  steps(3);
  EXPECT_TRUE(stones->activeSelf());

  // A hurdle: a solid post that the tractor drives into.
  w().build([&] {
    GameObject* post = w().createObject("Post");
    post->setTag("Hurdle");
    post->transform().localPosition = {0, 1, 5};
    post->addComponent<BoxCollider>()->setSize({3, 2, 0.5f});
  });
  ui->startRoutine("TimeStart");
  vc->controls.throttle = 1;
  for (int i = 0; i < 600 && !failPanel->activeSelf(); ++i) frames(1);
  EXPECT_TRUE(failPanel->activeSelf());
  EXPECT_FALSE(playPanel->activeSelf());
  EXPECT_TRUE(game->IsGameEnded);

  // Water after the ending: the level has ended already and nothing more is shown.
  failPanel->setActive(false);
  addZone("Water", {0, 1, -10}, {8, 2, 4});
  w().time().timeScale = 1;
  body->teleport({0, 0, -10}, Quat(1, 0, 0, 0));
  steps(3);
  EXPECT_FALSE(failPanel->activeSelf());
}

TEST_F(TractorTriggersTest, WaterFailsTheLevel) {
  addTractor(0, -30);
  addZone("Water", {0, 1, 0}, {8, 2, 8});
  body->teleport({0, 0, 0}, Quat(1, 0, 0, 0));
  steps(3);
  EXPECT_TRUE(failPanel->activeSelf());
}

TEST_F(TractorTriggersTest, ALandslideVolumeWithoutItsStonesDoesNothing) {
  addTractor(0, -30);
  addZone("LandSliding", {0, 1, 0}, {8, 2, 8});
  body->teleport({0, 0, 0}, Quat(1, 0, 0, 0));
  steps(3);
  EXPECT_FALSE(failPanel->activeSelf());
}

}  // namespace
}  // namespace hf::test
