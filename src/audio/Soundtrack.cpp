#include "audio/Soundtrack.h"

#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

enum class Instrument { Pad, Pluck, Bass, Lead, Kick, Hat, Clap };

// A note to start, seconds into the piece.
struct Note {
  double at;
  Instrument instrument;
  float midi;    // pitch as a MIDI note number (69 = A4)
  float length;  // seconds
  float amp;
};

float hz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

// Naive waves from a phase in cycles [0, 1).
float triangle(double p) { return float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p); }
float square(double p) { return p < 0.5 ? 1.0f : -1.0f; }

// tanh-like: full scale is never passed, quiet passages are untouched.
float soften(float x) {
  x = std::clamp(x, -3.0f, 3.0f);
  return x * (27 + x * x) / (27 + 9 * x * x);
}

// One sounding note. Every instrument is an oscillator (or noise) with its own envelope.
struct Voice {
  Instrument instrument = Instrument::Pad;
  double phase = 0, phase2 = 0;  // cycles
  float freq = 440;              // Hz
  float amp = 0;
  int age = 0, length = 0;       // samples
  float decay = 1;               // level multiplier a sample
  float level = 1;
  float low = 0, prev = 0, high = 0;  // noise filters

  bool done() const { return age >= length + release(); }
  int release() const { return instrument == Instrument::Pad ? 19200 : 1440; }  // 0.4 s, 30 ms
};

}  // namespace

// One mood's music: the sequencer that writes bar after bar and the voices that play them.
class Soundtrack::Piece {
 public:
  struct Style {
    float bpm;
    int home;  // the home key's root, MIDI
    bool drums;
  };

  Piece(Style style, std::uint32_t seed) : style_(style), rng_(seed ? seed : 1) {
    voices_.reserve(64);
    scratch_.reserve(4096);
    bar_.reserve(96);
    key_ = style.home;
  }

