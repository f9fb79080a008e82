/*
 * Plays one visit to the test track from start to end: on foot to the tractor, in through the
 * prompt, driving by key and by on-screen button, changing the steering style, and out again. The
 * steps form one chain in which each needs the state left by the one before. At each change
 * between walking and driving, the walker and the canvases are checked to have swapped over.
 */
#include "engine/effects/ParticleSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Ui.h"
#include "engine/vehicle/DrivingControls.h"
#include "engine/vehicle/Walker.h"
#include "scenes/Scenes.h"
#include "vehicle/TrackFixture.h"

using namespace hf;

namespace {
struct TestTrackOnFootTest : test::TrackTest {
  Input& input() { return Input::of(w()); }
  // A failed ASSERT leaves only this helper, and the test then runs on without the click. The
  // frame between press and release lets the button see the two as separate events.
  void click(const char* path) {
    GameObject* o = w().find(path);
    ASSERT_NE(o, nullptr) << path;
    auto r = Ui::of(w()).screenRect(*o);
    ASSERT_TRUE(r.has_value()) << path;
    input().pointerDown(1, r->center());
    frames(1);
    input().pointerUp(1, r->center());
    frames(1);
  }
};
}  // namespace

TEST_F(TestTrackOnFootTest, WalkToTheTractorGetInDriveAndGetOut) {
  GameObject* walker = w().find("FirstPersonCharacter");
  GameObject* enter = w().find("FPCanvas/EnterButton");
  ASSERT_NE(walker, nullptr);
  EXPECT_TRUE(walker->activeInHierarchy());
  EXPECT_FALSE(enter->activeSelf());
  EXPECT_FALSE(w().find("DriveCanvas")->activeSelf());

  // Straight on towards the tractor until the prompt shows.
  input().keyDown("w");
  // Walking stops as soon as the prompt shows; the limit of 180 frames, about 3 seconds, ends a
  // walk that misses the entry volume.
  for (int i = 0; i < 180 && !enter->activeSelf(); ++i) frames(1);
  input().keyUp("w");
  ASSERT_TRUE(enter->activeSelf()) << "the entry volume offers the way in";

  click("FPCanvas/EnterButton");
  EXPECT_FALSE(walker->activeSelf());
  EXPECT_TRUE(w().find("DriveCanvas")->activeSelf());
  EXPECT_FALSE(w().find("FPCanvas")->activeSelf());
  EXPECT_TRUE(vc->engineRunning());
  auto* smoke = w().find("Tractor/ExhaustSmoke")->getComponent<ParticleSystem>();
  EXPECT_TRUE(smoke->isPlaying());

  // The keyboard now drives the tractor, and the on-screen gas too.
  Vec3 start = pos();
  // The same key that moved the walker now has to move the tractor, since the walker is switched
  // off.
  input().keyDown("w");
  advance(2);
  input().keyUp("w");
  EXPECT_GT(glm::distance(pos(), start), 2.0f);
  EXPECT_GT(smoke->particleCount(), 0u);
  EXPECT_LE(smoke->particleCount(), static_cast<std::size_t>(smoke->maxParticles()));
  start = pos();
  GameObject* gas = w().find("DriveCanvas/Gas");
  Vec2 g = Ui::of(w()).screenRect(*gas)->center();
  input().pointerDown(2, g);
  advance(2);
  input().pointerUp(2, g);
  EXPECT_GT(glm::distance(pos(), start), 2.0f);

  // The style button brings the steering wheel.
  click("DriveCanvas/SteerStyleButton");
  EXPECT_EQ(DrivingControls::style(w()), ControlStyle::SteeringWheel);
  EXPECT_TRUE(w().find("DriveCanvas/SteeringWheel")->activeSelf());
  EXPECT_FALSE(w().find("DriveCanvas/SteerButtons")->activeSelf());

  // With no control held, the tractor has two seconds to lose speed before the driver gets out.
  advance(2);
  click("DriveCanvas/ExitButton");
  EXPECT_TRUE(walker->activeSelf());
  EXPECT_FALSE(w().find("DriveCanvas")->activeSelf());
  frames(5);
  // Measured on the ground plane only, so a difference in height between walker and tractor does
  // not count.
  float gap = glm::distance(Vec2(walker->transform().position().x, walker->transform().position().z),
                            Vec2(pos().x, pos().z));
  EXPECT_NEAR(gap, 3.2f, 0.3f) << "out beside the tractor";
  EXPECT_FALSE(enter->activeSelf());
}
