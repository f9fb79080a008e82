/*
 * Runs walking agents through small worlds and checks where their paths lead, how they stop and
 * what ground they stand on; one test feeds outlines straight to the planner. The agent tests
 * share one course: create agent and obstacles, set a destination, then run frames. A new
 * destination only marks a path as pending, so a frame has to pass before corners or remaining
 * distance describe it. Walking to the end goes through a shared loop that can also watch an
 * outline the agent must stay out of.
 */
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavPlanner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestWorld.h"

#include <cmath>

using namespace hf;
using hf::test::WorldTest;

namespace {
struct NavTest : WorldTest {
  NavAgent* makeAgent(Vec3 at) {
    GameObject* o = w().createObject("Walker");
    o->transform().setPosition(at);
    auto* a = o->addComponent<NavAgent>();
    a->radius = 0.5f;
    a->speed = 4;
    return a;
  }
  NavObstacle* makeWall(Vec3 at, Vec3 size, float yawDegrees = 0) {
    GameObject* o = w().createObject("Wall");
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0, yawDegrees, 0});
    auto* ob = o->addComponent<NavObstacle>();
    ob->size = size;
    return ob;
  }
  // Runs frames until the agent's path is done, checking it never walks into the outline.
  int walk(NavAgent* a, const nav::Outline* keepOut, int maxFrames = 1200) {
    // The pending check keeps the loop from ending at once after setDestination, before a first
    // path exists. The frame cap turns an agent that never arrives into a failed position check in
    // the caller, not a hang.
    int n = 0;
    while (n < maxFrames && (a->pathPending() || a->hasPath())) {
      frames(1);
      ++n;
      Vec3 p = a->transform().position();
      if (keepOut) {
        EXPECT_FALSE(nav::inside({p.x, p.z}, *keepOut)) << "walked into the obstacle at frame " << n;
      }
    }
    return n;
  }
};
}  // namespace

TEST_F(NavTest, ReachesItsDestinationAndBrakesToAStop) {
  NavAgent* a = makeAgent({0, 0, 0});
  EXPECT_FALSE(a->setDestination({0, 0, NAN}));
  EXPECT_FALSE(a->pathPending());
  EXPECT_TRUE(a->setDestination({0, 0, 10}));
  EXPECT_TRUE(a->pathPending());
  frames(1);
  EXPECT_FALSE(a->pathPending());
  // The tolerance leaves room for a first step: at speed 4 a sixtieth of a second covers about
  // 0.067.
  EXPECT_NEAR(a->remainingDistance(), 10, 0.1f);
  float before = a->remainingDistance();
  frames(30);
  EXPECT_LT(a->remainingDistance(), before);
  EXPECT_LE(glm::length(a->velocity()), a->speed + 1e-3f);
  walk(a, nullptr);
  EXPECT_NEAR(glm::distance(a->transform().position(), Vec3(0, 0, 10)), 0, 0.01f);
  EXPECT_LT(a->remainingDistance(), 0.01f);
  frames(5);
  EXPECT_EQ(a->velocity(), Vec3(0)) << "stands at the destination";
  EXPECT_NEAR(a->transform().forward().z, 1, 1e-3f) << "faces the way it walked";
}

TEST_F(NavTest, WalksAroundAnEnabledObstacleAndStraightThroughADisabledOne) {
  // A wall across the straight line, turned a little, wider to the right.
  NavObstacle* wall = makeWall({1, 0, 5}, {6, 2, 1}, 10);
  // The outline is grown by 0.45, just under the agent's radius of 0.5, so an agent brushing along
  // the wall at its own radius stays outside it by 0.05.
  nav::Outline keepOut = wall->footprint(0.45f);
  NavAgent* a = makeAgent({0, 0, 0});
  a->setDestination({0, 0, 10});
  frames(1);
  EXPECT_GT(a->corners().size(), 1u) << "the path turns at the wall's corners";
  // Straight on would be 10. The wall's near end is at about x = -2, or -2.5 with the radius, and
  // going by way of (-2.5, 5) takes about 11.2.
  EXPECT_GT(a->remainingDistance(), 10.2f);
  EXPECT_TRUE(a->pathComplete());
  walk(a, &keepOut);
  EXPECT_NEAR(glm::distance(a->transform().position(), Vec3(0, 0, 10)), 0, 0.01f);

  wall->setEnabled(false);
  a->setDestination({0, 0, 0});
  frames(1);
  EXPECT_EQ(a->corners().size(), 1u);
  EXPECT_NEAR(a->remainingDistance(), 10, 0.01f);
}

TEST_F(NavTest, AnObstacleMovedIntoThePathIsWalkedAround) {
  NavAgent* a = makeAgent({0, 0, 0});
  NavObstacle* tractor = makeWall({20, 0, 8}, {3, 2, 5});
  a->setDestination({0, 0, 16});
  // Half a second at speed 4 is at most 2 units, so the agent is still short of z = 6.5, where the
  // moved obstacle begins.
  frames(30);
  // The tractor drives across the agent's line; the next plan goes round it.
  tractor->transform().setPosition({0, 0, 9});
  // Taken after the move, since the outline has to describe the new place. No new destination is
  // set: the agent has to replan by itself.
  nav::Outline keepOut = tractor->footprint(0.45f);
  walk(a, &keepOut);
  EXPECT_NEAR(glm::distance(a->transform().position(), Vec3(0, 0, 16)), 0, 0.01f);
}

