/*
 * Checks coroutines and delayed calls that components run on the world's clock. Timer has routines
 * that wait for game time, real time or a condition and leave a text in marks at each stage, so a
 * test moves time on and reads how far they got. The other half is ownership: stopping,
 * deactivating or destroying a component must end its own routines and leave those of others
 * running, which the world's count of running routines shows.
 */
#include "support/TestWorld.h"

#include <algorithm>

using namespace hf;
using hf::test::WorldTest;

namespace {
struct Timer : Component {
  std::vector<std::string> marks;
  bool flag = false;
  Timer() {
    // Registering ties a name to a call, which lets startRoutine, stopRoutine and invoke work from
    // the text alone.
    registerRoutine("Count", [this](const std::string& arg) { return Count(arg); });
    registerMethod("Ping", [this] { marks.push_back("ping@" + std::to_string(world().time().frameCount)); });
  }
  // The label is taken by value so that it lives in the coroutine's own frame; a reference could
  // dangle once the routine has suspended and the caller's string is gone.
  Routine Count(std::string label) {
    marks.push_back(label + ":begin");
    co_await WaitForSeconds(1);
    marks.push_back(label + ":game1");
    co_await WaitForSecondsRealtime(1);
    marks.push_back(label + ":real1");
    // The condition reads the component through this, so the routine must not outlive its owner.
    co_await WaitUntil([this] { return flag; });
    marks.push_back(label + ":flag");
  }
  Routine Real() {
    co_await WaitForSecondsRealtime(2);
    marks.push_back("real2");
  }
  Routine Game() {
    co_await WaitForSeconds(2);
    marks.push_back("game2");
  }
};
}  // namespace

using RoutineTest = WorldTest;

