#include "engine/core/Settings.h"
#include "engine/ui/Input.h"
#include "support/TestWorld.h"

#include <cmath>

namespace hf::test {
namespace {

class InputTest : public WorldTest {
 protected:
  Input& in() { return Input::of(w()); }
};

TEST_F(InputTest, KeysAreHeldFromTheFrameAfterTheyWentDown) {
  in().keyDown("W");
  EXPECT_FALSE(in().key("w"));  // fed events wait for the frame
  frames(1);
  EXPECT_TRUE(in().key("w"));
  EXPECT_TRUE(in().keyPressed("w"));
  EXPECT_EQ(in().axis("Vertical"), 1);
  frames(1);
  EXPECT_TRUE(in().key("w"));
  EXPECT_FALSE(in().keyPressed("w"));
  in().keyDown("s");
  in().keyUp("w");
  frames(1);
  EXPECT_TRUE(in().keyReleased("w"));
  EXPECT_EQ(in().axis("Vertical"), -1);
  in().releaseAll();
  frames(1);
  EXPECT_FALSE(in().key("s"));
  EXPECT_EQ(in().axis("Vertical"), 0);
}

TEST_F(InputTest, FedAxesKeepTheirValueUntilChangedAndLetGoWithTheFocus) {
  in().setAxis("Gamepad Steer", -0.4f);
  in().setAxis("Gamepad Gas", 0.6f);
  in().setAxis("Gamepad Brake", std::nanf(""));
  EXPECT_EQ(in().axis("Gamepad Steer"), 0) << "fed values wait for the frame";
  frames(1);
  EXPECT_FLOAT_EQ(in().axis("Gamepad Steer"), -0.4f);
  EXPECT_FLOAT_EQ(in().axis("Gamepad Gas"), 0.6f);
  EXPECT_EQ(in().axis("Gamepad Brake"), 0);
  frames(5);
  EXPECT_FLOAT_EQ(in().axis("Gamepad Steer"), -0.4f) << "an axis holds until it is fed again";
  // On foot the gamepad walks as the keys do: whichever is pushed further counts.
  EXPECT_FLOAT_EQ(in().axis("Horizontal"), -0.4f);
  EXPECT_FLOAT_EQ(in().axis("Vertical"), 0.6f);
  in().keyDown("d");
  in().keyDown("s");
  in().setAxis("Gamepad Brake", 5);  // past the end of its travel
  frames(1);
  EXPECT_EQ(in().axis("Gamepad Brake"), 1);
  EXPECT_EQ(in().axis("Horizontal"), 1);
  EXPECT_EQ(in().axis("Vertical"), -1);
  in().keyUp("s");
  in().setAxis("Gamepad Brake", 0);
  // The left stick pushed up walks ahead too (SDL gives up as negative).
  in().setAxis("Gamepad Stick Y", -0.8f);
  frames(1);
  EXPECT_FLOAT_EQ(in().axis("Vertical"), 0.8f);
  in().setAxis("Gamepad Stick Y", 0.3f);
  frames(1);
  EXPECT_FLOAT_EQ(in().axis("Vertical"), 0.6f) << "the trigger is pulled further than the stick is pushed back";
  in().releaseAll();
  frames(1);
  for (const char* name : {"Gamepad Steer", "Gamepad Stick Y", "Gamepad Gas", "Gamepad Brake", "Horizontal", "Vertical"})
    EXPECT_EQ(in().axis(name), 0) << name;
}

TEST_F(InputTest, MouseXIsThePrimaryPointersMovementThisFrameTimesTheSensitivity) {
  Settings::set("input.pointerSensitivity", "0.5");
  in().pointerDown(4, {100, 100});
  frames(1);
  EXPECT_TRUE(in().primaryHeld());
  in().pointerMove(4, {110, 100});
  in().pointerMove(4, {130, 90});
  // A second finger moving does not drive the axis while the first is down.
  in().pointerDown(5, {500, 500});
  in().pointerMove(5, {900, 500});
  frames(1);
  EXPECT_FLOAT_EQ(in().axis("Mouse X"), 15);
  EXPECT_FLOAT_EQ(in().axis("Mouse Y"), 5);  // upwards is positive
  frames(1);
  EXPECT_EQ(in().axis("Mouse X"), 0);
  // The first finger lifts: the second becomes the primary pointer.
  in().pointerUp(4, {130, 90});
  in().pointerMove(5, {880, 500});
  frames(1);
  EXPECT_FLOAT_EQ(in().axis("Mouse X"), -10);
  EXPECT_EQ(in().primaryPosition(), Vec2(880, 500));
  in().pointerUp(5, {880, 500});
  frames(1);
  EXPECT_FALSE(in().primaryHeld());
  Settings::clear();
}

TEST_F(InputTest, TheMouseMovesWhileUpButATouchExistsOnlyWhileDown) {
  in().pointerMove(Input::kMouse, {10, 10});
  in().pointerMove(7, {50, 50});
  in().pointerUp(7, {50, 50});
  frames(1);
  EXPECT_EQ(in().pointerPosition(Input::kMouse), Vec2(10, 10));
  EXPECT_FALSE(in().pointerHeld(7));
  EXPECT_EQ(in().pointerPosition(7), Vec2(0, 0));
  EXPECT_FALSE(in().primaryHeld());
}

}  // namespace
}  // namespace hf::test
