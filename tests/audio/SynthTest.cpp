#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The renderer takes shortcuts for speed (a sine table, a decay kept by multiplication, a phase kept
// within one cycle); what it renders must still be the note it was asked for.
TEST(Synth, NotesFollowTheirWaveEnvelopeAndGlide) {
  constexpr double kRate = 48000;
  struct Case {
    const char* what;
    hf::SynthNote note;
    double (*expected)(double t);
  };
  const Case cases[] = {
      {"sine with a start phase", {.length = 1.0, .freq = 441, .amp = 0.5f, .attack = 0, .release = 0, .phase = 0.25},
       [](double t) { return 0.5 * std::cos(2 * std::numbers::pi * 441 * t); }},
      {"decaying sine", {.length = 1.0, .freq = 1000, .amp = 0.8f, .attack = 0, .release = 0, .decay = 0.2},
       [](double t) { return 0.8 * std::exp(-t / 0.2) * std::sin(2 * std::numbers::pi * 1000 * t); }},
      {"gliding sine", {.length = 1.0, .freq = 200, .freqEnd = 400, .amp = 0.5f, .attack = 0, .release = 0},
       // The frequency rises by 200 Hz from the first sample to the last: the phase at sample k sums
       // 200 + 200 j / 47999 Hz over the samples j before it.
       [](double t) {
         const double k = std::round(t * 48000);
         return 0.5 * std::sin(2 * std::numbers::pi * (200 * k + 100 * k * (k - 1) / 47999) / 48000);
       }},
      {"tremolo", {.length = 1.0, .freq = 500, .amp = 0.5f, .attack = 0, .release = 0, .tremoloHz = 6, .tremoloDepth = 0.5f},
       [](double t) {
         const double a = 1 - 0.25 * (1 - std::cos(2 * std::numbers::pi * 6 * t));
         return 0.5 * a * std::sin(2 * std::numbers::pi * 500 * t);
       }},
  };
  for (const auto& c : cases) {
    hf::Synth s(1.0);
    s.note(c.note);
    const auto& out = s.samples();
    ASSERT_EQ(out.size(), 48000u);
    double worst = 0;
    for (std::size_t k = 0; k < out.size(); k += 7) worst = std::max(worst, std::abs(out[k] - c.expected(k / kRate)));
    EXPECT_LT(worst, 2e-4) << c.what;
  }
}

}  // namespace
