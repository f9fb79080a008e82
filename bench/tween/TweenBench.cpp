// Frame cost of 200 running tweens of the kinds the game uses (panel slides, pop-up scales, endless
// shakes, spins, punches and timers); the target is under 0.2 ms a frame.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Update200Tweens(benchmark::State& state) {
  hf::World world;
  auto& tweens = hf::Tweens::of(world);
  for (int i = 0; i < 200; ++i) {
    auto& t = world.createObject("Tweened")->transform();
    switch (i % 6) {
      case 0: hf::tween::moveLocalX(t, -4000, 0.5f).ease(hf::Ease::InOutBack).loops(-1, hf::LoopType::PingPong); break;
      case 1: hf::tween::scaleTo(t, {1.1f, 1.1f, 0}, 0.5f).ease(hf::Ease::InBounce).loops(-1, hf::LoopType::PingPong); break;
      case 2: hf::tween::shakeScale(t, {.duration = 2, .randomness = 45}).loops(-1); break;
      case 3: hf::tween::rotateBy(t, {0, 360, 0}, 15).ease(hf::Ease::Linear).loops(-1); break;
      case 4: hf::tween::punchPosition(t, {20, 0, 0}, 0.8f).ease(hf::Ease::InOutQuad).loops(-1, hf::LoopType::PingPong); break;
      default: hf::tween::shakePosition(t, {.duration = 1.5f, .strength = {20, 0, 0}, .randomness = 0}).ease(hf::Ease::InCubic).loops(-1); break;
    }
  }
  world.runFrames(2);
  for (auto _ : state) tweens.update(1.0f / 60, 1.0f / 60);
  state.counters["tweens"] = double(tweens.count());
}
BENCHMARK(BM_Update200Tweens)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