  // Adds `frames` samples at `rate` to `out`, its gain gliding from gainFrom to gainTo.
  void render(float* out, int frames, int rate, float gainFrom, float gainTo) {
    rate_ = rate;
    scratch_.assign(std::size_t(frames), 0.0f);
    // In stretches between the notes' starts, each voice a stretch at a time.
    for (int f = 0; f < frames;) {
      const double t = double(sample_) / rate;
      if (t >= barEnd_) writeBar();
      while (next_ < bar_.size() && bar_[next_].at <= t) start(bar_[next_++]);
      double until = barEnd_;
      if (next_ < bar_.size()) until = std::min(until, bar_[next_].at);
      const int n = std::clamp(int(std::ceil((until - t) * rate)), 1, frames - f);
      for (Voice& v : voices_) play(v, scratch_.data() + f, n);
      sample_ += n;
      f += n;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.done(); });
    for (int f = 0; f < frames; ++f) out[f] += scratch_[std::size_t(f)] * (gainFrom + (gainTo - gainFrom) * float(f + 1) / float(frames));
  }

  // --- composing

  std::uint32_t rand() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
  }
  int pick(int n) { return int(rand() % std::uint32_t(n)); }
  bool chance(float p) { return float(rand() % 1000) < p * 1000; }

  double beat() const { return 60.0 / style_.bpm; }

  // MIDI note of a degree of the major scale of the current key (degrees may go past 7).
  int degree(int d) const {
    static constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
    const int octave = (d >= 0 ? d / 7 : (d - 6) / 7);
    return key_ + 12 * octave + kMajor[std::size_t(d - 7 * octave)];
  }

  // A new section of eight bars: its chords, its key, which instruments play and its tune.
  void newSection() {
    // Chord roots as scale degrees, four bars, played twice (the second time varied).
    static constexpr std::array<std::array<int, 4>, 6> kProgressions{{
        {0, 4, 5, 3},  // I V vi IV
        {5, 3, 0, 4},  // vi IV I V
        {0, 3, 0, 4},  // I IV I V
        {0, 2, 3, 4},  // I iii IV V
        {3, 0, 1, 4},  // IV I ii V
        {0, 5, 1, 4},  // I vi ii V
    }};
    int p = pick(int(kProgressions.size()));
    if (p == progression_) p = (p + 1) % int(kProgressions.size());
    progression_ = p;
    chords_ = kProgressions[std::size_t(p)];
    // Now and then a new key a fourth or a fifth away; never far from home for long.
    if (section_ > 0 && chance(0.4f)) {
      const int step = chance(0.5f) ? 5 : -5;
      key_ = std::abs(key_ + step - style_.home) <= 7 ? key_ + step : style_.home;
    }
    // The first section sets the scene; later ones pick their players.
    const bool intro = section_ == 0;
    arrangement_ = intro ? 0 : 1 + pick(4);
    // A motif of eight eighths (degrees above the chord root; -1 rests) for the tune of this section.
    for (int& m : motif_) m = chance(0.3f) ? -1 : pick(8);
    ++section_;
    barInSection_ = 0;
  }

  void writeBar() {
    if (barInSection_ == 8 || section_ == 0) newSection();
    bar_.clear();
    next_ = 0;
    const double t0 = barEnd_, b = beat();
    barEnd_ = t0 + 4 * b;
    const int root = chords_[std::size_t(barInSection_ % 4)];
    const bool second = barInSection_ >= 4;
    // The chord in one of its three positions (the lowest note moved up an octave, or two).
    std::array<int, 3> chord{degree(root), degree(root + 2), degree(root + 4)};
    for (int inv = pick(3); inv > 0; --inv) chord = {chord[1], chord[2], chord[0] + 12};
    const int bassRoot = degree(root) - 24, bassFifth = degree(root + 4) - 24;
    // Played by hand: a few milliseconds early or late, a little louder or softer.
    auto add = [&](double at, Instrument i, float midi, float length, float amp) {
      const double early = at > 0.005 ? 0.004 * (float(pick(1001)) / 500.0f - 1.0f) : 0.0;
      bar_.push_back({t0 + at + early, i, midi, length, amp * (0.88f + 0.24f * float(pick(1001)) / 1000.0f)});
    };
    // What plays in this section: 0 intro, 1 full, 2 chords and bass, 3 full with the tune high,
    // 4 a lighter one (no drums).
    const bool full = arrangement_ == 1 || arrangement_ == 3;
    const bool tune = full || (second && arrangement_ == 2);
    const bool drums = style_.drums && arrangement_ != 4 && !(arrangement_ == 0 && barInSection_ < 2);

    if (!style_.drums) {
      // The menu: a pad under arpeggios, a soft bass, and a flute-like tune in some sections.
      for (int n : chord) add(0, Instrument::Pad, float(n), float(4 * b), 0.045f);
      if (arrangement_ != 0 || barInSection_ >= 2) {
        add(0, Instrument::Bass, float(bassRoot), float(2 * b), 0.16f);
        if (chance(0.3f)) add(1.5 * b, Instrument::Bass, float(bassFifth - 12), float(0.5 * b), 0.08f);
        add(2 * b, Instrument::Bass, float(chance(0.5f) ? bassFifth : bassRoot), float(2 * b), 0.12f);
      }
      const int shape = pick(3);
      for (int k = 0; k < 8; ++k) {
        if (arrangement_ == 0 && k % 2) continue;
        if (chance(0.12f)) continue;
        const int i = shape == 0 ? k % 3 : shape == 1 ? 2 - k % 3 : (k % 4 == 3 ? 1 : k % 4 % 3);
        add(k * b / 2, Instrument::Pluck, float(chord[std::size_t(i)] + 12 + (k >= 4 && shape == 2 ? 12 : 0)),
            float(b * 0.9), 0.06f);
      }
    } else {
      // The levels: bass on the beat, chords off it, drums and a fiddle-like tune.
      // Root and fifth, boom-chick, with a walk up to the next chord now and then.
      add(0, Instrument::Bass, float(bassRoot), float(b * 0.9), 0.2f);
      if (chance(0.5f)) add(b, Instrument::Bass, float(bassFifth), float(b * 0.5), 0.12f);
      add(2 * b, Instrument::Bass, float(chance(0.7f) ? bassFifth : bassRoot), float(b * 0.9), 0.18f);
      add(3 * b, Instrument::Bass, float(chance(0.4f) ? degree(root + 2) - 24 : bassRoot + 12), float(b * 0.5), 0.12f);
      // The strum: on the off-beats, or pushed onto the half-beats.
      const bool pushed = chance(0.35f);
      for (int k = 0; k < 8; ++k) {
        const bool hit = pushed ? (k == 2 || k == 3 || k == 6 || k == 7) : (k == 2 || k == 6);
        if (!hit) continue;
        const bool up = pushed && k % 2;
        for (std::size_t i = 0; i < chord.size(); ++i)
          add(k * b / 2 + 0.012 * double(up ? 2 - i : i), Instrument::Pluck, float(chord[i]), float(b * 0.45), up ? 0.035f : 0.05f);
      }
      if (arrangement_ == 3 || chance(0.3f))
        for (std::size_t i = 0; i < chord.size(); ++i)
          add(3.5 * b + 0.01 * double(i), Instrument::Pluck, float(chord[i] + 12), float(b * 0.4), 0.035f);
      if (drums) {
        add(0, Instrument::Kick, 0, 0.3f, 0.45f);
        add(2 * b, Instrument::Kick, 0, 0.3f, 0.45f);
        if (chance(0.3f)) add(3.5 * b, Instrument::Kick, 0, 0.3f, 0.3f);
        if (arrangement_ != 0) {
          add(b, Instrument::Clap, 0, 0.15f, 0.22f);
          add(3 * b, Instrument::Clap, 0, 0.15f, 0.22f);
        }
        const bool sixteenths = chance(0.3f);
        for (int k = 0; k < (sixteenths ? 16 : 8); ++k)
          add(k * b / (sixteenths ? 4 : 2), Instrument::Hat, 0, 0.05f, k % 2 ? 0.04f : 0.08f);
        // A fill into the next section.
        if (barInSection_ == 7)
          for (int k = 0; k < 4; ++k) add(3 * b + k * b / 4, Instrument::Clap, 0, 0.1f, 0.12f + 0.03f * float(k));
      }
    }
    if (tune) {
      // The section's motif over this bar's chord, varied the second time round.
      const int lift = arrangement_ == 3 ? 7 : 0;
      for (int k = 0; k < 8; ++k) {
        int m = motif_[std::size_t(k)];
        if (second && chance(0.25f)) m = chance(0.5f) ? -1 : pick(8);
        if (m < 0) continue;
        // Held over the rest that follows it.
        int held = 1;
        while (k + held < 8 && motif_[std::size_t(k + held)] < 0 && held < 3) ++held;
        add(k * b / 2, Instrument::Lead, float(degree(root + m + lift) + 12), float(held * b / 2 * 0.95),
            style_.drums ? 0.07f : 0.055f);
      }
    }
    std::sort(bar_.begin(), bar_.end(), [](const Note& a, const Note& c) { return a.at < c.at; });
    ++barInSection_;
  }

  // --- playing

  void start(const Note& n) {
    if (voices_.size() >= 48) return;  // never more than this at once
    Voice v;
    v.instrument = n.instrument;
    v.freq = hz(n.midi);
    v.amp = n.amp;
    v.length = int(n.length * float(rate_));
    auto decayOver = [&](float seconds) { return std::exp(-1.0f / (seconds * float(rate_))); };
    switch (n.instrument) {
      case Instrument::Pad: v.decay = 1; break;
      case Instrument::Pluck: v.decay = decayOver(0.35f); break;
      case Instrument::Bass: v.decay = decayOver(0.6f); break;
      case Instrument::Lead: v.decay = decayOver(2.0f); break;
      case Instrument::Kick: v.decay = decayOver(0.12f); v.freq = 120; break;
      case Instrument::Hat: v.decay = decayOver(0.025f); break;
      case Instrument::Clap: v.decay = decayOver(0.07f); break;
    }
    voices_.push_back(v);
  }

  float noise() { return float(rand()) / 2147483648.0f - 1.0f; }

  // Runs the voice for `n` samples, adding wave() times its envelope to `out`: a linear attack
  // (pads swell in slowly) and a linear release after the note's length, times its decay. The
  // envelope is stepped in straight stretches between its corners.
  template <class Wave>
  void run(Voice& v, float* out, int n, Wave&& wave) {
    const int attack = int(float(rate_) * (v.instrument == Instrument::Pad    ? 0.35f
                                           : v.instrument == Instrument::Lead ? 0.02f
                                                                              : 0.003f));
    for (int i = 0; i < n;) {
      // The envelope's ramp, and its slope, up to the next corner.
      float ramp, slope;
      int corner;
      if (v.age < attack) {
        ramp = float(v.age) / float(attack), slope = 1.0f / float(attack), corner = attack;
      } else if (v.age < v.length) {
        ramp = 1, slope = 0, corner = v.length;
      } else {
        const float held = std::min(1.0f, float(v.length) / float(std::max(1, attack)));
        ramp = held * (1.0f - float(v.age - v.length) / float(v.release()));
        slope = -held / float(v.release());
        corner = v.length + v.release();
      }
      const int m = std::max(1, std::min(n - i, corner - v.age));
      for (int k = 0; k < m; ++k, ++i) {
        v.level *= v.decay;
        out[i] += v.amp * std::max(0.0f, ramp) * v.level * wave();
        ramp += slope;
      }
      v.age += m;
    }
  }

  // Adds `n` samples of the voice to `out`.
  void play(Voice& v, float* out, int n) {
    const double dt = 1.0 / rate_;
    const double step = v.freq * dt;
    auto advance = [](double& phase, double by) {
      phase += by;
      if (phase >= 1) phase -= std::floor(phase);
    };
    switch (v.instrument) {
      case Instrument::Pad:
        run(v, out, n, [&] {
          const float x = 0.5f * (triangle(v.phase) + triangle(v.phase2));
          advance(v.phase, step);
          advance(v.phase2, step * 1.004);
          return x;
        });
        break;
      case Instrument::Pluck:
        // Bright at the pluck, mellow as it rings.
        run(v, out, n, [&] {
          const float x = triangle(v.phase) + 0.3f * v.level * square(v.phase);
          advance(v.phase, step);
          return x;
        });
        break;
      case Instrument::Bass:
        run(v, out, n, [&] {
          const float x = hf::sineOfCycles(v.phase) + 0.25f * triangle(v.phase);
          advance(v.phase, step);
          return x;
        });
        break;
      case Instrument::Lead: {
        // A little vibrato once the note has settled.
        int age = v.age;
        run(v, out, n, [&] {
          const float t = float(age++) / float(rate_);
          const float vib = t > 0.15f ? 0.004f * hf::sineOfCycles(5.5 * t) : 0.0f;
          const float x = 0.7f * triangle(v.phase) + 0.3f * hf::sineOfCycles(2 * v.phase);
          advance(v.phase, step * (1 + vib));
          return x;
        });
        break;
      }
      case Instrument::Kick:
        run(v, out, n, [&] {
          const float x = hf::sineOfCycles(v.phase);
          advance(v.phase, v.freq * dt);
          v.freq = 45 + (v.freq - 45) * 0.9993f;  // the thump's pitch falls
          return x;
        });
        break;
      case Instrument::Hat:
        // Noise above about 6 kHz.
        run(v, out, n, [&] {
          const float x = noise();
          v.high = 0.45f * (v.high + x - v.prev);
          v.prev = x;
          return v.high;
        });
        break;
      case Instrument::Clap:
        // Noise between about 800 Hz and 2.5 kHz.
        run(v, out, n, [&] {
          v.low += 0.28f * (noise() - v.low);
          v.high = 0.9f * (v.high + v.low - v.prev);
          v.prev = v.low;
          return 1.5f * v.high;
        });
        break;
    }
  }

  Style style_;
  std::uint32_t rng_;
  int rate_ = 48000;
  std::int64_t sample_ = 0;
  double barEnd_ = 0;
  std::vector<Note> bar_;
  std::size_t next_ = 0;
  std::vector<Voice> voices_;
  std::vector<float> scratch_;
  int key_ = 60, section_ = 0, barInSection_ = 0, progression_ = -1, arrangement_ = 0;
  std::array<int, 4> chords_{0, 4, 5, 3};
  std::array<int, 8> motif_{};
};

