#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "engine/vehicle/TouchJoystick.h"
#include "engine/vehicle/Walker.h"
#include "support/TestWorld.h"
#include "vehicle/FlatGround.h"

using namespace hf;
using hf::test::WorldTest;

namespace {
// Writes down the trigger notifications its object receives, by the other side's tag.
struct TriggerLog : Component {
  std::vector<std::string> events;
  void onTriggerEnter(Collider& c) override { events.push_back("enter " + c.gameObject().tag()); }
  void onTriggerExit(Collider& c) override { events.push_back("exit " + c.gameObject().tag()); }
};

struct WalkerTest : WorldTest {
  void SetUp() override {
    WorldTest::SetUp();
    hf::test::flatGround(w(), 60);
  }
  Walker* makeWalker(Vec3 at) {
    GameObject* o = w().createObject("FirstPersonCharacter");
    o->transform().setPosition(at);
    walkerLog = o->addComponent<TriggerLog>();
    return o->addComponent<Walker>();
  }
  // A trigger volume like the tractor's entry volume.
  GameObject* makeVolume(Vec3 at, Vec3 size, const char* tag) {
    GameObject* v = w().createObject("EntryVolume");
    v->setTag(tag);
    v->transform().setPosition(at);
    auto* box = v->addComponent<BoxCollider>();
    box->setSize(size);
    box->setTrigger(true);
    volumeLog = v->addComponent<TriggerLog>();
    return v;
  }
  Input& input() { return Input::of(w()); }
  TriggerLog* walkerLog = nullptr;
  TriggerLog* volumeLog = nullptr;
};
}  // namespace

TEST_F(WalkerTest, WalksIntoAndOutOfATriggerVolume) {
  Walker* walker = makeWalker({0, 0, 0});
  makeVolume({0, 1, 6}, {4, 2, 2}, "Player");
  frames(30);
  EXPECT_TRUE(walker->onGround());
  EXPECT_NEAR(walker->transform().position().y, 0, 0.1f) << "stands on the ground";
  EXPECT_TRUE(walkerLog->events.empty());

  input().keyDown("w");
  // 3 m/s: the near face at 5 m is reached in under 2 s, the far one at 7 m in under 3 s.
  for (int i = 0; i < 120 && walkerLog->events.empty(); ++i) frames(1);
  ASSERT_EQ(walkerLog->events, (std::vector<std::string>{"enter Player"}));
  EXPECT_GT(walker->transform().position().z, 4.0f);
  EXPECT_EQ(volumeLog->events, (std::vector<std::string>{"enter Untagged"}));
  advance(1.5);
  EXPECT_EQ(walkerLog->events, (std::vector<std::string>{"enter Player", "exit Player"}));
  input().keyUp("w");
  frames(10);
  float z = walker->transform().position().z;
  frames(30);
  EXPECT_NEAR(walker->transform().position().z, z, 1e-3f) << "stops when the key is released";
  EXPECT_GT(z, 7.0f);
  EXPECT_NEAR(walker->transform().position().y, 0, 0.1f);
}

TEST_F(WalkerTest, SwitchingTheWalkerOffEndsItsOverlapsAndOnAgainPutsItWhereItStands) {
  Walker* walker = makeWalker({0, 0, 6});
  makeVolume({0, 1, 6}, {4, 2, 4}, "Player");
  frames(3);
  ASSERT_EQ(volumeLog->events, (std::vector<std::string>{"enter Untagged"}));

  walker->gameObject().setActive(false);
  EXPECT_EQ(volumeLog->events, (std::vector<std::string>{"enter Untagged", "exit Untagged"}));
  frames(10);
  EXPECT_EQ(volumeLog->events.size(), 2u) << "an inactive walker touches nothing";

  // Placed at a start marker and switched on, it is there at once and walks from there.
  walker->transform().setPosition({10, 0, -10});
  walker->gameObject().setActive(true);
  frames(10);
  EXPECT_NEAR(glm::distance(walker->transform().position(), Vec3(10, 0, -10)), 0, 0.1f);
  EXPECT_EQ(volumeLog->events.size(), 2u);

  // Moved by code while active (a level start), it goes there too.
  walker->transform().setPosition({0, 0, 6});
  frames(3);
  EXPECT_EQ(volumeLog->events.size(), 3u);
}

