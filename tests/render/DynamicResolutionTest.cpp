// The dynamic resolution of the lowest quality level: down while frames are over their time, up
// while they are well within it, between the floor and the level's own size.
#include "engine/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hf {
namespace {

constexpr double kBudget = 1.0 / 60;

// Draws `frames` frames of `seconds` each, as the renderer does (the scale asked for, then the time
// noted), for a level whose own scale is `full`; returns the scale of the next frame.
float after(DynamicResolution& d, int frames, double seconds, float full) {
  for (int i = 0; i < frames; ++i) {
    d.scale(full);
    d.frameTook(seconds);
  }
  return d.scale(full);
}

TEST(DynamicResolutionTest, SlowFramesStepDownToTheFloorAndQuickOnesBackToTheLevelsOwnSize) {
  DynamicResolution d;
  const float full = 0.5705f, floor = DynamicResolution::Settings{}.floor;
  EXPECT_FLOAT_EQ(d.scale(full), full);
  float last = full;
  bool lower = false;
  for (int i = 0; i < 40; ++i) {
    const float s = after(d, 15, kBudget * 1.4, full);
    EXPECT_LE(s, last);
    EXPECT_GE(s, floor);
    lower = lower || s < full;
    last = s;
  }
  EXPECT_TRUE(lower);
  EXPECT_FLOAT_EQ(last, floor) << "a long run of slow frames ends at the floor, not under it";
  for (int i = 0; i < 80; ++i) {
    const float s = after(d, 15, kBudget * 0.5, full);
    EXPECT_GE(s, last);
    EXPECT_LE(s, full);
    last = s;
  }
  EXPECT_FLOAT_EQ(last, full) << "quick frames bring back the level's own size and no more";
}

TEST(DynamicResolutionTest, FramesJustWithinTheTimeKeepTheSizeAsItIs) {
  DynamicResolution d;
  const float full = 0.5705f;
  const float reduced = after(d, 30, kBudget * 2, full);
  ASSERT_LT(reduced, full);
  EXPECT_FLOAT_EQ(after(d, 300, kBudget * 0.9, full), reduced);
  // Not a time at all (a clock that went wrong) changes nothing either.
  EXPECT_FLOAT_EQ(after(d, 300, std::numeric_limits<double>::quiet_NaN(), full), reduced);
  d.reset();
  EXPECT_FLOAT_EQ(d.scale(full), full);
}

TEST(DynamicResolutionTest, ALevelAtOrBelowTheFloorIsLeftAsItIs) {
  DynamicResolution d;
  for (const float full : {0.5f, 0.4f})
    EXPECT_FLOAT_EQ(after(d, 300, kBudget * 3, full), full) << full;
  // A larger level's own size after a smaller one: the steps count from it, down to the floor.
  const float big = after(d, 300, kBudget * 3, 1.0f);
  EXPECT_FLOAT_EQ(big, DynamicResolution::Settings{}.floor);
}

}  // namespace
}  // namespace hf