Soundtrack::Soundtrack(std::uint32_t seed, Mood mood) : mood_(int(mood)) {
  // The menu in C at a stroll; the levels in G at a trot.
  pieces_[0] = std::make_unique<Piece>(Piece::Style{84, 60, false}, seed);
  pieces_[1] = std::make_unique<Piece>(Piece::Style{116, 55, true}, seed * 2654435761u + 1);
  made_.reserve(4096);
  gain_[0] = mood == Mood::Menu ? 1.0f : 0.0f;
  gain_[1] = 1.0f - gain_[0];
}

Soundtrack::~Soundtrack() = default;

void Soundtrack::setMood(Mood mood) { mood_.store(int(mood), std::memory_order_relaxed); }

Soundtrack::Mood Soundtrack::mood() const { return Mood(mood_.load(std::memory_order_relaxed)); }

void Soundtrack::render(float* mono, int frames, int sampleRate) {
  std::fill(mono, mono + frames, 0.0f);
  if (frames <= 0 || sampleRate <= 0) return;
  // At a full rate the pieces are played at half of it and drawn back out with straight lines:
  // nothing in them lies above a quarter of the rate (12 kHz at 48 kHz), and it halves the work.
  const int factor = sampleRate >= 32000 ? 2 : 1;
  const int rate = sampleRate / factor;
  const double stride = 1.0 / factor;
  // Enough made samples for this block's last output sample and the one after it.
  const std::size_t want = std::size_t(std::floor(at_ + (frames - 1) * stride)) + 2;
  if (made_.size() < want) {
    const std::size_t first = made_.size();
    const int n = int(want - first);
    made_.resize(want, 0.0f);
    const int active = mood_.load(std::memory_order_relaxed);
    // Two seconds from one piece to the other.
    const float step = float(n) / (2.0f * float(rate));
    for (int i = 0; i < 2; ++i) {
      const float from = gain_[i];
      const float to = i == active ? std::min(1.0f, from + step) : std::max(0.0f, from - step);
      gain_[i] = to;
      // A piece that is not heard waits where it is.
      if (from > 0 || to > 0) pieces_[i]->render(made_.data() + first, n, rate, from, to);
    }
  }
  for (int f = 0; f < frames; ++f) {
    const auto i = std::size_t(at_);
    const float t = float(at_ - double(i));
    mono[f] = soften(made_[i] + (made_[i + 1] - made_[i]) * t);
    at_ += stride;
  }
  // What has been passed is dropped; the rest waits for the next block.
  const auto passed = std::size_t(at_);
  made_.erase(made_.begin(), made_.begin() + std::ptrdiff_t(passed));
  at_ -= double(passed);
}
