/*
 * Checks typed settings that take their value from a JSON text, from KEY=VALUE overrides, or from
 * a default given where they are declared. The constants below are the known keys; they stay const
 * while get() follows what has been loaded. Bad input is left out with one line in the caller's
 * problems list, and the tests compare those lines word for word.
 */
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

using namespace hf;

namespace {
const Setting<std::string> kHost{"test.host", "https://example.invalid", "a host"};
// The braces at the end give the limits: one number is a lower bound, two are a range with both
// ends allowed.
const Setting<float> kDelay{"test.delay", 0.5f, "a delay", {0}};
const Setting<int> kCount{"test.count", 3, "a count"};
const Setting<double> kRatio{"test.ratio", 1.0, "a share", {0, 1}};
const Setting<bool> kFlag{"test.flag", false, "a switch"};

struct SettingsTest : ::testing::Test {
  // Loaded values are shared by the whole process, so they are cleared before and after a test to
  // keep one from seeing another's.
  void SetUp() override { Settings::clear(); }
  void TearDown() override { Settings::clear(); }
};
}  // namespace

TEST_F(SettingsTest, FileValuesOverridesAndDefaults) {
  EXPECT_EQ(kHost.get(), "https://example.invalid");
  std::vector<std::string> problems;
  ASSERT_TRUE(Settings::loadText(R"({"test.host": "https://a.test", "test.delay": 1.25, "test.ratio": "0.5"})", &problems));
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
  EXPECT_EQ(kHost.get(), "https://a.test");
  // Values such as 1.25 and 0.5 are exact in binary, so they come back without rounding.
  EXPECT_FLOAT_EQ(kDelay.get(), 1.25f);
  EXPECT_DOUBLE_EQ(kRatio.get(), 0.5) << "a number written as a text is still that number";
  // An override arrives as plain text and is read by the type of its setting: 7 as a whole number,
  // "on" as true.
  EXPECT_TRUE(Settings::applyOverride("test.count=7", &problems));
  EXPECT_TRUE(Settings::applyOverride("test.flag=on", &problems));
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
  EXPECT_EQ(kCount.get(), 7);
  EXPECT_TRUE(kFlag.get());
}

TEST_F(SettingsTest, UnknownKeysAndWrongValuesAreOneLineEachAndLeftOut) {
  // Sets count and ratio away from their defaults, so the lines below can show that a refused
  // value keeps the current one: 5 and 0.25, but 0.5 for the delay, which was not loaded.
  ASSERT_TRUE(Settings::loadText(R"({"test.count": 5, "test.ratio": 0.25})"));
  const struct {
    std::string assignment;
    std::string line;
  } overrides[] = {
      {"test.cuont=4", "Unknown setting 'test.cuont' (did you mean 'test.count'?)"},
      {"test.hots=https://b.test", "Unknown setting 'test.hots' (did you mean 'test.host'?)"},
      {"graphics=high", "Unknown setting 'graphics'"},
      {"test.count=seven", "Setting 'test.count' = 'seven' is not a whole number; keeping 5"},
      {"test.count=2.5", "Setting 'test.count' = '2.5' is not a whole number; keeping 5"},
      {"test.ratio=1.5", "Setting 'test.ratio' = '1.5' is not a number from 0 to 1; keeping 0.25"},
      {"test.ratio=nan", "Setting 'test.ratio' = 'nan' is not a number from 0 to 1; keeping 0.25"},
      {"test.delay=-1", "Setting 'test.delay' = '-1' is not a number of 0 or more; keeping 0.5"},
      {"test.delay=inf", "Setting 'test.delay' = 'inf' is not a number of 0 or more; keeping 0.5"},
      {"test.flag=maybe", "Setting 'test.flag' = 'maybe' is not true or false; keeping false"},
      {"novalue", "Ignoring the setting 'novalue': expected KEY=VALUE"},
  };
  // A fresh list on each turn shows that one bad assignment gives exactly one line. Among the
  // cases, nan fails every comparison with a limit, and inf is above 0 yet still refused.
  for (const auto& c : overrides) {
    std::vector<std::string> problems;
    EXPECT_FALSE(Settings::applyOverride(c.assignment, &problems)) << c.assignment;
    EXPECT_EQ(problems, std::vector<std::string>{c.line});
  }
  // The misspelt key was reported and not stored under its wrong name either.
  EXPECT_FALSE(Settings::raw("test.cuont").has_value());
  EXPECT_EQ(kCount.get(), 5);
  EXPECT_DOUBLE_EQ(kRatio.get(), 0.25);
  EXPECT_FLOAT_EQ(kDelay.get(), 0.5f);
  EXPECT_FALSE(kFlag.get());

  // The same from the file: every good entry is taken, each bad one named.
  Settings::clear();
  std::vector<std::string> problems;
  // Loading still succeeds with five bad entries of six; the delay is the good one and is taken.
  ASSERT_TRUE(Settings::loadText(R"({"test.host": ["https://a.test"], "test.count": "x", "test.ratio": 2,
                                     "test.flag": null, "test.delay": 0.75, "test.cuont": 1})",
                                 &problems));
  // The lines come in the order of the keys, not of the text: host stands first in the JSON but
  // fourth here. Values are shown as JSON, so "x" keeps its quotes, and the kept values are the
  // defaults again after the clear.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "Setting 'test.count' = \"x\" is not a whole number; keeping 3",
                          "Unknown setting 'test.cuont' (did you mean 'test.count'?)",
                          "Setting 'test.flag' = null is not true or false; keeping false",
                          "Setting 'test.host' = [\"https://a.test\"] is not a text; keeping https://example.invalid",
                          "Setting 'test.ratio' = 2 is not a number from 0 to 1; keeping 1",
                      }));
  EXPECT_EQ(kHost.get(), "https://example.invalid");
  EXPECT_EQ(kCount.get(), 3);
  EXPECT_DOUBLE_EQ(kRatio.get(), 1.0);
  EXPECT_FLOAT_EQ(kDelay.get(), 0.75f);

  problems.clear();
  // Valid JSON but not an object, so there are no keys to go through: the load as a whole fails
  // with a single line.
  EXPECT_FALSE(Settings::loadText("[1,2]", &problems));
  EXPECT_EQ(problems, std::vector<std::string>{"Settings: not a JSON object; every setting keeps its default"});
}
