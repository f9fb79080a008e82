// Frame-time statistics of a run: percentiles, the first second left out, the file of every frame.
#include "engine/core/FrameStats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

TEST(FrameStatsTest, PercentilesAreNearestRank) {
  struct Case {
    std::vector<double> values;
    double q, expected;
  };
  const std::vector<Case> cases = {
      {{}, 0.5, 0},
      {{7}, 0.99, 7},
      {{5, 1, 4, 2, 3}, 0.5, 3},
      {{5, 1, 4, 2, 3}, 0.0, 1},
      {{5, 1, 4, 2, 3}, 1.0, 5},
      {{1, 2, 3, 4}, 0.5, 2},      // the lower middle: half the values do not exceed it
      {{1, 2, 3, 4}, 0.75, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(hf::percentile(c.values, c.q), c.expected) << c.q;
  // 1..100 ms: the 95th is 95, the 99th 99.
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  EXPECT_EQ(hf::percentile(hundred, 0.95), 95);
  EXPECT_EQ(hf::percentile(hundred, 0.99), 99);
}

TEST(FrameStatsTest, TheFirstSecondIsLeftOutAndSlowFramesShowInTheTail) {
  hf::FrameStats stats;
  double t = 0;
  // A slow start (shader compilation, uploads) that must not count...
  for (double s : {0.5, 0.305}) stats.add(s, t += s);
  // ...then 200 frames of 10 ms with two of 40 ms among them.
  for (int i = 0; i < 200; ++i) {
    const double s = (i == 50 || i == 150) ? 0.040 : 0.010;
    stats.add(s, t += s);
  }
  const hf::FrameSummary s = stats.summary();
  // Frames ending after one second count: the warm-up took 0.805 s plus 19 frames of 10 ms.
  EXPECT_EQ(s.frames, 181u);
  EXPECT_NEAR(s.medianMs, 10, 1e-9);
  EXPECT_NEAR(s.p95Ms, 10, 1e-9);
  EXPECT_NEAR(s.p99Ms, 40, 1e-9);
  EXPECT_NEAR(s.fps, 181 / (181 * 0.010 + 2 * 0.030), 1e-6);
  EXPECT_NE(hf::FrameStats::describe(s).find("frames 181, median 10.00 ms, 95th 10.00 ms, 99th 40.00 ms"),
            std::string::npos)
      << hf::FrameStats::describe(s);
  EXPECT_EQ(stats.recorded(), 202u);
  // Bad clock readings are not frames.
  stats.add(-1, t);
  stats.add(std::numeric_limits<double>::infinity(), t);
  EXPECT_EQ(stats.recorded(), 202u);
}

TEST(FrameStatsTest, ARunShorterThanTheWarmUpReportsNoFrames) {
  hf::FrameStats stats;
  for (int i = 0; i < 30; ++i) stats.add(0.016, 0.016 * (i + 1));
  EXPECT_EQ(stats.summary().frames, 0u);
  EXPECT_NE(hf::FrameStats::describe(stats.summary()).find("frames 0"), std::string::npos);
}

TEST(FrameStatsTest, TheFileHoldsEveryFrameAndMarksTheWarmUp) {
  const auto dir = std::filesystem::temp_directory_path() / ("hf-frame-stats-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  hf::FrameStats stats(0.05);
  for (int i = 0; i < 10; ++i) stats.add(0.01 * (i + 1), 0.02 * (i + 1));
  ASSERT_TRUE(stats.writeFile((dir / "frames.txt").string()));
  std::ifstream in(dir / "frames.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') lines.push_back(l);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "10.000 w");
  EXPECT_EQ(lines[1], "20.000 w");
  EXPECT_EQ(lines[2], "30.000");  // ends 0.06 s in: after the warm-up
  EXPECT_EQ(lines[9], "100.000");
  EXPECT_FALSE(stats.writeFile((dir / "no-such-folder" / "frames.txt").string()));
  std::filesystem::remove_all(dir);
}
