#include "audio/GameClips.h"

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
                      ClipCase{"Rain", &GameClips::rain, true, 1.9, 2.1}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
