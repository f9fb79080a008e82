/*
 * Gives each test a reseeded Random and a new World, built once log capture is on.
 */
#include "support/TestWorld.h"

namespace hf::test {

void WorldTest::SetUp() {
  Log::setStderr(false);
  Log::setCapture(true);
  Log::clearCaptured();
  Random::seed(1234);
  world_ = std::make_unique<World>();
}

void WorldTest::TearDown() {
  world_.reset();
  Log::setStderr(true);
}

}  // namespace hf::test