TEST_F(RoutineTest, FirstStepRunsBeforeStartReturnsAndWaitsResolve) {
  auto* t = w().createObject("T")->addComponent<Timer>();
  t->startRoutine("Count", "a");
  ASSERT_EQ(t->marks, (std::vector<std::string>{"a:begin"}));
  // Stops just short of the one-second wait; the next 0.1 takes the time to 1.05 and past it.
  advance(0.95);
  EXPECT_EQ(t->marks.size(), 1u);
  advance(0.1);
  EXPECT_EQ(t->marks.back(), "a:game1");
  advance(1.0);
  EXPECT_EQ(t->marks.back(), "a:real1");
  // Another second changes nothing, since the last wait depends on the flag and not on time.
  advance(1.0);
  EXPECT_EQ(t->marks.back(), "a:real1");
  t->flag = true;
  frames(1);
  EXPECT_EQ(t->marks.back(), "a:flag");
  EXPECT_EQ(w().runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, GameWaitsStandStillAtTimeScaleZeroRealOnesRun) {
  auto* t = w().createObject("T")->addComponent<Timer>();
  w().time().timeScale = 0;
  t->startRoutine(t->Real());
  t->startRoutine(t->Game());
  // Both waits last 2 seconds. At scale 0 only the real one ends; the game wait needs the second
  // 2.1 seconds, at scale 1.
  advance(2.1);
  EXPECT_EQ(t->marks, (std::vector<std::string>{"real2"}));
  w().time().timeScale = 1;
  advance(2.1);
  EXPECT_EQ(t->marks, (std::vector<std::string>{"real2", "game2"}));
}

TEST_F(RoutineTest, StopByNameAndDeactivationEndRoutines) {
  auto* t = w().createObject("T")->addComponent<Timer>();
  t->startRoutine("Count", "a");
  t->stopRoutine("Count");
  advance(3);
  EXPECT_EQ(t->marks, (std::vector<std::string>{"a:begin"}));

  t->startRoutine("Count", "b");
  // Off and on again with no frame between them: the routine must end at the switch itself, not at
  // the next frame.
  t->gameObject().setActive(false);
  t->gameObject().setActive(true);
  advance(3);
  EXPECT_EQ(t->marks.back(), "b:begin") << "deactivation ends the routine for good";

  t->gameObject().setActive(false);
  EXPECT_FALSE(t->startRoutine("Count", "c")) << "an inactive object starts nothing";
  EXPECT_TRUE(Log::contains("not started"));
}

TEST_F(RoutineTest, DestroyEndsRoutinesAndDelayedCalls) {
  auto* t = w().createObject("T")->addComponent<Timer>();
  // The component is freed during the advance, so its end is checked through a Ref. The advance
  // also passes the 0.5 seconds at which the delayed call would have come due.
  Ref<Timer> ref(t);
  t->startRoutine("Count", "a");
  t->invoke("Ping", 0.5);
  w().destroy(&t->gameObject());
  advance(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(w().runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppingOrDestroyingReachesTheOwnersRoutinesOnly) {
  // Many owners with routines of their own; some finish, some are stopped, some are destroyed.
  std::vector<Timer*> timers;
  for (int i = 0; i < 40; ++i) {
    auto* t = w().createObject("T" + std::to_string(i))->addComponent<Timer>();
    t->startRoutine("Count", "x");
    t->startRoutine(t->Game());
    timers.push_back(t);
  }
  EXPECT_EQ(w().runningRoutineCount(), 80u);
  advance(2.1);  // every Game() has finished and is gone; every Count waits for its flag
  EXPECT_EQ(w().runningRoutineCount(), 40u);
  // The index modulo 4 decides a timer's fate: 0 is stopped by name, 1 has its routines stopped
  // together, 2 is destroyed and 3 is left alone. Ten of the 40 routines remain.
  for (int i = 0; i < 40; i += 4) timers[i]->stopRoutine("Count");
  for (int i = 1; i < 40; i += 4) timers[i]->stopAllRoutines();
  for (int i = 2; i < 40; i += 4) w().destroy(&timers[i]->gameObject());
  frames(1);
  EXPECT_EQ(w().runningRoutineCount(), 10u);
  // Components made now may take the memory of those just removed: they start with no routines.
  for (int i = 0; i < 10; ++i) {
    auto* fresh = w().createObject("New")->addComponent<Timer>();
    // Must find nothing to stop, even if this component sits at the address of a destroyed one;
    // otherwise the count of 20 below would be wrong.
    fresh->stopAllRoutines();
    fresh->startRoutine(fresh->Real());
  }
  EXPECT_EQ(w().runningRoutineCount(), 20u);
  for (int i = 0; i < 40; ++i)
    if (i % 4 != 2) timers[i]->flag = true;
  frames(1);
  // The ten untouched Count routines finish on their flag, which leaves the ten fresh ones still
  // waiting for real time.
  EXPECT_EQ(w().runningRoutineCount(), 10u);
  for (int i = 0; i < 40; ++i) {
    if (i % 4 == 2) continue;
    const bool flagged = std::find(timers[i]->marks.begin(), timers[i]->marks.end(), "x:flag") != timers[i]->marks.end();
    EXPECT_EQ(flagged, i % 4 == 3) << "timer " << i;
  }
  advance(2.1);
  EXPECT_EQ(w().runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallsRunInGameTimeAndCancel) {
  auto* t = w().createObject("T")->addComponent<Timer>();
  t->invoke("Ping", 2);
  EXPECT_TRUE(t->isInvoking("Ping"));
  advance(1.9);
  EXPECT_TRUE(t->marks.empty());
  advance(0.2);
  ASSERT_EQ(t->marks.size(), 1u);
  t->invoke("Ping", 1);
  t->cancelInvoke("Ping");
  advance(2);
  EXPECT_EQ(t->marks.size(), 1u);
  // No method of this name is registered, so the call is reported in the log by its name.
  t->invoke("Nope", 1);
  EXPECT_TRUE(Log::contains("Nope"));
}
