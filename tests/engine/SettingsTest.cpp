#include "engine/core/Settings.h"

#include <gtest/gtest.h>

using namespace hf;

namespace {
const Setting<std::string> kHost{"test.host", "https://example.invalid", "a host"};
const Setting<float> kDelay{"test.delay", 0.5f, "a delay"};
const Setting<int> kCount{"test.count", 3, "a count"};
}  // namespace

TEST(SettingsTest, FileValuesOverridesAndDefaults) {
  Settings::clear();
  EXPECT_EQ(kHost.get(), "https://example.invalid");
  ASSERT_TRUE(Settings::loadText(R"({"test.host": "https://a.test", "test.delay": 1.25, "test.count": "x"})"));
  EXPECT_EQ(kHost.get(), "https://a.test");
  EXPECT_FLOAT_EQ(kDelay.get(), 1.25f);
  EXPECT_EQ(kCount.get(), 3) << "a value of the wrong type reads as the default";
  EXPECT_TRUE(Settings::applyOverride("test.count=7"));
  EXPECT_EQ(kCount.get(), 7);
  EXPECT_FALSE(Settings::applyOverride("novalue"));
  EXPECT_FALSE(Settings::loadText("[1,2]"));
  Settings::clear();
}
