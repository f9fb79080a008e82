/*
 * Drives a test world frame by frame and checks how its objects and components behave: the order
 * of lifecycle hooks, deferred destruction, lookup, transforms, and game time against real time.
 * The hook tests work by recording: components append "id:hook" texts to the fixture's ev list,
 * and a test compares the list with the exact order it expects, clearing it between phases. The
 * per-frame hooks run when a test moves the world on with frames, advance or step, while creation
 * and activation hooks can run inside the call that causes them.
 */
#include "support/TestWorld.h"

#include <glm/gtc/epsilon.hpp>

#include <functional>
#include <utility>

using namespace hf;
using hf::test::WorldTest;

namespace {
// Records the order of lifecycle hooks.
struct Probe : Component {
  std::vector<std::string>* events = nullptr;
  std::string id;
  // The list belongs to the fixture and is only pointed to; the id tells probes apart when several
  // write to the same list.
  explicit Probe(std::vector<std::string>* e, std::string i = "p") : events(e), id(std::move(i)) {}
  void add(const char* what) { events->push_back(id + ":" + what); }
  void onCreate() override { add("create"); }
  void onEnable() override { add("enable"); }
  void onDisable() override { add("disable"); }
  void onStart() override { add("start"); }
  void onUpdate() override { add("update"); }
  void onDestroy() override { add("destroy"); }
};

// Compares component by component: each one may differ by less than eps, so rounding in the
// rotations does not fail a test.
bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }
}  // namespace

// C++ destroys a derived class's members before those of its base, so ev is still there for late
// hooks only if the world goes down in TearDown, before the fixture's destructor.
struct ObjectTest : WorldTest {
  std::vector<std::string> ev;  // outlives the world, whose teardown still calls hooks
  void TearDown() override { WorldTest::TearDown(); }
};

TEST_F(ObjectTest, LifecycleOrderAndActivation) {

  GameObject* o = w().createObject("A");
  o->setActive(false);
  o->addComponent<Probe>(&ev);
  EXPECT_TRUE(ev.empty()) << "an inactive object creates nothing";
  o->setActive(true);
  EXPECT_EQ(ev, (std::vector<std::string>{"p:create", "p:enable"})) << "activation runs creation at once";
  // The start hook waits for the first frame and comes once, so two frames give one start and two
  // updates.
  frames(2);
  EXPECT_EQ(ev, (std::vector<std::string>{"p:create", "p:enable", "p:start", "p:update", "p:update"}));
  ev.clear();
  o->setActive(false);
  // This frame passes while the object is inactive and must leave no update in the list.
  frames(1);
  o->setActive(true);
  EXPECT_EQ(ev, (std::vector<std::string>{"p:disable", "p:enable"})) << "creation runs once only";
}

TEST_F(ObjectTest, ParentDeactivationReachesChildren) {

  GameObject* parent = w().createObject("Parent");
  GameObject* child = w().createObject("Child", parent);
  child->addComponent<Probe>(&ev, "c");
  parent->setActive(false);
  // The child's own switch stays on; only its state in the hierarchy follows the parent. That is
  // why switching the parent back on is enough to enable the child again.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  frames(1);
  parent->setActive(true);
  // There is no start or update here: the one frame that ran found the child inactive.
  EXPECT_EQ(ev, (std::vector<std::string>{"c:create", "c:enable", "c:disable", "c:enable"}));
}

TEST_F(ObjectTest, DestroyReadsNullAtOnceAndFreesAtFrameEnd) {

  GameObject* o = w().createObject("A");
  auto* p = o->addComponent<Probe>(&ev);
  GameObject* child = w().createObject("Child", o);
  // The checks below go through Ref, since the raw pointers must not be followed once the frame's
  // end has freed the objects.
  Ref<GameObject> ref(o), childRef(child);
  Ref<Probe> pref(p);
  // Destroying the parent takes the child along: both references read null before a frame has run,
  // though the destroy hook comes later.
  w().destroy(o);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(pref);
  EXPECT_EQ(w().find("A"), nullptr);
  frames(1);
  EXPECT_EQ(ev.back(), "p:destroy");
  EXPECT_EQ(w().objectCount(), 0u);
}

TEST_F(ObjectTest, BuildDefersCreationUntilTheHierarchyExists) {
  // A component created in a scene recipe sees objects made after it.
  struct Finder : Component {
    bool found = false;
    void onCreate() override { found = world().find("Later") != nullptr; }
  };
  Finder* f = nullptr;
  w().build([&] {
    // Outside build, adding a component to an active object runs onCreate at once, and the search
    // for "Later" would find nothing. Inside it, onCreate waits until the callback has made both
    // objects.
    f = w().createObject("First")->addComponent<Finder>();
    w().createObject("Later");
  });
  EXPECT_TRUE(f->found);
}

