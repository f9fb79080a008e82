/*
 * Runs particle emitters and a swinging gate arm in a small test world and checks how both behave
 * over game time. Tests put a component on a fresh object, step the world with frames or advance,
 * then read back counts, positions or swing progress. Some checks come straight after a call with
 * no step between, which pins down that the call takes effect at once. Both halves also set the
 * world's time scale to zero to show that they run on game time rather than on steps taken.
 */
#include "engine/effects/Animator.h"
#include "engine/effects/ParticleSystem.h"
#include "support/TestWorld.h"

#include <cmath>

using namespace hf;
using hf::test::WorldTest;

namespace {
struct EffectsTest : WorldTest {
  // The object is placed before the component is added, so a system that plays from the start
  // already emits from the given point.
  ParticleSystem* makeSystem(ParticleSettings s, Vec3 at = {0, 0, 0}) {
    GameObject* o = w().createObject("Emitter");
    o->transform().setPosition(at);
    return o->addComponent<ParticleSystem>(std::move(s));
  }
};

// A busy emitter: many particles asked for, few allowed.
ParticleSettings crowded(int max) {
  // The burst of 40 alone overfills a cap of 25 or 30, and the fixed 3 s lifetime keeps particles
  // from dying during a short test, so the cap alone decides the count.
  ParticleSettings s;
  s.emissionRate = 500;
  s.burst = 40;
  s.maxParticles = max;
  s.lifetimeMin = s.lifetimeMax = 3;
  return s;
}
}  // namespace

TEST_F(EffectsTest, LiveParticlesNeverExceedTheMaximum) {
  for (auto preset : {ParticleSettings::exhaustSmoke(), ParticleSettings::rain(), ParticleSettings::splash(), crowded(25)}) {
    ParticleSystem* ps = makeSystem(preset);
    std::size_t peak = 0;
    for (int i = 0; i < 180; ++i) {
      frames(1);
      peak = std::max(peak, ps->particleCount());
      ASSERT_LE(ps->particleCount(), static_cast<std::size_t>(ps->maxParticles()));
    }
    // Without this, an emitter that never emits would pass the ceiling check above.
    EXPECT_GT(peak, 0u) << "the emitter produced particles";
  }
}

TEST_F(EffectsTest, LoweringTheMaximumTrimsAtOnceAndRaisingItLetsMoreIn) {
  ParticleSystem* ps = makeSystem(crowded(30));
  frames(10);
  ASSERT_EQ(ps->particleCount(), 30u);
  ps->setMaxParticles(12);
  EXPECT_EQ(ps->particleCount(), 12u);
  frames(5);
  EXPECT_EQ(ps->particleCount(), 12u);
  // Room for 28 more: at 500 a second, five frames of 1/60 s bring about 41, enough to fill it
  // again without a new burst.
  ps->setMaxParticles(40);
  frames(5);
  EXPECT_EQ(ps->particleCount(), 40u);
}

