#pragma once
// A small offline synthesizer that renders the game's sounds into clips at start-up:
// oscillator notes with an envelope and a pitch glide, and filtered noise bursts, summed into a
// mono buffer. Everything is deterministic: the noise has its own seeded generator.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hf {

enum class Wave { Sine, Square, Saw, Triangle };

// sin(2π·cycles) for any number of cycles, from a table: within 3e-7 of std::sin and several times
// cheaper, for sounds made sample by sample.
float sineOfCycles(double cycles);

struct SynthNote {
  double start = 0;        // seconds into the clip
  double length = 0.1;     // seconds, attack and release included
  float freq = 440;        // Hz at the start
  float freqEnd = 0;       // Hz at the end (a linear glide); 0 keeps `freq`
  float amp = 0.3f;        // peak amplitude
  Wave wave = Wave::Sine;
  double attack = 0.005;   // seconds of linear rise
  double release = 0.02;   // seconds of linear fall at the end
  double decay = 0;        // seconds for the level to fall to 1/e after the attack; 0 holds it
  float tremoloHz = 0;     // amplitude wobble rate; 0 for none
  float tremoloDepth = 0;  // 0..1
  double phase = 0;        // starting phase, in cycles
};

struct SynthNoise {
  double start = 0;
  double length = 0.1;
  float amp = 0.2f;
  double attack = 0.002;
  double release = 0.02;
  double decay = 0;
  float lowpassHz = 0;   // one-pole low-pass cut-off; 0 for none
  float highpassHz = 0;  // one-pole high-pass cut-off; 0 for none
};

class Synth {
 public:
  explicit Synth(double seconds, int sampleRate = 48000, std::uint32_t seed = 1);

  Synth& note(const SynthNote& n);
  Synth& noise(const SynthNoise& n);
  // Scales the buffer so its loudest sample is `peak` (a silent buffer stays silent).
  Synth& normalize(float peak);
  // Blends the last `seconds` into the start and drops them, so the clip loops without a click.
  Synth& seamless(double seconds);

  const std::vector<float>& samples() const { return buf_; }
  int sampleRate() const { return rate_; }
  AudioClipPtr clip(std::string name) const;

 private:
  // The linear attack and release; the decay is applied sample by sample.
  float envelope(double t, double length, double attack, double release) const;
  float nextNoise();
  int rate_;
  std::vector<float> buf_;
  std::uint32_t state_;
};

}  // namespace hf
