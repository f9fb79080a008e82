#pragma once
// A sound made while it plays instead of read from a clip: a source playing a generator pulls its
// samples block by block on the mixing thread (a soundtrack that never repeats, say). The game sets
// its parameters from the main thread through whatever atomics the generator offers.
namespace hf {

class AudioGenerator {
 public:
  virtual ~AudioGenerator() = default;
  // Writes `frames` mono samples at `sampleRate` into `mono` (overwriting). Mixing thread only.
  virtual void render(float* mono, int frames, int sampleRate) = 0;
};

}  // namespace hf
