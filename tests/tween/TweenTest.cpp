/*
 * Steps tweens frame by frame in a World made for each test and compares what they write to
 * transforms, an image's colour or a captured float with values worked out by hand. Completions
 * come back through Listener and Blinker, whose methods are found by their registered names, while
 * tweens() gives the world's own Tweens for counting, finding, pausing and stopping. The expected
 * numbers rest on frames of 1/60 s, so advance(0.25) stands for 15 frames.
 */
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "support/TestWorld.h"

#include <cmath>

namespace hf {
namespace {

// Counts completions of named methods, as a game component registers them.
struct Listener : Component {
  int done = 0;
  Listener() { registerMethod("Done", [this] { ++done; }); }
};

// Re-arms a 0.2 s timer from its own completion, like a blinking sign.
struct Blinker : Component {
  int blinks = 0;
  Blinker() {
    registerMethod("Blink", [this] {
      ++blinks;
      tween::interval(gameObject(), 0.2f).onComplete(*this, "Blink");
    });
  }
  // Starts the chain; each later timer is armed by Blink itself.
  void onStart() override { tween::interval(gameObject(), 0.2f).onComplete(*this, "Blink"); }
};

class TweenTest : public test::WorldTest {
 protected:
  GameObject* object(const char* name = "Panel", GameObject* parent = nullptr) {
    return w().createObject(name, parent);
  }
  Tweens& tweens() { return Tweens::of(w()); }
};

TEST(Ease, CurvesStartAtZeroEndAtOneAndFollowTheirShape) {
  // The casts rely on consecutive enumerators, and an ease declared outside Linear to InOutBack
  // would go untested.
  for (int e = int(Ease::Linear); e <= int(Ease::InOutBack); ++e) {
    EXPECT_EQ(evaluate(Ease(e), 0), 0.0f) << e;
    EXPECT_EQ(evaluate(Ease(e), 1), 1.0f) << e;
    EXPECT_EQ(evaluate(Ease(e), 2), 1.0f) << e;  // time beyond the end is clamped
  }
  struct Case {
    Ease ease;
    float t, value;
  };
  // OutBounce first touches 1 at 1/2.75, as 7.5625 * t * t is 1 there. InBounce mirrors it: 1 -
  // OutBounce(0.5) = 1 - 0.765625 = 0.234375.
  for (Case c : {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::InQuad, 0.5f, 0.25f}, Case{Ease::OutQuad, 0.5f, 0.75f},
                 Case{Ease::InCubic, 0.5f, 0.125f}, Case{Ease::InOutQuad, 0.25f, 0.125f},
                 Case{Ease::OutBounce, 1 / 2.75f, 1.0f}, Case{Ease::InBounce, 0.5f, 0.234375f}})
    EXPECT_NEAR(evaluate(c.ease, c.t), c.value, 1e-5f) << int(c.ease);
  EXPECT_LT(evaluate(Ease::InBack, 0.2f), 0.0f);  // back curves overshoot
}

TEST_F(TweenTest, ReachesTheEndValueExactlyOnTime) {
  auto* panel = object("Panel");
  auto* msg = object("Message");
  auto* pole = object("Pole", object("Base"));
  panel->transform().localPosition = {100, 20, 0};
  msg->transform().localScale = {0, 0, 0};
  // The parent's offset tells world from local space: move() aims at world x 0, so the pole's
  // local x must end at 0 - 10 = -10.
  pole->parent()->transform().localPosition = {10, 0, 0};
  tween::moveLocalX(panel->transform(), -4000, 0.5f).ease(Ease::Linear);
  tween::scaleTo(msg->transform(), {1, 1, 1}, 0.2f).ease(Ease::OutBack);
  tween::move(pole->transform(), {0, 5, 0}, 0.5f);
  // 15 frames are 0.25 s: half of the panel's move, but past the 0.2 s (12 frames) of the
  // message's scale, which must then be exact despite the overshoot of its curve.
  frames(15);
  EXPECT_NEAR(panel->transform().localPosition.x, 100 + (-4100) * 0.5f, 1e-2f);  // linear: half way at half time
  EXPECT_EQ(msg->transform().localScale, Vec3(1, 1, 1));
  // Frame 29 is the last one before the end at 0.5 s, so the panel must still be short of its
  // target.
  frames(14);
  EXPECT_GT(panel->transform().localPosition.x, -4000);
  frames(1);
  EXPECT_EQ(panel->transform().localPosition, Vec3(-4000, 20, 0));  // only x moved
  EXPECT_NEAR(glm::length(pole->transform().position() - Vec3(0, 5, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(pole->transform().localPosition.x, -10.0f, 1e-5f);
  // Finished tweens leave the list without being stopped.
  EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, GameTimeTweensStandStillAtTimeScaleZeroWhileRealTimeOnesRun) {
  auto* scaled = object("Scaled");
  auto* real = object("Real");
  tween::moveLocalX(scaled->transform(), 10, 1).ease(Ease::Linear);
  tween::moveLocalX(real->transform(), 10, 1).ease(Ease::Linear).realTime();
  advance(0.25);
  w().time().timeScale = 0;
  // Only the real-time tween gets this half second: 0.25 + 0.5 gives 7.5 of 10, while the scaled
  // one stays at 2.5.
  advance(0.5);
  EXPECT_NEAR(scaled->transform().localPosition.x, 2.5f, 1e-3f);
  EXPECT_NEAR(real->transform().localPosition.x, 7.5f, 1e-3f);
  advance(0.25);
  EXPECT_EQ(real->transform().localPosition.x, 10.0f);
  w().time().timeScale = 1;
  // The scaled tween has used 0.25 s of its 1 s, so it needs just these 0.75 s to finish.
  advance(0.75);
  EXPECT_EQ(scaled->transform().localPosition.x, 10.0f);
}

TEST_F(TweenTest, CompletionCallsTheComponentsMethodByNameOnce) {
  auto* o = object();
  auto* l = o->addComponent<Listener>();
  // The delay comes before the duration, so completion is due at 0.5 + 0.5 = 1 s; at 0.75 s the
  // scale is still on its way.
  tween::scaleTo(o->transform(), {2, 2, 2}, 0.5f).delay(0.5f).onComplete(*l, "Done");
  advance(0.75);
  EXPECT_NE(o->transform().localScale, Vec3(2, 2, 2));
  EXPECT_EQ(l->done, 0);
  advance(0.25);
  EXPECT_EQ(l->done, 1);
  advance(1);
  EXPECT_EQ(l->done, 1);
  // An unknown name is one log line, not a crash.
  tween::interval(*o, 0.1f).onComplete(*l, "Missing");
  advance(0.2);
  EXPECT_TRUE(Log::contains("Missing"));
}

TEST_F(TweenTest, TimersReArmedFromTheirCallbackKeepTheirCadence) {
  auto* b = object("Sign")->addComponent<Blinker>();
  // It arms in its first frame; ten blinks 0.2 s apart follow, not one frame later each.
  frames(1);
  // 0.2 s is 12 frames, so 120 frames hold ten blinks. Were each timer armed a frame late, the
  // period would be 13 frames and only nine would fit.
  advance(2.0);
  EXPECT_EQ(b->blinks, 10);
}

TEST_F(TweenTest, LoopsRestartPingPongAndEndless) {
  auto* a = object("A");
  auto* b = object("B");
  auto* c = object("C");
  auto* l = a->addComponent<Listener>();
  // Done is due once after all three passes, at 1.5 s, not at the end of each pass.
  tween::moveLocalX(a->transform(), 1, 0.5f).ease(Ease::Linear).loops(3).onComplete(*l, "Done");
  tween::moveLocalX(b->transform(), 1, 0.5f).ease(Ease::Linear).loops(2, LoopType::PingPong);
  auto endless = tween::moveLocalX(c->transform(), 1, 0.5f).ease(Ease::Linear).loops(-1, LoopType::PingPong).id();
  advance(0.75);
  EXPECT_NEAR(a->transform().localPosition.x, 0.5f, 1e-3f);  // second pass, from the start again
  EXPECT_NEAR(b->transform().localPosition.x, 0.5f, 1e-3f);  // on its way back
  advance(0.75);
  EXPECT_EQ(l->done, 1);
  EXPECT_EQ(a->transform().localPosition.x, 1.0f);
  EXPECT_EQ(b->transform().localPosition.x, 0.0f);  // ping-pong of two passes ends where it began
  // 101.75 s in all make 203.5 passes, halfway along a pass, where the value is 0.5 in either
  // direction.
  advance(100.25);
  EXPECT_TRUE(tweens().isActive(endless));
  EXPECT_NEAR(c->transform().localPosition.x, 0.5f, 1e-2f);
}

TEST_F(TweenTest, AnEndlessTweenTooShortToSeePlaysOnePassAFrame) {
  auto* a = object("A");
  // Shorter than a float can take off a frame's time: the passes must not pile up within a frame.
  auto id = tween::moveLocalX(a->transform(), 1, 1e-30f).loops(-1, LoopType::PingPong).id();
  frames(3);
  // Has to be an ASSERT, as find(id) is dereferenced next.
  ASSERT_TRUE(tweens().isActive(id));
  EXPECT_EQ(tweens().find(id)->completedLoops(), 3);
  EXPECT_EQ(a->transform().localPosition.x, 1.0f) << "the third pass of a ping-pong ends at its end";
}

TEST_F(TweenTest, PauseResumeAndStopReachTheObjectAndItsChildrenOnly) {
  auto* root = object("Root");
  auto* child = object("Child", root);
  auto* other = object("Other");
  auto* l = root->addComponent<Listener>();
  tween::moveLocalX(child->transform(), 1, 1).ease(Ease::Linear).onComplete(*l, "Done");
  tween::moveLocalX(other->transform(), 1, 1).ease(Ease::Linear);
  advance(0.5);
  // The count returned is of tweens reached: the child's one, though the call names its parent,
  // and not the one on Other.
  EXPECT_EQ(tweens().pauseAll(*root), 1);
  advance(0.25);
  EXPECT_NEAR(child->transform().localPosition.x, 0.5f, 1e-3f);
  EXPECT_NEAR(other->transform().localPosition.x, 0.75f, 1e-3f);
  EXPECT_EQ(tweens().resumeAll(*root), 1);
  // Paused time is not made up: the child has run 0.5 + 0.25 s, although 1 s has passed.
  advance(0.25);
  EXPECT_NEAR(child->transform().localPosition.x, 0.75f, 1e-3f);
  EXPECT_EQ(tweens().stopAll(*root), 1);
  advance(1);
  EXPECT_NEAR(child->transform().localPosition.x, 0.75f, 1e-3f);
  EXPECT_EQ(l->done, 0);  // a stopped tween does not complete

  tween::scaleTo(child->transform(), {3, 3, 3}, 1).onComplete(*l, "Done");
  // With true, stopping jumps to the end value and calls Done at once, with no frame in between.
  tweens().stopAll(*root, true);
  EXPECT_EQ(child->transform().localScale, Vec3(3, 3, 3));
  EXPECT_EQ(l->done, 1);
}

TEST_F(TweenTest, TweensOfADestroyedObjectEndQuietly) {
  auto* o = object();
  auto* keeper = object("Keeper")->addComponent<Listener>();
  // Endless, so it can leave the list only because its object is destroyed.
  tween::shakeScale(o->transform(), {.duration = 2}).loops(-1);
  // The timer belongs to the doomed object but its listener lives on, which shows that the owner's
  // end silences the completion.
  tween::interval(*o, 0.5f).onComplete(*keeper, "Done");
  float alpha = 0;
  auto* holder = object("Holder")->addComponent<Listener>();
  // Both lambdas refer to a local, so this tween must not run after the test body; destroying its
  // owner ends it.
  tween::fadeAlpha(*holder, [&] { return alpha; }, [&](float a) { alpha = a; }, 1, 1).ease(Ease::Linear);
  advance(0.25);
  w().destroy(o);
  w().destroy(holder);  // only the component: its object lives on
  advance(1);
  EXPECT_EQ(keeper->done, 0);
  // A linear fade reaches 0.25 in 0.25 s; the tolerance leaves room for about one frame (1/60)
  // more.
  EXPECT_NEAR(alpha, 0.25f, 0.02f);
  EXPECT_EQ(tweens().count(), 0u);
}

TEST_F(TweenTest, FadeRunsAnImagesAlphaFromItsCurrentValue) {
  auto* img = object("FadeInOutImage")->addComponent<Image>();
  img->color = {0, 0, 0, 0.5f};
  tween::fade(*img, 1, 2).ease(Ease::Linear);
  advance(1);
  EXPECT_NEAR(img->alpha(), 0.75f, 1e-3f);
  advance(1);
  EXPECT_EQ(img->color, Vec4(0, 0, 0, 1));
  // Two fades at once: the later one writes last and so drives the image until it ends.
  tween::fade(*img, 0, 2).ease(Ease::Linear);
  tween::fade(*img, 1, 1).ease(Ease::Linear);
  // At frame 30 the earlier fade alone would give 0.75; the later one, running from 1 to 1,
  // overwrites it.
  frames(30);
  EXPECT_GT(img->alpha(), 0.99f);
  // The later fade ended at frame 60, so at frame 75 of 120 the earlier one shows again at 0.375.
  frames(45);
  EXPECT_NEAR(img->alpha(), 1 - 75.0f / 120, 1e-3f);  // the earlier one again, where it stands
  frames(45);
  EXPECT_EQ(img->alpha(), 0.0f);
}

TEST_F(TweenTest, RotateByTurnsAboutTheOwnAxesAndLoopsWholeTurns) {
  auto* spin = object("Spin");
  auto* tilt = object("Tilt");
  // A start other than identity makes the order of the rotations matter, so turning about the
  // parent's axes would give another result.
  tilt->transform().localRotation = angleAxis(90, kRight);
  tween::rotateBy(spin->transform(), {0, 360, 0}, 15).ease(Ease::Linear).loops(-1);
  tween::rotateBy(tilt->transform(), {0, 0, -90}, 0.6f).ease(Ease::Linear);
  advance(7.5);
  EXPECT_NEAR(spin->transform().localEulerAngles().y, 180.0f, 0.1f);
  advance(7.5);
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::abs(glm::dot(spin->transform().localRotation, Quat(1, 0, 0, 0))), 1.0f, 1e-4f);
  const Quat expected = angleAxis(90, kRight) * angleAxis(-90, kForward);
  EXPECT_NEAR(std::abs(glm::dot(tilt->transform().localRotation, expected)), 1.0f, 1e-5f);
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthFadesAndReturnsEachPass) {
  auto* o = object("Board");
  o->transform().localPosition = {5, 1, 0};
  tween::shakePosition(o->transform(), {.duration = 1.5f, .strength = {20, 0, 0}, .vibrato = 10, .randomness = 0})
      .ease(Ease::InCubic)
      .loops(-1);
  float early = 0, late = 0;
  // 90 frames are one whole pass of 1.5 s; the last 15 are gathered apart to show the swings
  // fading.
  for (int f = 0; f < 90; ++f) {
    frames(1);
    const Vec3 p = o->transform().localPosition;
    ASSERT_EQ(p.y, 1.0f);
    ASSERT_EQ(p.z, 0.0f);
    ASSERT_LE(std::abs(p.x - 5), 20.0f + 1e-4f);
    (f < 75 ? early : late) = std::max(f < 75 ? early : late, std::abs(p.x - 5));
  }
  EXPECT_GT(early, 15.0f);  // in-cubic keeps the first, strongest swings late in the pass
  EXPECT_LT(late, early);
  EXPECT_NEAR(o->transform().localPosition.x, 5.0f, 1e-4f);  // 1.5 s: the end of a pass
}

TEST_F(TweenTest, ShakesDrawFromTheSeededRandomAndSnap) {
  auto path = [&](std::uint64_t seed) {
    // Seeding comes before the shake is made, so that its draws start from the same state in each
    // run.
    Random::seed(seed);
    auto* o = object("Shaker");
    tween::shakeScale(o->transform(), {.duration = 2, .strength = {1, 1, 1}, .vibrato = 10, .randomness = 45});
    std::vector<Vec3> out;
    for (int f = 0; f < 60; ++f) {
      frames(1);
      out.push_back(o->transform().localScale);
    }
    // Ends the shake, so no tween is left over for the next run.
    w().destroy(o);
    return out;
  };
  // Exact equality is meant. The order in which the two calls are evaluated does not matter, since
  // each seeds for itself.
  EXPECT_EQ(path(7), path(7));
  EXPECT_NE(path(7), path(8));

  auto* s = object("Snapped");
  tween::shakePosition(s->transform(), {.duration = 1, .strength = {3, 3, 3}, .vibrato = 20, .snapping = true});
  // Half of the 1 s shake, so the positions are checked while it is still moving.
  for (int f = 0; f < 30; ++f) {
    frames(1);
    const Vec3 p = s->transform().localPosition;
    ASSERT_EQ(p, glm::round(p));
  }
}

TEST_F(TweenTest, PunchSwingsTowardsThePunchAndSettlesAtTheStart) {
  auto* o = object("Sign");
  o->transform().localPosition = {0, 2, 0};
  tween::punchPosition(o->transform(), {20, 0, 0}, 0.8f).ease(Ease::InOutQuad);
  float most = 0, least = 0;
  // 48 frames are exactly the 0.8 s of the punch, so the position after the loop is the settled
  // one.
  for (int f = 0; f < 48; ++f) {
    frames(1);
    most = std::max(most, o->transform().localPosition.x);
    least = std::min(least, o->transform().localPosition.x);
  }
  EXPECT_GT(most, 15.0f);
  EXPECT_LT(least, -10.0f);  // elasticity 1 swings back past the start
  EXPECT_EQ(o->transform().localPosition, Vec3(0, 2, 0));
}

}  // namespace
}  // namespace hf
