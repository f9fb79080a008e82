// The windowed run's start: the world is made ready beside the window and then played, and what
// goes wrong while it is made ends the run as it would have before the window opened.
#include "engine/backend/GlRenderer.h"
#include "engine/backend/RunWindowed.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace hf::test {
namespace {

// Counts its frames and ends the run after a few.
class FrameCounter : public Component {
 public:
  int started = 0, updates = 0;
  void onStart() override { ++started; }
  void onUpdate() override {
    if (++updates == 3) world().requestQuit();
  }
};

struct RunWindowedTest : WorldTest {
  WindowOptions window() const {
    WindowOptions o;
    o.width = 160;
    o.height = 120;
    o.hidden = true;
    o.vsync = false;
    return o;
  }
  WindowedRun run() const {
    WindowedRun r;
    r.mute = true;
    r.seconds = 10;  // a bound only: the counter quits after three frames
    r.maxFramesPerSecond = 0;
    return r;
  }
};

TEST_F(RunWindowedTest, TheWorldMadeBesideTheWindowIsWhatTheFramesPlay) {
  WindowedRun r = run();
  FrameCounter* counter = nullptr;
  bool rendererThere = true;
  r.prepare = [&] {
    // Nothing of the window is in the world yet.
    rendererThere = w().get<GlRenderer>() != nullptr;
    counter = w().createObject("Counter")->addComponent<FrameCounter>();
    return 0;
  };
  EXPECT_EQ(runWindowed(w(), window(), r), 0);
  EXPECT_FALSE(rendererThere);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->started, 1);
  EXPECT_EQ(counter->updates, 3);
  EXPECT_NE(w().get<GlRenderer>(), nullptr);
}

TEST_F(RunWindowedTest, AFailedPreparationEndsTheRunBeforeAnyFrame) {
  FrameCounter* counter = w().createObject("Counter")->addComponent<FrameCounter>();
  WindowedRun r = run();
  r.prepare = [] { return 2; };
  EXPECT_EQ(runWindowed(w(), window(), r), 2);
  EXPECT_EQ(counter->updates, 0);
  // An exception thrown while the world is made comes out of the run, as it would without a window.
  r.prepare = []() -> int { throw std::runtime_error("no level file"); };
  EXPECT_THROW(runWindowed(w(), window(), r), std::runtime_error);
  EXPECT_EQ(counter->updates, 0);
}

}  // namespace
}  // namespace hf::test
