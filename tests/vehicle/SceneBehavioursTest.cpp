// The small scene behaviours: exhaust smoke, tyre splashes, the horn, objects facing the level's
// end, the navigation arrow, patrols and the tween effects.
#include "TractorSideFixture.h"
#include "audio/GameClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/nav/NavAgent.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "vehicle/ActionManager.h"
#include "vehicle/ArrowFollow.h"
#include "vehicle/Horn.h"
#include "vehicle/LookAt.h"
#include "vehicle/ObjectShake.h"
#include "vehicle/Patrol.h"
#include "vehicle/VehicleExhaust.h"
#include "vehicle/WaterParticle.h"

#include <cmath>
#include <set>

namespace hf::test {
namespace {

using SceneBehavioursTest = TractorSideTest;

// The limit is a switch, not a ramp: below 0.35 it is MinimumParticles, from 0.35 on
// MaximumParticles. The cases sit on both sides of the threshold, and the last one drops back to
// 0.2 to show that the higher limit is not kept.
TEST_F(SceneBehavioursTest, ExhaustSmokeFollowsTheEngineAndThickensFromThrottle035) {
  addTractor(0, 0);
  std::vector<ParticleSystem*> emitters;
  w().build([&] {
    auto* exhaust = tractor->addComponent<VehicleExhaust>();
    exhaust->MinimumParticles = 5;
    exhaust->MaximumParticles = 50;
    for (const char* name : {"ExhaustSmoke", "SecondPipe"}) {
      GameObject* pipe = tractor->findChild(name);
      // An emitter the tractor already has is used as it is. A created one must not play on awake,
      // or the check with the engine off would see smoke that the exhaust never started.
      if (!pipe) {
        pipe = w().createObject(name, tractor);
        ParticleSettings s = ParticleSettings::exhaustSmoke();
        s.playOnAwake = false;
        pipe->addComponent<ParticleSystem>(s);
      }
      emitters.push_back(pipe->getComponent<ParticleSystem>());
      exhaust->SmokeParticle.emplace_back(emitters.back());
    }
  });
  frames(2);
  for (auto* e : emitters) EXPECT_FALSE(e->isPlaying()) << "engine off";

  gamePlay->StartEngine();
  const struct {
    float throttle;
    int limit;
  } cases[] = {{0, 5}, {0.3499f, 5}, {0.35f, 50}, {1, 50}, {0.2f, 5}};
  for (const auto& k : cases) {
    vc->controls.throttle = k.throttle;
    frames(2);
    for (auto* e : emitters) {
      EXPECT_TRUE(e->isPlaying());
      EXPECT_EQ(e->maxParticles(), k.limit) << "throttle " << k.throttle;
    }
  }
  // The engine is switched on the vehicle here and through gamePlay above; the smoke has to follow
  // the engine's state whichever way it changed.
  vc->killEngine();
  frames(1);
  for (auto* e : emitters) EXPECT_FALSE(e->isPlaying()) << "all stop with the engine";
  vc->startEngine();
  frames(1);
  for (auto* e : emitters) EXPECT_TRUE(e->isPlaying()) << "and start again with it";
}

TEST_F(SceneBehavioursTest, ATyreSplashesWhileInWater) {
  // A wheel in water, without the tractor's own failing of the level.
  addBlock({0, 0, -10})->setEnabled(false);
  GameObject* splash = nullptr;
  w().build([&] {
    splash = panel("TireWater", block);
    // The component sits on a part of the block, so it is that part's contact with a volume that
    // counts, while the splash object hangs under the block itself.
    block->findChild("Part0")->addComponent<WaterParticle>()->TireWater = splash;
  });
  // The volumes are 6 deep and 10 apart, covering z from -3 to 3 and from -13 to -7. The block
  // starts in the untagged one at -10, is moved into the water at 0 and ends at 20, clear of both.
  addZone("Water", {0, 0.5f, 0}, {6, 1, 6});
  addZone("Untagged", {0, 0.5f, -10}, {6, 1, 6});
  // Physics steps are run here, as the volumes are noticed by the physics and not by drawing a
  // frame.
  steps(3);
  EXPECT_FALSE(splash->activeSelf()) << "other volumes do nothing";
  block->transform().localPosition = {0, 0, 0};
  steps(3);
  EXPECT_TRUE(splash->activeSelf());
  block->transform().localPosition = {0, 0, 20};
  steps(2);
  EXPECT_FALSE(splash->activeSelf());
}

TEST_F(SceneBehavioursTest, TheHornSoundsExactlyWhileItsButtonIsHeld) {
  Horn* horn = nullptr;
  AudioSource* source = nullptr;
  w().build([&] {
    GameObject* canvas = w().createObject("PlayCanvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<RectTransform>();
    GameObject* button = w().createObject("HornButton", canvas);
    button->addComponent<RectTransform>()->place({0, 0}, {300, 300}, {200, 200});
    button->addComponent<Image>();
    horn = button->addComponent<Horn>();
    source = button->addComponent<AudioSource>();
    source->setClip(GameClips::horn());
    // Looping lets the sound outlast its clip, so the check after 1.5 seconds depends on the
    // button and not on the clip's length.
    source->setLoop(true);
    source->playOnAwake = false;
  });
  frames(1);
  const Vec2 at = Ui::of(w()).screenRect(horn->gameObject())->center();
  Input& in = Input::of(w());
  EXPECT_FALSE(source->isPlaying());
  in.pointerDown(1, at);
  frames(1);
  EXPECT_TRUE(source->isPlaying());
  advance(1.5);
  EXPECT_TRUE(source->isPlaying()) << "held";
  // A second finger on it and off again: still held by the first.
  in.pointerDown(2, at);
  frames(1);
  // A horn that fell silent at the first release it heard would fail here, because finger 1 is
  // still down.
  in.pointerUp(2, at);
  frames(1);
  EXPECT_TRUE(source->isPlaying());
  in.pointerUp(1, at);
  frames(1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SceneBehavioursTest, ObjectsFaceTheLevelEndWhenThereIsOne) {
  GameObject* sign = nullptr;
  GameObject* lonely = nullptr;
  w().build([&] {
    GameObject* end = w().createObject("LevelEnd");
    end->setTag("LevelEnd");
    end->transform().localPosition = {10, 0, 0};
    sign = w().createObject("Sign");
    sign->addComponent<LookAt>();
  });
  frames(1);
  // Two unit vectors have a dot product of 1 only when they point the same way. The sign stands at
  // the origin, so an end at x = 10 lies exactly to its right.
  EXPECT_NEAR(glm::dot(sign->transform().forward(), kRight), 1, 1e-4f);
  // Moving the end after the sign has turned once shows that the direction is worked out again and
  // not kept from the start.
  w().find("LevelEnd")->transform().localPosition = {0, 0, -10};
  frames(1);
  EXPECT_NEAR(glm::dot(sign->transform().forward(), -kForward), 1, 1e-4f);

  // Switched off before the second object exists, so that one never has an active level end to
  // face and must keep its own 30 degree turn.
  w().find("LevelEnd")->setActive(false);
  w().build([&] {
    lonely = w().createObject("Lonely");
    lonely->transform().localRotation = angleAxis(30, kUp);
    lonely->addComponent<LookAt>();
  });
  frames(2);
  EXPECT_NEAR(glm::dot(lonely->transform().forward(), angleAxis(30, kUp) * kForward), 1, 1e-5f);
}

TEST_F(SceneBehavioursTest, TheArrowHoversOverTheTractorPointingAtItsTargetOnlyOnceAimed) {
  addTractor(0, 0);
  GameObject* arrow = nullptr;
  GameObject* bay = nullptr;
  w().build([&] {
    bay = w().createObject("ParkingPoint");
    bay->transform().localPosition = {0, 0, 60};
    arrow = w().createObject("Arrow");
    arrow->transform().localPosition = {40, 2, 0};
    arrow->addComponent<ArrowFollow>();
  });
  frames(2);
  ArrowFollow* follow = ArrowFollow::Instance;
  ASSERT_EQ(follow, arrow->getComponent<ArrowFollow>());
  EXPECT_EQ(arrow->transform().position(), Vec3(40, 2, 0)) << "idle without a target";
  follow->ArrowTarget = bay;
  frames(2);
  EXPECT_EQ(arrow->transform().position(), Vec3(40, 2, 0)) << "idle until told to point";

  follow->ArrowLookAtTarget = true;
  // Read before the frame, because the arrow turns from its old place and moves afterwards. From
  // (40, 2, 0) the bay's direction is well off the one seen from above the tractor, with a dot
  // product of about 0.83, so the check below tells the two orders apart.
  const Vec3 before = arrow->transform().position();
  frames(1);
  const Vec3 p = tractor->transform().position();
  EXPECT_NEAR(glm::distance(arrow->transform().position(), p + Vec3(0, 2.25f, 0)), 0, 1e-4f);
  // Turned from where it stood the frame before: one frame behind the tractor.
  const Vec3 fromBefore = glm::normalize(bay->transform().position() - before);
  EXPECT_NEAR(glm::dot(arrow->transform().forward(), fromBefore), 1, 1e-4f);
  frames(1);
  const Vec3 fromAbove = glm::normalize(bay->transform().position() - arrow->transform().position());
  EXPECT_NEAR(glm::dot(arrow->transform().forward(), fromAbove), 1, 1e-3f);

  follow->ArrowLookAtTarget = false;
  // The tractor jumps 20 units away, so an arrow that still followed would visibly move.
  body->teleport({20, 0, 0}, Quat(1, 0, 0, 0));
  const Vec3 kept = arrow->transform().position();
  frames(5);
  EXPECT_EQ(arrow->transform().position(), kept) << "keeps its last place";
}

TEST_F(SceneBehavioursTest, APatrolGoesRoundItsPointsInOrderAndASinglePointKeepsItThere) {
  Patrol* patrol = nullptr;
  Patrol* single = nullptr;
  std::vector<GameObject*> points;
  w().build([&] {
    for (Vec3 at : {Vec3(10, 0, 0), Vec3(10, 0, 10), Vec3(0, 0, 10)}) {
      points.push_back(w().createObject("Point"));
      points.back()->transform().localPosition = at;
    }
    GameObject* car = w().createObject("Car");
    car->addComponent<NavAgent>()->speed = 6;
    patrol = car->addComponent<Patrol>();
    for (auto* p : points) patrol->points.emplace_back(p);
    GameObject* lone = w().createObject("Lone");
    lone->transform().localPosition = {-20, 0, 0};
    lone->addComponent<NavAgent>();
    single = lone->addComponent<Patrol>();
    single->points.emplace_back(points[0]);
  });
  frames(1);
  auto* agent = patrol->gameObject().getComponent<NavAgent>();
  EXPECT_FALSE(agent->autoBraking);
  EXPECT_EQ(agent->destination(), points[0]->transform().position());
  // destPoint is the index of the point to visit next, not the one being driven to: the car is
  // heading for point 0 while it already reads 1.
  EXPECT_EQ(patrol->destPoint, 1);
  std::vector<int> order;
  int last = patrol->destPoint;
  for (int i = 0; i < 60 * 30; ++i) {
    frames(1);
    // Only changes are kept, so the list reads 2, 0, 1, 2 and so on, however many frames a leg
    // takes. The first four legs are about 44 units, some 7 seconds at speed 6, well within the 30
    // seconds run.
    if (patrol->destPoint != last) order.push_back(last = patrol->destPoint);
  }
  ASSERT_GE(order.size(), 4u);
  for (std::size_t i = 0; i + 1 < order.size(); ++i) EXPECT_EQ(order[i + 1], (order[i] + 1) % 3);

  auto* loneAgent = single->gameObject().getComponent<NavAgent>();
  advance(10);
  // In a list of one, the index after 0 wraps to 0 again, so the agent is sent to the same point
  // each time. It has had the 30 seconds above as well as these 10 to get there.
  EXPECT_EQ(single->destPoint, 0);
  EXPECT_EQ(loneAgent->destination(), points[0]->transform().position());
  EXPECT_LT(glm::distance(single->transform().position(), points[0]->transform().position()), 1.5f);
}

// An empty list has no index to wrap and a remainder by its size would divide by zero, so the
// patrol has to leave the agent without a path.
TEST_F(SceneBehavioursTest, APatrolWithoutPointsStandsStill) {
  Patrol* patrol = nullptr;
  w().build([&] {
    GameObject* car = w().createObject("Car");
    car->addComponent<NavAgent>();
    patrol = car->addComponent<Patrol>();
  });
  advance(1);
  EXPECT_FALSE(patrol->gameObject().getComponent<NavAgent>()->hasPath());
  EXPECT_EQ(patrol->destPoint, 0);
}

TEST_F(SceneBehavioursTest, TheShakeRunsSidewaysWithoutEnd) {
  GameObject* board = nullptr;
  w().build([&] {
    board = w().createObject("Board");
    board->transform().localPosition = {5, 2, 3};
    board->addComponent<ObjectShake>();
  });
  float widest = 0;
  for (int i = 0; i < 60 * 20; ++i) {
    frames(1);
    const Vec3 p = board->transform().localPosition;
    // Measured from the starting x of 5, to either side. Height and depth are asserted in each
    // frame, so the first drift off the x axis ends the test.
    widest = std::max(widest, std::fabs(p.x - 5));
    ASSERT_FLOAT_EQ(p.y, 2);
    ASSERT_FLOAT_EQ(p.z, 3);
  }
  EXPECT_GT(widest, 1);
  EXPECT_LE(widest, 20.001f);
  EXPECT_EQ(Tweens::of(w()).count(), 1u) << "still running after 20 s";
}

// The callers run this inside w().build, so the kind is set before any frame runs.
GameObject* effect(World& w, TweenActionType type) {
  GameObject* o = w.createObject("Effect");
  o->addComponent<ActionManager>()->actionType = type;
  return o;
}

TEST_F(SceneBehavioursTest, TheBlinkShowsAndHidesEvery02Seconds) {
  GameObject* o = nullptr;
  w().build([&] { o = effect(w(), TweenActionType::BLINK); });
  std::vector<double> changes;
  float shown = o->transform().localScale.x;
  for (int i = 0; i < 60 * 3; ++i) {
    frames(1);
    // Exact comparison works because the scale jumps between two values and does not glide; a
    // gradual change would be recorded in nearly every frame and break the spacing checks.
    if (o->transform().localScale.x != shown) {
      shown = o->transform().localScale.x;
      changes.push_back(w().time().time);
    }
  }
  // Three seconds hold about 15 changes of 0.2 each. The tolerance of 0.04 is a little over two
  // frames, as a change is only seen at the end of a frame.
  ASSERT_GE(changes.size(), 12u);
  EXPECT_NEAR(changes[0], 0.2, 0.04);
  for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i] - changes[i - 1], 0.2, 0.04);
}

TEST_F(SceneBehavioursTest, TheBlinkOfAnEyeShowsForATenthEveryTwoOrThreeWholeSeconds) {
  GameObject* o = nullptr;
  w().build([&] { o = effect(w(), TweenActionType::BLINKEYE); });
  std::vector<double> closed, open;
  double since = 0;
  float scale = o->transform().localScale.x;
  for (int i = 0; i < 60 * 60; ++i) {
    frames(1);
    const float now = o->transform().localScale.x;
    if (now == scale) continue;
    const double t = w().time().time;
    // The time that has just ended belongs to the scale held until now, so it is sorted by the old
    // value, with 0 meaning hidden. The span before the first change is dropped, since its start
    // was not observed.
    if (since > 0) (scale == 0 ? closed : open).push_back(t - since);
    since = t;
    scale = now;
  }
  ASSERT_GE(closed.size(), 10u);
  std::set<int> waits;
  for (double d : closed) {
    const double whole = std::round(d);
    EXPECT_NEAR(d, whole, 0.04) << "a whole number of seconds";
    waits.insert(int(whole));
  }
  // Both lengths have to turn up and no other, so a wait fixed at 2 or at 3 seconds would fail
  // too. A round takes at most about 3.1 seconds, giving some 19 waits in the minute.
  EXPECT_EQ(waits, (std::set<int>{2, 3}));
  for (double d : open) EXPECT_NEAR(d, 0.1, 0.04);
}

TEST_F(SceneBehavioursTest, TweenEffectsRunByTheirKindAndCanBePausedResumedAndStopped) {
  GameObject *scale = nullptr, *flip = nullptr, *spin = nullptr;
  w().build([&] {
    scale = effect(w(), TweenActionType::SCALE);
    flip = effect(w(), TweenActionType::ROTATE360FLIPY);
    spin = effect(w(), TweenActionType::ROTATE360);
  });
  frames(1);
  EXPECT_EQ(Tweens::of(w()).count(), 3u);
  advance(0.5);
  const Vec3 s = scale->transform().localScale;
  EXPECT_NEAR(s.x, 1.1f, 0.02f);
  EXPECT_NEAR(s.z, 0, 0.05f) << "towards z 0";
  advance(1);
  // Of the three tweens only the flip has an end. A full turn leaves it facing the way it began,
  // so the count is what shows that it finished.
  EXPECT_EQ(Tweens::of(w()).count(), 2u) << "the flip turns once";
  EXPECT_NEAR(glm::dot(flip->transform().forward(), kForward), 1, 1e-3f);

  const Quat at = spin->transform().localRotation;
  ActionManager::PauseAllInScene(*spin);
  advance(2);
  // A paused tween writes nothing, so the rotation has to be equal bit for bit and needs no
  // tolerance.
  EXPECT_EQ(spin->transform().localRotation, at);
  ActionManager::ResumeAllInScene(*spin);
  advance(2);
  EXPECT_NE(spin->transform().localRotation, at);
  ActionManager::StopAllInScene(*spin);
  // Despite its name the call acts on the object it is given: the spin's tween is gone, while the
  // scale's is still counted.
  EXPECT_EQ(Tweens::of(w()).count(), 1u);
}

}  // namespace
}  // namespace hf::test
