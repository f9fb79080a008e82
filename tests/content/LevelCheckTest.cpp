#include "levelcheck/LevelChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using levelcheck::Problem;

std::string fixture(const std::string& name) { return std::string(HF_FIXTURES_DIR) + "/" + name + ".json"; }

std::string listed(const std::vector<Problem>& problems) {
  std::string s;
  for (const auto& p : problems) s += p.field + ": " + p.what + "\n";
  return s;
}

TEST(LevelCheckTest, ASoundLevelHasNoProblems) {
  const auto problems = levelcheck::checkFile(fixture("good"), levels::Mode::Hill, 1);
  EXPECT_TRUE(problems.empty()) << listed(problems);
}

// Each fixture breaks one rule of a sound level; the checker names the field that breaks it.
TEST(LevelCheckTest, EachBrokenRuleIsNamedByItsField) {
  const struct {
    const char* fixture;
    const char* field;
  } cases[] = {
      {"unknown-field", "trailerColour"},
      {"wrong-type", "load.mass"},
      {"outside-world", "parkingBay"},
      {"load-in-water", "load"},
      {"bay-too-narrow", "parkingBay.width"},
      {"zone-too-narrow", "hitchZone.width"},
      {"approach-off-line", "route.approach"},
      {"hurdle-on-route", "route.tow"},
      {"building-behind-zone", "hitchZone"},
      {"gate-before-hitch", "gates[1]"},
      {"gate-off-route", "gates[0]"},
      {"gates-out-of-order", "gates[1]"},
      {"tow-misses-bay", "route.tow"},
      {"too-long-for-countdown", "route"},
      {"traffic-through-building", "traffic[0].points"},
  };
  for (const auto& c : cases) {
    const auto problems = levelcheck::checkFile(fixture(c.fixture), levels::Mode::Hill, 1);
    bool named = false;
    for (const auto& p : problems) named = named || p.field == c.field;
    EXPECT_TRUE(named) << c.fixture << " should name " << c.field << "; found:\n" << listed(problems);
  }
}

TEST(LevelCheckTest, AMissingFileIsAProblemNotACrash) {
  const auto problems = levelcheck::checkFile(fixture("no-such-level"), levels::Mode::City, 3);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].field, "file");
}

// The estimate counts from the engine start: the approach, the reverse, the hitch and the tow.
TEST(LevelCheckTest, TheDriveEstimateGrowsWithTheRouteAndUsesTheLevelsCountdown) {
  levels::LevelLayout shortLevel, longLevel;
  ASSERT_TRUE(levelcheck::checkFile(fixture("good"), levels::Mode::Hill, 1, &shortLevel).empty());
  levelcheck::checkFile(fixture("too-long-for-countdown"), levels::Mode::Hill, 1, &longLevel);
  const auto a = levelcheck::estimateDrive(shortLevel, levels::Mode::Hill, 1);
  const auto b = levelcheck::estimateDrive(longLevel, levels::Mode::Hill, 1);
  EXPECT_EQ(a.countdown, 250);
  EXPECT_GT(a.towMetres, 130);
  EXPECT_GT(b.seconds, a.seconds + 500);
  EXPECT_EQ(levelcheck::estimateDrive(shortLevel, levels::Mode::City, 15).countdown, 300);
}

}  // namespace
