// The soundtrack as a listener would judge it over more than a minute of each piece: always
// playing, never clipping, no stretch that comes back as a copy of an earlier one (what a loop
// does), and the change of mood is a crossfade.
#include "audio/GameClips.h"
#include "audio/SceneMusic.h"
#include "audio/Soundtrack.h"
#include "support/SoundAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRate = 6000;  // plenty to judge the tune by, and quick to analyse

std::vector<float> listen(Soundtrack& s, double seconds) {
  std::vector<float> out(std::size_t(seconds * kRate));
  for (std::size_t at = 0; at < out.size(); at += 1024)
    s.render(out.data() + at, int(std::min<std::size_t>(1024, out.size() - at)), kRate);
  return out;
}

// How closely any later stretch copies the one of `window` seconds at each of `froms`, lagging at
// least `minLag` seconds behind it: the highest normalised cross-correlation for each, 1 for an
// exact repeat (computed through the spectrum, all lags at once).
std::vector<double> closestRepeats(const std::vector<float>& x, const std::vector<double>& froms, double window,
                                   double minLag) {
  const std::size_t w = std::size_t(window * kRate), lag0 = std::size_t(minLag * kRate);
  std::size_t n = 1;
  while (n < x.size() * 2) n <<= 1;
  std::vector<std::complex<double>> fx(n);
  for (std::size_t i = 0; i < x.size(); ++i) fx[i] = x[i];
  hf::test::fft(fx);
  std::vector<double> energy(x.size() + 1, 0);
  for (std::size_t i = 0; i < x.size(); ++i) energy[i + 1] = energy[i] + double(x[i]) * x[i];
  std::vector<double> out;
  for (double from : froms) {
    const std::size_t a = std::size_t(from * kRate);
    std::vector<std::complex<double>> c(n);
    for (std::size_t i = 0; i < w; ++i) c[i] = x[a + i];
    hf::test::fft(c);
    // conj(A)·X transformed back (an inverse FFT as the conjugate of a forward one).
    for (std::size_t i = 0; i < n; ++i) c[i] = std::conj(std::conj(c[i]) * fx[i]);
    hf::test::fft(c);
    const double ea = energy[a + w] - energy[a];
    double best = 0;
    for (std::size_t s = a + lag0; s + w <= x.size(); ++s) {
      const double eb = energy[s + w] - energy[s];
      if (eb > 0 && ea > 0) best = std::max(best, c[s].real() / double(n) / std::sqrt(ea * eb));
    }
    out.push_back(best);
  }
  return out;
}

class SoundtrackTest : public ::testing::TestWithParam<Soundtrack::Mood> {};

TEST_P(SoundtrackTest, PlaysForOverAMinuteWithoutRepeatingItselfOrClipping) {
  Soundtrack s(1, GetParam());
  const auto x = listen(s, 75);
  float peak = 0;
  for (float v : x) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::abs(v));
  }
  EXPECT_LT(peak, 0.95f);
  // Never silent for long: every 5 s has music in it.
  for (double t = 0; t + 5 <= 75; t += 5) {
    const std::vector<float> part(x.begin() + std::ptrdiff_t(t * kRate), x.begin() + std::ptrdiff_t((t + 5) * kRate));
    EXPECT_GT(hf::test::rms(part), 0.02) << "at " << t << " s";
  }
  // No 8 s stretch comes back as a copy of itself later in the minute and more.
  const std::vector<double> froms{0, 20, 40};
  const auto repeats = closestRepeats(x, froms, 8, 8);
  for (std::size_t i = 0; i < froms.size(); ++i) EXPECT_LT(repeats[i], 0.7) << "from " << froms[i] << " s";
}

INSTANTIATE_TEST_SUITE_P(Audio, SoundtrackTest, ::testing::Values(Soundtrack::Mood::Menu, Soundtrack::Mood::Level),
                         [](const auto& i) { return i.param == Soundtrack::Mood::Menu ? "Menu" : "Level"; });

TEST(SoundtrackRepeat, ALoopedClipIsFoundOut) {
  // The measure itself: the old eight-second music loop, played round, is an exact repeat.
  const auto& clip = GameClips::musicLoop()->samples;
  std::vector<float> x;
  for (int k = 0; k < 4; ++k)
    for (std::size_t i = 0; i < clip.size(); i += 8) x.push_back(clip[i]);  // 48 kHz to 6 kHz
  EXPECT_GT(closestRepeats(x, {0}, 4, 4)[0], 0.99);
}

TEST(SoundtrackMood, FollowsTheSceneAndCrossfades) {
  EXPECT_EQ(SceneMusic::moodFor("MainMenu"), Soundtrack::Mood::Menu);
  EXPECT_EQ(SceneMusic::moodFor("Loading"), Soundtrack::Mood::Menu);
  EXPECT_EQ(SceneMusic::moodFor("GamePlay"), Soundtrack::Mood::Level);
  EXPECT_EQ(SceneMusic::moodFor("TestTrack"), Soundtrack::Mood::Level);
  // The level's piece has drums (noise above 5 kHz is the hats); a crossfade brings them in
  // over about two seconds, not at once.
  Soundtrack s(3, Soundtrack::Mood::Menu);
  listen(s, 10);
  s.setMood(Soundtrack::Mood::Level);
  EXPECT_EQ(s.mood(), Soundtrack::Mood::Level);
  const auto during = listen(s, 1), after = listen(s, 6);
  const auto menu = [] {
    Soundtrack m(3, Soundtrack::Mood::Menu);
    listen(m, 10);
    return listen(m, 7);
  }();
  // Halfway through the fade it is still partly the menu's piece; after it, not at all.
  const std::vector<float> menuDuring(menu.begin(), menu.begin() + kRate);
  const std::vector<float> menuAfter(menu.begin() + kRate, menu.end());
  auto corr = [](const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      ab += double(a[i]) * b[i];
      aa += double(a[i]) * a[i];
      bb += double(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
  };
  EXPECT_GT(corr(during, menuDuring), 0.3) << corr(during, menuDuring);
  EXPECT_LT(std::abs(corr(std::vector<float>(after.begin() + kRate, after.end()),
                          std::vector<float>(menuAfter.begin() + kRate, menuAfter.end()))), 0.1);
}

}  // namespace
