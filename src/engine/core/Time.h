#pragma once
#include <cstdint>

namespace hf {

// The clock values of the running world, read by everything that waits or moves.
struct Time {
  double time = 0;                  // game seconds since start (scaled)
  double unscaledTime = 0;          // loop seconds since start, ignoring the time scale
  double realtimeSinceStartup = 0;  // real seconds since start (virtual in headless runs)
  double fixedTime = 0;             // game seconds of the physics steps run so far
  float deltaTime = 0;              // game seconds of this frame (the fixed step inside a physics step)
  float unscaledDeltaTime = 0;      // loop seconds of this frame
  double realDeltaTime = 0;         // real seconds of this frame as the loop gave them (unclamped)
  float timeScale = 1;              // 0 pauses game time, physics, scaled tweens and game-time waits
  float fixedDeltaTime = 0.02f;     // seconds of one physics step
  float maximumDeltaTime = 1.0f / 3.0f;  // a long frame advances game time by at most this
  std::int64_t frameCount = 0;      // frames completed
  bool inFixedStep = false;
};

}  // namespace hf