TEST_F(EffectsTest, PlayStopAndIsPlaying) {
  ParticleSettings s = ParticleSettings::exhaustSmoke();
  s.playOnAwake = false;
  ParticleSystem* ps = makeSystem(s);
  frames(30);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0u);

  ps->play();
  EXPECT_TRUE(ps->isPlaying());
  frames(30);
  std::size_t live = ps->particleCount();
  EXPECT_GT(live, 0u);

  // Stopping ends emission at once; what is in the air fades over its lifetime.
  ps->stop();
  EXPECT_FALSE(ps->isPlaying());
  frames(1);
  // Not strictly less, since a single frame may be too short for any particle to expire.
  EXPECT_LE(ps->particleCount(), live);
  advance(2);
  EXPECT_EQ(ps->particleCount(), 0u);

  ps->play();
  frames(10);
  ps->stop(true);
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(EffectsTest, DeactivatingTheObjectClearsAndReactivatingPlays) {
  ParticleSystem* ps = makeSystem(ParticleSettings::splash());
  frames(10);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_GT(ps->particleCount(), 0u);
  ps->gameObject().setActive(false);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->gameObject().setActive(true);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(EffectsTest, ANonLoopingCycleEndsWhenItsParticlesAreGone) {
  ParticleSettings s;
  s.looping = false;
  s.duration = 0.5f;
  s.emissionRate = 20;
  s.lifetimeMin = s.lifetimeMax = 0.5f;
  ParticleSystem* ps = makeSystem(s);
  // Emission ends at 0.5 s and the last particle, born just before, lives until about 1.0 s. At
  // 0.75 s the system therefore plays without emitting; at 1.25 s it is finished.
  advance(0.75);
  EXPECT_TRUE(ps->isPlaying()) << "the last particles are still alive";
  EXPECT_FALSE(ps->isEmitting());
  advance(0.5);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(EffectsTest, ParticlesStandStillAtTimeScaleZeroAndFollowPhysics) {
  ParticleSystem* ps = makeSystem(ParticleSettings::splash(), {5, 1, -3});
  frames(3);
  ASSERT_FALSE(ps->particles().empty());
  for (const auto& p : ps->particles()) {
    // Only the horizontal distance is measured, because splash particles also move vertically.
    EXPECT_NEAR(glm::length(Vec2(p.position.x - 5, p.position.z + 3)), 0, 1.0f) << "born at the emitter";
    EXPECT_GT(p.size, 0);
    EXPECT_GT(p.colour.a, 0);
    EXPECT_LE(p.colour.a, 1);
  }
  std::vector<Billboard> drawn;
  ps->collectBillboards(drawn);
  ASSERT_EQ(drawn.size(), ps->particleCount());
  EXPECT_EQ(drawn.front().position, ps->particles().front().position);
  EXPECT_EQ(drawn.front().color, ps->particles().front().colour);
  // A copy, not a reference, as the stored particle changes with later steps. The comparisons at
  // the end hold only while the front particle is still this one, hence the few frames.
  Particle first = ps->particles().front();
  w().time().timeScale = 0;
  frames(30);
  EXPECT_EQ(ps->particles().front().position, first.position);
  EXPECT_EQ(ps->particles().front().age, first.age);
  w().time().timeScale = 1;
  frames(6);
  // Splashes fall back under gravity and fade.
  EXPECT_LT(ps->particles().front().velocity.y, first.velocity.y);
  EXPECT_LT(ps->particles().front().colour.a, first.colour.a);
}

TEST_F(EffectsTest, ASeededRunRepeatsExactly) {
  auto run = [this] {
    Random::seed(77);
    ParticleSystem* ps = makeSystem(ParticleSettings::exhaustSmoke());
    frames(45);
    std::vector<Vec3> out;
    for (const auto& p : ps->particles()) out.push_back(p.position);
    // The first emitter has to be gone before the second run, or both would draw from the same
    // random sequence and the positions would differ.
    w().destroy(&ps->gameObject());
    frames(1);
    return out;
  };
  auto a = run();
  auto b = run();
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_F(EffectsTest, GateArmSwingsOpenWhileGateOpenIsTrue) {
  GameObject* gate = w().createObject("Gate");
  GameObject* arm = w().createObject("Arm", gate);
  arm->transform().localPosition = {0, 1, 0};
  auto* anim = gate->addComponent<Animator>();
  anim->addSwing("GateArmOpen", "GateOpen", *arm, {0, 0, 80}, 1.0f);
  EXPECT_TRUE(anim->hasParameter("GateOpen"));
  EXPECT_FLOAT_EQ(anim->progress("GateArmOpen"), 0);

  advance(0.5);
  EXPECT_FLOAT_EQ(anim->progress("GateArmOpen"), 0) << "shut until asked";

  anim->setBool("GateOpen", true);
  advance(0.5);
  float half = anim->progress("GateArmOpen");
  // Halfway through a one-second swing; the wide band leaves room for easing.
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f);
  advance(1.0);
  EXPECT_FLOAT_EQ(anim->progress("GateArmOpen"), 1);
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 80, 0.01f);
  // The swing turns the arm but keeps its offset from the gate.
  EXPECT_NEAR(arm->transform().localPosition.y, 1, 1e-5f);

  // Paused game time holds the arm; released, it swings back to rest.
  anim->setBool("GateOpen", false);
  w().time().timeScale = 0;
  advance(1.0);
  EXPECT_FLOAT_EQ(anim->progress("GateArmOpen"), 1);
  w().time().timeScale = 1;
  // A quarter of the way back, so the arm is between its ends when the parameter flips again. A
  // swing that restarted from shut would show less progress than this.
  advance(0.25);
  float back = anim->progress("GateArmOpen");
  EXPECT_LT(back, 1);
  anim->setBool("GateOpen", true);
  advance(0.1);
  EXPECT_GT(anim->progress("GateArmOpen"), back) << "turns back from where it is";
  anim->setBool("GateOpen", false);
  advance(2);
  EXPECT_FLOAT_EQ(anim->progress("GateArmOpen"), 0);
  EXPECT_NEAR(glm::length(arm->transform().localEulerAngles() - Vec3(0)), 0, 0.01f);
}

TEST_F(EffectsTest, UnknownParameterIsReportedOnceAndIgnored) {
  auto* anim = w().createObject("Gate")->addComponent<Animator>();
  anim->addBool("GateOpen");
  for (int i = 0; i < 5; ++i) anim->setBool("Open", true);
  EXPECT_EQ(Log::count("no parameter Open"), 1);
  EXPECT_FALSE(anim->getBool("Open"));
  EXPECT_FALSE(anim->getBool("GateOpen"));
  // An unknown swing gives -1, which can't be mistaken for the 0 of a shut one.
  EXPECT_FLOAT_EQ(anim->progress("Nothing"), -1);
}