TEST_F(NavTest, ADestinationInsideAnObstacleEndsAtItsEdge) {
  NavObstacle* box = makeWall({0, 0, 10}, {4, 2, 4});
  nav::Outline keepOut = box->footprint(0.45f);
  NavAgent* a = makeAgent({0, 0, 0});
  a->setDestination({0, 0, 10});
  walk(a, &keepOut);
  Vec3 p = a->transform().position();
  EXPECT_NEAR(p.z, 10 - 2 - 0.5f, 0.1f) << "stops in front of the box, a radius away";
}

TEST_F(NavTest, WithoutBrakingItArrivesAtSpeedForAPatrolToGoOn) {
  NavAgent* a = makeAgent({0, 0, 0});
  a->autoBraking = false;
  const Vec3 points[] = {{0, 0, 6}, {6, 0, 6}, {6, 0, 0}, {0, 0, 0}};
  int next = 0;
  a->setDestination(points[next++]);
  float slowest = 1e9f;
  int laps = 0;
  for (int i = 0; i < 2400 && laps < 2; ++i) {
    frames(1);
    // The first second and a half is left out because the agent starts from a standstill.
    if (i > 90) slowest = std::min(slowest, glm::length(a->velocity()));
    // While a plan is pending, the distance may still belong to the finished leg and would count
    // as a second arrival.
    if (!a->pathPending() && a->remainingDistance() < 0.5f) {
      a->setDestination(points[next]);
      next = (next + 1) % 4;
      // The index is back at 1 only when the agent has just been sent to point 0 from point 3, so
      // this counts full rounds.
      if (next == 1) ++laps;
    }
  }
  EXPECT_EQ(laps, 2);
  EXPECT_GT(slowest, 0.5f * a->speed) << "never stopped at a patrol point";
}

TEST_F(NavTest, FollowsTheGroundItIsGiven) {
  NavAgent* a = makeAgent({0, 5, 0});
  a->baseOffset = 1;
  // A slope rising one unit every four.
  a->groundHeight = [](const Vec3& p) -> std::optional<float> { return p.z * 0.25f; };
  a->setDestination({0, 0, 8});
  walk(a, nullptr);
  // Ground at z = 8 is 8 * 0.25 = 2, plus the base offset of 1; the heights of the start and the
  // destination play no part.
  EXPECT_NEAR(a->transform().position().y, 3, 0.01f);
  EXPECT_NEAR(a->transform().position().z, 8, 0.01f);
}

TEST(NavPlannerTest, UnreachableGoalGivesAPartialPathAsNearAsItGets) {
  // The goal sits in a pen with no way in.
  std::vector<nav::Outline> walls{
      {{-3, 8}, {3, 8}, {3, 9}, {-3, 9}}, {{-3, 11}, {3, 11}, {3, 12}, {-3, 12}},
      {{-4, 8}, {-3, 8}, {-3, 12}, {-4, 12}}, {{3, 8}, {4, 8}, {4, 12}, {3, 12}}};
  nav::Plan p = nav::findPath({0, 0}, {0, 10}, walls);
  EXPECT_FALSE(p.complete);
  ASSERT_FALSE(p.corners.empty());
  // It ends outside the pen, at one of the corners nearest the goal.
  Vec2 end = p.corners.back();
  EXPECT_TRUE(std::abs(end.x) > 3 || end.y < 8 || end.y > 12);
  // The pen's corners at (3, 8) and its mirror images are sqrt(9 + 4), about 3.61, from the goal;
  // the outer ones such as (4, 8) are about 4.47 away and would fail.
  EXPECT_LT(glm::distance(end, Vec2(0, 10)), 3.7f);
  nav::Plan open = nav::findPath({0, 0}, {0, 6}, walls);
  EXPECT_TRUE(open.complete);
  EXPECT_EQ(open.corners.size(), 1u);
}

TEST_F(NavTest, WalksOverThePhysicsGroundUpASlope) {
  PhysicsWorld::of(w());
  GameObject* flat = w().createObject("Flat");
  flat->transform().setPosition({0, -0.5f, 0});
  flat->addComponent<BoxCollider>()->setSize({20, 1, 20});
  // A ramp rising 2 m over the next 8 m, then a plateau whose edge overlaps the ramp's end.
  GameObject* ramp = w().createObject("Ramp");
  // The angle is atan(2 / 8), about 0.245 rad, and the length sqrt(64 + 4), about 8.25. Lowering
  // the centre by half the thickness times the cosine puts the middle of the sloping surface at
  // height 1.
  ramp->transform().setPosition({0, 1 - 0.5f * std::cos(0.245f), 14});
  ramp->transform().setEulerAngles({-glm::degrees(0.245f), 0, 0});
  ramp->addComponent<BoxCollider>()->setSize({6, 1, 8.25f});
  GameObject* top = w().createObject("Plateau");
  top->transform().setPosition({0, 1.5f, 23.5f});
  top->addComponent<BoxCollider>()->setSize({6, 1, 12});

  NavAgent* a = makeAgent({0, 0, 0});
  // The agent carries a collider of its own, which the search for ground must not take for the
  // floor.
  auto* own = a->gameObject().addComponent<BoxCollider>();
  own->setSize({1, 2, 1});
  own->setCenter({0, 1, 0});
  a->setDestination({0, 0, 26});
  float lastY = 0;
  bool climbing = true;
  for (int i = 0; i < 900 && (a->pathPending() || a->hasPath()); ++i) {
    frames(1);
    float y = a->transform().position().y;
    if (y < lastY - 1e-3f) climbing = false;
    lastY = y;
  }
  EXPECT_TRUE(climbing) << "never drops on the way up";
  EXPECT_NEAR(a->transform().position().z, 26, 0.01f);
  EXPECT_NEAR(a->transform().position().y, 2, 0.02f) << "stands on the plateau";
}
