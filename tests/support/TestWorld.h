#pragma once
// A fresh world per test with captured log lines, a fixed seed and a virtual clock.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace hf::test {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  World& w() { return *world_; }
  // Frames of 1/60 s until `seconds` of loop time have passed.
  void advance(double seconds) { world_->advance(seconds); }
  void frames(int n) { world_->runFrames(n); }
  std::unique_ptr<World> world_;
};

}  // namespace hf::test