TEST_F(ObjectTest, WhatAnUpdateSwitchesIsSeenByTheRestOfThatFramesPass) {
  // Runs `once` in its first update after it is set.
  struct Switcher : Component {
    std::function<void()> once;
    void onUpdate() override {
      // The callback is taken out of the member before it runs, so it runs a single time, and one
      // that set a new callback would not have it wiped afterwards.
      if (auto f = std::exchange(once, nullptr)) f();
    }
  };
  GameObject* a = w().createObject("A");
  auto* sw = a->addComponent<Switcher>();
  GameObject* b = w().createObject("B");
  b->addComponent<Probe>(&ev, "b");
  GameObject* c = w().createObject("C");
  c->addComponent<Probe>(&ev, "c");
  GameObject* d = w().createObject("D");
  d->addComponent<Probe>(&ev, "d");
  GameObject* e = w().createObject("E");
  auto* eProbe = e->addComponent<Probe>(&ev, "e");
  frames(1);
  // C is off through its object and E through its component. Both have already been created and
  // started, so switching them on later gives an enable and no second create or start.
  c->setActive(false);
  eProbe->setEnabled(false);
  ev.clear();
  frames(2);
  EXPECT_EQ(ev, (std::vector<std::string>{"b:update", "d:update", "b:update", "d:update"}));

  // Early in the pass, one update switches off what comes later, switches on what was off, destroys
  // one, adds a component and makes an object: the rest of the same pass sees each change.
  sw->once = [&] {
    // A's update comes first in the pass, so B to E are still to come. B and D drop out of this
    // pass, C and E join it.
    b->setActive(false);
    c->setActive(true);
    w().destroy(d);
    eProbe->setEnabled(true);
    // This grows the component list of the very object whose update is running, so the pass has to
    // survive a change to what it is walking over.
    a->addComponent<Probe>(&ev, "a2");
    w().createObject("F")->addComponent<Probe>(&ev, "f");
  };
  ev.clear();
  frames(1);
  // The first seven entries come from inside the callback. D gets no update, but its disable and
  // destroy wait for the frame's end. a2 and f are created at once, yet neither starts nor updates
  // in this pass.
  EXPECT_EQ(ev, (std::vector<std::string>{"b:disable", "c:enable", "e:enable", "a2:create", "a2:enable", "f:create",
                                          "f:enable", "c:update", "e:update", "d:disable", "d:destroy"}));
  // From the next frame on, what is live now starts and updates, each once, in the order of the objects.
  ev.clear();
  frames(1);
  // Both starts come before the first update, and the updates follow object order: a2 sits on A
  // and so precedes c, though it was added later.
  EXPECT_EQ(ev, (std::vector<std::string>{"a2:start", "f:start", "a2:update", "c:update", "e:update", "f:update"}));
}

TEST_F(ObjectTest, APassGoesOnlyToWhatHasItsHookAndStartsEachInItsTurn) {
  // Four classes with different per-frame hooks, one object each, and one that has them all.
  struct Hooks : Component {
    std::vector<std::string>* events;
    std::string id;
    Hooks(std::vector<std::string>* e, std::string i) : events(e), id(std::move(i)) {}
    void add(const char* what) { events->push_back(id + ":" + what); }
    void onStart() override { add("start"); }
  };
  struct StartOnly : Hooks {
    using Hooks::Hooks;
  };
  struct FixedOnly : Hooks {
    using Hooks::Hooks;
    void onFixedUpdate() override { add("fixed"); }
  };
  struct LateOnly : Hooks {
    using Hooks::Hooks;
    void onLateUpdate() override { add("late"); }
  };
  struct Every : Hooks {
    using Hooks::Hooks;
    void onFixedUpdate() override { add("fixed"); }
    void onUpdate() override { add("update"); }
    void onLateUpdate() override { add("late"); }
  };
  w().createObject("S")->addComponent<StartOnly>(&ev, "s");
  GameObject* f = w().createObject("F");
  f->addComponent<FixedOnly>(&ev, "f");
  w().createObject("L")->addComponent<LateOnly>(&ev, "l");
  auto* every = w().createObject("E")->addComponent<Every>(&ev, "e");
  // Slightly more than one fixed step, so rounding cannot leave a step short. The four calls add
  // up to 4.04 steps, which gives one fixed pass per call and no extra one.
  const double oneStep = w().time().fixedDeltaTime * 1.01;
  // A component starts before its first hook of any pass, in the order of the objects, whether or
  // not its class has that pass's hook.
  w().step(oneStep);
  // The fixed pass comes first and starts the components as it reaches them: s and l have no fixed
  // hook but still start there, in their object's turn. The update and late passes follow.
  EXPECT_EQ(ev, (std::vector<std::string>{"s:start", "f:start", "f:fixed", "l:start", "e:start", "e:fixed",
                                          "e:update", "l:late", "e:late"}));
  ev.clear();
  w().step(oneStep);
  EXPECT_EQ(ev, (std::vector<std::string>{"f:fixed", "e:fixed", "e:update", "l:late", "e:late"}));
  // Added later, on an object that comes early: it starts in the next pass, in its object's turn.
  f->addComponent<StartOnly>(&ev, "f2");
  // Hooks does not record enabling or disabling, so e simply vanishes from the next list.
  every->setEnabled(false);
  ev.clear();
  w().step(oneStep);
  // f2 starts right after f, because it sits on the same object, ahead of L.
  EXPECT_EQ(ev, (std::vector<std::string>{"f:fixed", "f2:start", "l:late"}));
  every->setEnabled(true);
  ev.clear();
  w().step(oneStep);
  // Enabling e again brings its hooks back without a second start.
  EXPECT_EQ(ev, (std::vector<std::string>{"f:fixed", "e:fixed", "e:update", "l:late", "e:late"}));
}

