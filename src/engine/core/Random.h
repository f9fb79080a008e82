#pragma once
// The game's one seeded random source (picks, shakes, particles). `--seed N` fixes it.
#include <cstdint>
#include <random>

namespace hf {

class Random {
 public:
  static void seed(std::uint64_t s);
  // Uniform integer in [a, b); returns a when b <= a.
  static int range(int a, int b);
  // Uniform float in [a, b].
  static float rangeFloat(float a, float b);
  // Uniform float in [0, 1].
  static float value();
  static std::mt19937_64& engine();
};

}  // namespace hf
