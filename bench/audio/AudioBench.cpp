// Mixing cost: 32 positional sources around a moving listener, playing through mixer groups (with
// low-pass filters on the engines) into the 48 kHz stereo output, pulled in the device's block size. The figure that matters is "core_share": seconds of one core spent per second
// of sound (the target is under 0.02; the report prints it with SI prefixes, so "4.8m" is 0.0048).
#include "audio/GameClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_Mix32Sources(benchmark::State& state) {
  const int block = int(state.range(0));
  hf::AudioSystem sys;
  auto mixer = hf::AudioMixer::create("Game");
  auto sfx = mixer->addGroup("Sfx");
  auto music = mixer->addGroup("Music");
  sfx->setVolumeDb(-6);
  // The sounds of a busy moment: engines, beeps, rain, music and one-shots, some pitched.
  const hf::AudioClipPtr clips[] = {GameClips::engineLoop(), GameClips::reverseBeep(), GameClips::rain(),
                                    GameClips::musicLoop(), GameClips::horn(), GameClips::hitchClank()};
  for (int i = 0; i < 32; ++i) {
    hf::AudioSystem::VoiceDesc d{clips[i % 6], 0.5f, i % 4 == 0 ? 1.13f : 1.0f, true, i % 6 == 3 ? music : sfx};
    // Spread on a ring of 5 to 36 m around the listener.
    const float a = 0.7f * float(i), r = 5.0f + float(i);
    d.spatial = {true, {r * std::sin(a), 0, r * std::cos(a)}, 5, 150};
    d.lowPassHz = i % 6 == 0 ? 1200.0f : 0.0f;
    sys.start(d);
  }
  std::vector<float> out(2 * std::size_t(block));
  float turn = 0;
  for (auto _ : state) {
    // The listener turns a little every block, so every pan glides.
    turn += 0.01f;
    sys.setListener({0, 1, 0}, {std::cos(turn), 0, -std::sin(turn)});
    sys.mix(out.data(), block);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * block);
  // Seconds of sound per iteration, so that time per iteration / this = share of one core.
  state.counters["core_share"] = benchmark::Counter(double(state.iterations()) * block / 48000.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix32Sources)->Arg(512)->Arg(1024);

// Finding the ear a frame while something positional plays, in a scene of 3000 objects with a
// renderer-like component each and a follow camera among them.
void BM_FindTheEar(benchmark::State& state) {
  hf::World world;
  world.build([&] {
    for (int i = 0; i < 3000; ++i) world.createObject("Prop")->addComponent<hf::AudioSource>();
    world.createObject("FollowCamera")->addComponent<hf::Camera>();
  });
  auto& sys = hf::AudioSystem::of(world);
  hf::AudioSystem::VoiceDesc d{GameClips::engineLoop(), 1, 1, true, nullptr};
  d.spatial.on = true;
  sys.start(d);
  for (auto _ : state) {
    world.time().realtimeSinceStartup += 1.0 / 60;
    sys.onLateFrame(world);
    benchmark::DoNotOptimize(sys.listenerPosition());
  }
}
BENCHMARK(BM_FindTheEar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