TEST_F(ObjectTest, FindingByTypeTagPathAndChild) {
  GameObject* canvas = w().createObject("Canvas");
  GameObject* panel = w().createObject("Panel", canvas);
  GameObject* button = w().createObject("Button", panel);
  button->setTag("Player");
  EXPECT_EQ(w().find("Canvas/Panel/Button"), button);
  EXPECT_EQ(canvas->findChild("Panel/Button"), button);
  EXPECT_EQ(button->path(), "Canvas/Panel/Button");
  EXPECT_EQ(w().findWithTag("Player"), button);
  // The button stays switched on itself but is now inactive through its parent.
  panel->setActive(false);
  EXPECT_EQ(w().findWithTag("Player"), nullptr) << "tags find active objects only";
  EXPECT_EQ(w().find("Canvas/Panel/Button"), button) << "paths find inactive objects too";
  struct Marker : Component {};
  auto* m = button->addComponent<Marker>();
  EXPECT_EQ(w().findObjectOfType<Marker>(), nullptr);
  // The argument true includes inactive objects, which the plain search just above left out.
  EXPECT_EQ(w().findObjectOfType<Marker>(true), m);
  panel->setActive(true);
  EXPECT_EQ(w().findObjectOfType<Marker>(), m);
  EXPECT_EQ(canvas->getComponentInChildren<Marker>(), m);
}

TEST_F(ObjectTest, TransformsAndReparenting) {
  GameObject* parent = w().createObject("P");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().setEulerAngles({0, 90, 0});
  GameObject* child = w().createObject("C");
  // Seen from the parent, the child lies 5 along world +Z. The parent's yaw of 90 degrees turns
  // its local +X to world -Z, so that offset becomes -5 on local X.
  child->transform().setPosition({10, 0, 5});
  child->setParent(parent, true);
  EXPECT_TRUE(near(child->transform().position(), {10, 0, 5})) << "world pose kept";
  EXPECT_TRUE(near(child->transform().localPosition, {-5, 0, 0}));
  GameObject* other = w().createObject("O");
  other->transform().localPosition = {1, 2, 3};
  other->setParent(parent, false);
  EXPECT_TRUE(near(other->transform().localPosition, {1, 2, 3})) << "local pose kept";
  // A yaw of 90 degrees turns forward (+Z) to the right (+X).
  EXPECT_TRUE(near(parent->transform().forward(), {1, 0, 0}));
  EXPECT_TRUE(near(parent->transform().back(), {-1, 0, 0}));
  GameObject* looker = w().createObject("L");
  looker->transform().lookAt({0, 0, -5});
  EXPECT_TRUE(near(looker->transform().forward(), {0, 0, -1}));
  GameObject* orbit = w().createObject("R");
  orbit->transform().localPosition = {0, 0, 1};
  // A quarter turn about the up axis through the origin carries (0, 0, 1) to (1, 0, 0), the same
  // sense of rotation as the yaw above.
  orbit->transform().rotateAround({0, 0, 0}, kUp, 90);
  EXPECT_TRUE(near(orbit->transform().position(), {1, 0, 0}));
  // The angles are in degrees and well below 90, away from the poses where different angles
  // describe the same rotation and a round trip need not return the same numbers.
  EXPECT_TRUE(near(eulerFromQuat(quatFromEuler({10, 20, 30})), {10, 20, 30}, 1e-3f));
}

TEST_F(ObjectTest, TimeScaleZeroStopsGameTimeNotRealTime) {
  w().time().timeScale = 0;
  advance(1.0);
  EXPECT_DOUBLE_EQ(w().time().time, 0.0);
  EXPECT_NEAR(w().time().realtimeSinceStartup, 1.0, 1e-9);
  w().time().timeScale = 1;
  advance(0.5);
  EXPECT_NEAR(w().time().time, 0.5, 1e-6);
}

TEST_F(ObjectTest, FixedStepsFollowScaledTime) {
  struct Stepper : Component {
    int steps = 0;
    void onFixedUpdate() override { ++steps; }
  };
  auto* s = w().createObject("S")->addComponent<Stepper>();
  advance(1.0);
  // One second gives 50 steps, so a fixed step is 0.02 seconds of game time. At scale 0 no step is
  // added, and at scale 0.5 one real second adds 25, making 75.
  EXPECT_EQ(s->steps, 50);
  w().time().timeScale = 0;
  advance(1.0);
  EXPECT_EQ(s->steps, 50);
  w().time().timeScale = 0.5f;
  advance(1.0);
  EXPECT_EQ(s->steps, 75);
}
