#include "audio/GameClips.h"
#include "support/SoundAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct ClipCase {
  const char* name;
  hf::AudioClipPtr (*make)();
  bool loops;
  double minSeconds, maxSeconds;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class GameClipsTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(GameClipsTest, IsAudibleWithinFullScaleAndLoopsWithoutAClick) {
  const ClipCase& c = GetParam();
  hf::AudioClipPtr clip = c.make();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip, c.make());  // rendered once, then shared
  EXPECT_EQ(clip->sampleRate, 48000);
  EXPECT_GE(clip->length(), c.minSeconds);
  EXPECT_LE(clip->length(), c.maxSeconds);
  float peak = 0, steepest = 0;
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    ASSERT_TRUE(std::isfinite(clip->samples[i]));
    peak = std::max(peak, std::abs(clip->samples[i]));
    if (i) steepest = std::max(steepest, std::abs(clip->samples[i] - clip->samples[i - 1]));
  }
  EXPECT_GT(peak, 0.2f);
  EXPECT_LE(peak, 1.0f);
  if (c.loops) {
    // The jump from the last sample back to the first is no steeper than the sound itself.
    const float seam = std::abs(clip->samples.front() - clip->samples.back());
    EXPECT_LE(seam, steepest + 1e-4f);
  } else {
    // One-shots die away instead of stopping on a loud sample.
    EXPECT_LT(std::abs(clip->samples.back()), 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Audio, GameClipsTest,
    ::testing::Values(ClipCase{"ButtonClick", &GameClips::buttonClick, false, 0.02, 0.2},
                      ClipCase{"ReverseBeep", &GameClips::reverseBeep, true, 0.9, 1.1},
                      ClipCase{"HitchClank", &GameClips::hitchClank, false, 0.3, 1.0},
                      ClipCase{"Success", &GameClips::success, false, 0.5, 1.5},
                      ClipCase{"Failure", &GameClips::failure, false, 0.5, 1.5},
                      ClipCase{"EngineLoop", &GameClips::engineLoop, true, 0.9, 1.1},
                      ClipCase{"MusicLoop", &GameClips::musicLoop, true, 7.9, 8.1},
                      ClipCase{"Horn", &GameClips::horn, true, 0.45, 0.55},
                      ClipCase{"Rain", &GameClips::rain, true, 1.9, 2.1},
                      ClipCase{"Gate", &GameClips::gate, false, 1.0, 2.5}),
    [](const auto& i) { return std::string(i.param.name); });

// The sounds a player hears while driving must not be mistaken for one another: each pair is apart
// in brightness (spectral centroid) by a third or more, or both have a pitch and those are apart by
// a third or more (about five semitones).
TEST(GameClipsApart, EachDrivingSoundIsTellableFromTheOthers) {
  struct Heard {
    const char* name;
    double centroid, pitch;
  };
  std::vector<Heard> heard;
  for (auto [name, make] : std::initializer_list<std::pair<const char*, hf::AudioClipPtr (*)()>>{
           {"ButtonClick", &GameClips::buttonClick},
           {"ReverseBeep", &GameClips::reverseBeep},
           {"HitchClank", &GameClips::hitchClank},
           {"Horn", &GameClips::horn},
           {"Rain", &GameClips::rain},
           {"Gate", &GameClips::gate},
           {"EngineLoop", &GameClips::engineLoop}}) {
    const auto& x = make()->samples;
    heard.push_back({name, hf::test::spectralCentroid(x, 48000), hf::test::pitch(x, 48000)});
  }
  auto apart = [](double a, double b) { return std::max(a, b) >= 1.33 * std::min(a, b); };
  for (std::size_t i = 0; i < heard.size(); ++i) {
    for (std::size_t j = i + 1; j < heard.size(); ++j) {
      const Heard &a = heard[i], &b = heard[j];
      const bool byPitch = a.pitch > 0 && b.pitch > 0 && apart(a.pitch, b.pitch);
      EXPECT_TRUE(apart(a.centroid, b.centroid) || byPitch)
          << a.name << " (" << a.centroid << " Hz centroid, pitch " << a.pitch << ") and " << b.name << " ("
          << b.centroid << " Hz, pitch " << b.pitch << ")";
    }
  }
  // The beep is a clear 1 kHz tone; rain and the click have no pitch at all.
  EXPECT_NEAR(heard[1].pitch, 1000, 20);
  EXPECT_EQ(heard[4].pitch, 0);
  EXPECT_EQ(heard[0].pitch, 0);
}

}  // namespace
