/*
 * Draws all numbers from one shared 64-bit Mersenne Twister, seeded from std::random_device until
 * seed() restarts it.
 */
#include "engine/core/Random.h"

namespace hf {

std::mt19937_64& Random::engine() {
  static std::mt19937_64 e{std::random_device{}()};
  return e;
}

void Random::seed(std::uint64_t s) { engine().seed(s); }

int Random::range(int a, int b) {
  if (b <= a) return a;
  // Both ends are included here, so range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(engine());
}

float Random::rangeFloat(float a, float b) {
  if (b <= a) return a;
  std::uniform_real_distribution<float> d(a, b);
  return d(engine());
}

float Random::value() { return rangeFloat(0.0f, 1.0f); }

}  // namespace hf
