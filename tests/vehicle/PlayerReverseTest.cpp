// A player backs the tractor up to the trailer through the real controls: the keyboard (the down key
// at a standstill moving the gear selector to R, or R picked with its key) and the on-screen
// buttons. The player looks at the scene a few times a second, taps a steering key or button while
// the heading is off the line to the trailer, and creeps the last metres with short presses, until
// the tractor stands in the hitch zone within 2.5 degrees of its heading with the 0.1 m probe ray on
// the trailer's hitch.
#include "engine/ui/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"
#include "vehicle/TrackFixture.h"

#include <string>

using namespace hf;

namespace {

enum class Way { KeysAutoReverse, KeysGearSelector, Buttons };

struct Attempt {
  Way way;
  float reaction;  // seconds between two looks at the scene
};

class PlayerReverseTest : public test::TrackTest, public ::testing::WithParamInterface<Attempt> {
 protected:
  Input& input() { return Input::of(w()); }
  Vec2 centre(const char* path) { return Ui::of(w()).screenRect(*w().find(path))->center(); }
  void click(const char* path) {
    input().pointerDown(1, centre(path));
    frames(1);
    input().pointerUp(1, centre(path));
    frames(1);
  }
  // Walks up to the tractor and gets in with the Enter button.
  void getIn() {
    GameObject* enter = w().find("FPCanvas/EnterButton");
    input().keyDown("w");
    for (int i = 0; i < 300 && !enter->activeSelf(); ++i) frames(1);
    input().keyUp("w");
    ASSERT_TRUE(enter->activeSelf());
    click("FPCanvas/EnterButton");
    frames(30);
  }
  // One control held or let go: a key, or a finger on an on-screen button.
  struct Control {
    const char* key;
    const char* button;
    int finger;
    bool held = false;
  };
  void hold(Control& c, bool on) {
    if (c.held == on) return;
    c.held = on;
    if (c.button) {
      const Vec2 at = centre(c.button);
      on ? input().pointerDown(c.finger, at) : input().pointerUp(c.finger, at);
    } else {
      on ? input().keyDown(c.key) : input().keyUp(c.key);
    }
  }
};

std::string name(const Attempt& a) {
  const char* way = a.way == Way::KeysAutoReverse ? "KeysAutoReverse" : a.way == Way::KeysGearSelector ? "KeysGearSelector" : "Buttons";
  return std::string(way) + "Look" + std::to_string(int(std::lround(a.reaction * 1000))) + "ms";
}

TEST_P(PlayerReverseTest, BacksUpToTheTrailerAlignedUntilTheProbeFindsIt) {
  const Attempt a = GetParam();
  getIn();
  ASSERT_TRUE(vc->engineRunning());
  const bool buttons = a.way == Way::Buttons;
  if (a.way == Way::KeysGearSelector) {
    input().keyDown("r");
    frames(1);
    input().keyUp("r");
  } else if (buttons) {
    w().find("DriveCanvas/GearSelector")->getComponent<Slider>()->setValue(1);
  }
  frames(30);
  if (a.way != Way::KeysAutoReverse) {
    ASSERT_EQ(vc->currentGear(), -1);
  }

  Control left{"a", buttons ? "DriveCanvas/SteerButtons/Left" : nullptr, 2};
  Control right{"d", buttons ? "DriveCanvas/SteerButtons/Right" : nullptr, 3};
  // Backwards: the down key (which also moves the selector to R from a standstill), or the gas
  // button in the reverse gear picked on the selector.
  Control back{"s", buttons ? "DriveCanvas/Gas" : nullptr, 4};

  GameObject* zone = w().find("HitchZone");
  GameObject* probe = tractor->findChild("TrailerProbe");
  const int every = std::max(1, int(a.reaction * 60));
  bool found = false;
  float angle = 90, fastest = 0;
  for (int f = 0; f < 60 * 40 && !found; ++f) {
    const Vec3 p = pos();
    // Metres from the tow ball to the trailer's drawbar eye.
    const float gap = (p.z - scenes::track::kTractorHitchOffset) - scenes::track::kTrailerEyeZ;
    if (f % every == 0) {
      // Aim the tail at the trailer's line: head a little across while off to a side, then straight.
      const float err = std::clamp(p.x * 10.0f, -12.0f, 12.0f) - heading(*tractor);
      // Backing up, steering right turns the heading left.
      hold(left, err > 1.0f);
      hold(right, err < -1.0f);
      const float want = gap > 3 ? 1.5f : 0.3f;  // m/s backwards
      hold(back, -vc->forwardSpeed() < want);
    }
    frames(1);
    fastest = std::max(fastest, -vc->forwardSpeed());
    const Bounds b = zone->getComponent<BoxCollider>()->bounds();
    const Vec3 q = pos();
    const float dot = glm::dot(tractor->transform().forward(), zone->transform().forward());
    angle = glm::degrees(std::acos(std::min(1.0f, dot)));
    const bool inside = b.min.x < q.x && b.min.z < q.z && b.max.x > q.x && b.max.z > q.z;
    // Within 2.5 degrees of the zone's heading (a little inside the game's dot product of 0.999).
    if (inside && angle < 2.5f) {
      auto hit = PhysicsWorld::of(w()).raycast(probe->transform().position(), -probe->transform().forward(), 0.1f);
      found = hit && hit->gameObject().compareTag("Trailer");
    }
  }
  ASSERT_TRUE(found) << "ended at " << pos().x << ", " << pos().z << " turned " << angle << " degrees";
  // Slowly: never faster than the reverse top speed.
  EXPECT_LT(fastest * 3.6f, vc->tuning.maxReverseSpeed + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(ByKeysAndButtons, PlayerReverseTest,
                         ::testing::Values(Attempt{Way::KeysAutoReverse, 0.2f}, Attempt{Way::KeysAutoReverse, 0.4f},
                                           Attempt{Way::KeysGearSelector, 0.3f}, Attempt{Way::Buttons, 0.2f},
                                           Attempt{Way::Buttons, 0.5f}),
                         [](const ::testing::TestParamInfo<Attempt>& i) { return name(i.param); });

}  // namespace