TEST_F(WalkerTest, WallsStopItAndItWalksWhereItLooks) {
  Walker* walker = makeWalker({0, 0, 0});
  GameObject* wall = w().createObject("Wall");
  wall->transform().setPosition({0, 1, 3});
  wall->addComponent<BoxCollider>()->setSize({6, 2, 0.5f});
  frames(10);
  input().keyDown("up");
  advance(3);
  float z = walker->transform().position().z;
  EXPECT_LT(z, 3 - 0.25f - walker->radius + 0.05f) << "the wall holds it";
  EXPECT_GT(z, 2.0f);

  // A quarter turn to the right, then forwards is +X.
  walker->look(90, 0);
  Vec3 before = walker->transform().position();
  advance(1);
  Vec3 moved = walker->transform().position() - before;
  EXPECT_GT(moved.x, 2.5f);
  EXPECT_NEAR(moved.z, 0, 0.1f);
  input().keyUp("up");

  // Looking up and down stops at the limit and turns only the camera.
  walker->look(0, 200);
  EXPECT_FLOAT_EQ(walker->pitch(), walker->pitchLimit);
  EXPECT_GT(walker->camera()->transform().forward().y, 0.9f);
  EXPECT_NEAR(walker->transform().forward().y, 0, 1e-4f);
}

TEST_F(WalkerTest, CarriesItsCameraAtEyeHeightAndLooksByDrag) {
  Ui& ui = Ui::of(w());
  GameObject* canvas = w().createObject("FPCanvas");
  canvas->addComponent<Canvas>();
  canvas->addComponent<RectTransform>();
  GameObject* look = w().createObject("LookArea", canvas);
  look->addComponent<RectTransform>()->stretch();
  auto* drag = look->addComponent<DragArea>();
  GameObject* stick = w().createObject("Joystick", canvas);
  stick->addComponent<RectTransform>()->place({0, 0}, {200, 200}, {200, 200});
  auto* js = stick->addComponent<TouchJoystick>();

  Walker* walker = makeWalker({0, 0, 0});
  walker->lookArea = drag;
  walker->joystick = js;
  ASSERT_NE(walker->camera(), nullptr);
  EXPECT_EQ(walker->camera()->transform().parent(), &walker->transform());
  EXPECT_NEAR(walker->camera()->transform().position().y, walker->eyeHeight, 1e-4f);
  EXPECT_NE(walker->camera()->getComponent<Camera>(), nullptr);
  frames(5);

  // A finger dragged 100 px to the right on the free screen turns the walker right.
  input().pointerDown(1, {1200, 500});
  frames(1);
  input().pointerMove(1, {1300, 500});
  frames(1);
  input().pointerUp(1, {1300, 500});
  frames(1);
  EXPECT_NEAR(walker->transform().eulerAngles().y, 100 * walker->lookDegreesPerPixel, 0.5f);
  // The gamepad's right stick, pushed right for half a second, turns it on at its rate.
  input().setAxis("Gamepad Look X", 1);
  advance(0.5);
  input().setAxis("Gamepad Look X", 0);
  frames(1);
  EXPECT_NEAR(walker->transform().eulerAngles().y, 100 * walker->lookDegreesPerPixel + 0.5f * walker->padDegreesPerSecond, 3);
  walker->transform().setRotation(angleAxis(100 * walker->lookDegreesPerPixel, kUp));

  // The stick pushed to its top edge walks forwards, in the new heading.
  auto rect = ui.screenRect(*stick);
  ASSERT_TRUE(rect.has_value());
  Vec2 c = rect->center();
  input().pointerDown(2, c);
  frames(1);
  input().pointerMove(2, {c.x, rect->y});
  frames(1);
  EXPECT_NEAR(walker->moveInput().y, 1, 0.02f);
  Vec3 before = walker->transform().position();
  advance(1);
  Vec3 moved = walker->transform().position() - before;
  EXPECT_GT(glm::length(moved), 2.5f);
  EXPECT_GT(moved.x, 0) << "forwards is turned to the right";
  input().pointerUp(2, {c.x, rect->y});
  frames(1);
  EXPECT_EQ(walker->moveInput(), Vec2(0));
}
