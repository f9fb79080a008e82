#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace hf {
namespace {

// One cycle of a sine, read with linear interpolation: several times cheaper than std::sin for
// every sample of every clip rendered at start-up, and within 3e-7 of it.
constexpr int kSineTableSize = 4096;

const std::array<float, kSineTableSize + 1>& sineTable() {
  static const auto table = [] {
    std::array<float, kSineTableSize + 1> t{};
    for (int i = 0; i <= kSineTableSize; ++i) t[i] = float(std::sin(2 * std::numbers::pi * i / kSineTableSize));
    return t;
  }();
  return table;
}

}  // namespace

float sineOfCycles(double cycles) {
  const double x = (cycles - std::floor(cycles)) * kSineTableSize;
  const int i = std::min(int(x), kSineTableSize - 1);
  const auto& t = sineTable();
  return t[i] + (t[i + 1] - t[i]) * float(x - i);
}

namespace {

// exp(-(t - attack) / decay) once the attack is over, sample after sample: one exp to begin with,
// then one multiplication a sample.
class Decay {
 public:
  Decay(double attack, double decay, int rate)
      : attack_(attack), decay_(decay), step_(decay > 0 ? std::exp(-1.0 / (decay * rate)) : 1.0) {}
  float next(double t) {
    if (decay_ <= 0 || t <= attack_) return 1.0f;
    level_ = started_ ? level_ * step_ : std::exp(-(t - attack_) / decay_);
    started_ = true;
    return float(level_);
  }

 private:
  double attack_, decay_, step_;
  double level_ = 1.0;
  bool started_ = false;
};

}  // namespace

Synth::Synth(double seconds, int sampleRate, std::uint32_t seed)
    : rate_(sampleRate > 0 ? sampleRate : 48000),
      buf_(std::size_t(std::max(0.0, seconds) * rate_ + 0.5), 0.0f),
      state_(seed ? seed : 1) {}

float Synth::envelope(double t, double length, double attack, double release) const {
  float e = 1.0f;
  if (attack > 0 && t < attack) e = float(t / attack);
  if (release > 0 && t > length - release) e = std::min(e, float(std::max(0.0, length - t) / release));
  return e;
}

// xorshift32: cheap and the same on every machine.
float Synth::nextNoise() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return float(state_) / 2147483648.0f - 1.0f;
}

Synth& Synth::note(const SynthNote& n) {
  const auto first = std::size_t(std::max(0.0, n.start) * rate_);
  const auto count = std::size_t(std::max(0.0, n.length) * rate_);
  const float f1 = n.freqEnd > 0 ? n.freqEnd : n.freq;
  // Kept within one cycle as it goes.
  double phase = n.phase - std::floor(n.phase);
  Decay decay(n.attack, n.decay, rate_);
  const double secondsPerSample = 1.0 / rate_;
  const double glidePerSample = count > 1 ? 1.0 / double(count - 1) : 0.0;
  for (std::size_t k = 0; k < count && first + k < buf_.size(); ++k) {
    const double t = double(k) * secondsPerSample;
    const double u = double(k) * glidePerSample;
    const double p = phase;
    float w = 0;
    switch (n.wave) {
      case Wave::Sine: w = sineOfCycles(p); break;
      case Wave::Square: w = p < 0.5 ? 1.0f : -1.0f; break;
      case Wave::Saw: w = float(2 * p - 1); break;
      case Wave::Triangle: w = float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p); break;
    }
    float a = n.amp * envelope(t, n.length, n.attack, n.release) * decay.next(t);
    // cos(x) = sin(x + a quarter cycle)
    if (n.tremoloHz > 0) a *= 1.0f - n.tremoloDepth * 0.5f * (1 - sineOfCycles(n.tremoloHz * t + 0.25));
    buf_[first + k] += a * w;
    phase += (n.freq + (f1 - n.freq) * u) * secondsPerSample;
    if (phase >= 1 || phase < 0) phase -= std::floor(phase);
  }
  return *this;
}

Synth& Synth::noise(const SynthNoise& n) {
  const auto first = std::size_t(std::max(0.0, n.start) * rate_);
  const auto count = std::size_t(std::max(0.0, n.length) * rate_);
  // One-pole filter coefficients from the cut-off frequencies.
  const float lp = n.lowpassHz > 0 ? float(1 - std::exp(-2 * std::numbers::pi * n.lowpassHz / rate_)) : 1.0f;
  const float hp = n.highpassHz > 0 ? float(std::exp(-2 * std::numbers::pi * n.highpassHz / rate_)) : 0.0f;
  float low = 0, prevIn = 0, high = 0;
  Decay decay(n.attack, n.decay, rate_);
  for (std::size_t k = 0; k < count && first + k < buf_.size(); ++k) {
    const double t = double(k) / rate_;
    low += lp * (nextNoise() - low);
    float x = low;
    if (n.highpassHz > 0) {
      high = hp * (high + x - prevIn);
      prevIn = x;
      x = high;
    }
    buf_[first + k] += n.amp * envelope(t, n.length, n.attack, n.release) * decay.next(t) * x;
  }
  return *this;
}

Synth& Synth::normalize(float peak) {
  float m = 0;
  for (float s : buf_) m = std::max(m, std::abs(s));
  if (m > 0)
    for (float& s : buf_) s *= peak / m;
  return *this;
}

Synth& Synth::seamless(double seconds) {
  const auto n = std::min(buf_.size() / 2, std::size_t(std::max(0.0, seconds) * rate_));
  if (n == 0) return *this;
  const std::size_t tail = buf_.size() - n;
  // The start fades in while the dropped tail fades out over it: the loop point is continuous.
  for (std::size_t k = 0; k < n; ++k) {
    const float u = float(k) / float(n);
    buf_[k] = buf_[k] * u + buf_[tail + k] * (1 - u);
  }
  buf_.resize(tail);
  return *this;
}

AudioClipPtr Synth::clip(std::string name) const { return makeClip(std::move(name), buf_, 1, rate_); }

}  // namespace hf
