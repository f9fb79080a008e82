#include "levelcheck/LevelChecks.h"
#include "levelcheck/LevelMap.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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
      {"too-steep-to-tow", "route.tow"},
      {"bump-too-steep", "bumps[0]"},
      {"bump-too-high", "bumps[0].height"},
      {"bay-entered-sideways", "parkingBay.heading"},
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

// A mode of fifteen levels that grows harder as it goes, towing every load once at least.
std::vector<levelcheck::LevelFigures> soundMode() {
  const levels::LoadKind loads[] = {levels::LoadKind::Flatbed, levels::LoadKind::Hay, levels::LoadKind::Tipper,
                                    levels::LoadKind::Tanker, levels::LoadKind::Logs, levels::LoadKind::Car,
                                    levels::LoadKind::Bus};
  std::vector<levelcheck::LevelFigures> mode;
  for (int i = 0; i < 15; ++i) {
    levelcheck::LevelFigures f;
    f.reward = 250 + 15 * i;
    f.towMetres = 150 + 40.0f * i;
    f.gates = 1 + i / 3;
    f.hazards = 2 + i;
    f.mass = 900 + 150.0f * i;
    f.zoneWidth = 3.4f - 0.07f * i;
    f.bayWidth = 6 - 0.12f * i;
    f.share = 0.4f + 0.02f * i;
    f.load = loads[i % 7];
    // a yard leg, then a turn 12 degrees sharper each level into a longer leg
    const float turn = 12.0f * static_cast<float>(i) * 3.14159265f / 180, leg = 30.0f + 4.0f * static_cast<float>(i);
    f.tow = {{0, 0}, {0, 40}, {leg * std::sin(turn), 40 + leg * std::cos(turn)}};
    mode.push_back(f);
  }
  return mode;
}

std::string fields(const std::vector<Problem>& problems) {
  std::string s;
  for (const auto& p : problems) s += p.field + " ";
  return s;
}

TEST(LevelCheckTest, AModeMustGrowHarderFromItsFirstLevelToItsLast) {
  EXPECT_TRUE(levelcheck::checkCurve(soundMode()).empty()) << listed(levelcheck::checkCurve(soundMode()));
  const struct {
    const char* field;
    void (*spoil)(std::vector<levelcheck::LevelFigures>&);
  } cases[] = {
      {"curve.reward", [](auto& m) { m[7].reward = 200; }},
      {"curve.hitchZone.width", [](auto& m) { m[2].zoneWidth = 3.5f; }},
      {"curve.route.tow", [](auto& m) { for (int i = 10; i < 15; ++i) m[i].towMetres = 300; }},
      {"curve.gates", [](auto& m) { for (auto& f : m) f.gates = 2; }},
      {"curve.hazards", [](auto& m) { for (int i = 0; i < 5; ++i) m[i].hazards = 20; }},
      // one heavy bus early outweighs the later loads
      {"curve.load.mass", [](auto& m) { m[8].mass = 14000; }},
      {"curve.parkingBay.width", [](auto& m) { for (int i = 10; i < 15; ++i) m[i].bayWidth = 6; }},
      // the first levels leave less time to spare than the later ones
      {"curve.route", [](auto& m) { m[0].share = m[1].share = 0.72f; }},
      // level 9 is level 2 again, moved and turned about
      {"curve.layout", [](auto& m) {
         m[8].tow.clear();
         for (const auto& p : m[1].tow) m[8].tow.push_back({100 - p[1], 50 + p[0]});
       }},
      {"curve.load.kind", [](auto& m) { for (auto& f : m) if (f.load == levels::LoadKind::Bus) f.load = levels::LoadKind::Car; }},
  };
  for (const auto& c : cases) {
    auto mode = soundMode();
    c.spoil(mode);
    const auto problems = levelcheck::checkCurve(mode);
    EXPECT_NE(fields(problems).find(std::string(c.field) + " "), std::string::npos)
        << c.field << " should be named; found:\n" << listed(problems);
  }
}

// The second tractor costs 3000 coins, the third 7000.
TEST(LevelCheckTest, MostOfAModeBuysTheSecondTractorAndAboutTwoModesTheThird) {
  const std::vector<std::vector<levelcheck::LevelFigures>> sound(4, soundMode());
  EXPECT_TRUE(levelcheck::checkRewards(sound).empty()) << listed(levelcheck::checkRewards(sound));

  auto stingy = sound;  // the city pays a tenth less: two thirds of it fall short of 3000
  for (auto& f : stingy[2]) f.reward = f.reward * 9 / 10;
  EXPECT_EQ(fields(levelcheck::checkRewards(stingy)), "rewards[city] ");

  auto poor = sound;  // two modes no longer buy both
  for (auto& mode : poor)
    for (std::size_t i = 10; i < mode.size(); ++i) mode[i].reward = 150;
  EXPECT_NE(fields(levelcheck::checkRewards(poor)).find("rewards[hill+offroad] "), std::string::npos);

  auto rich = sound;  // one mode buys both
  for (auto& f : rich[0]) f.reward = 700;
  EXPECT_EQ(fields(levelcheck::checkRewards(rich)), "rewards[hill] ");
}

// The map is a PNG any viewer opens: every chunk's checksum holds and its rows unpack to the picture's
// size, with the ground, the route and the legend drawn in it.
TEST(LevelCheckTest, TheMapIsAWellFormedPngOfTheLevel) {
  levels::LevelLayout level;
  ASSERT_TRUE(levelcheck::checkFile(fixture("good"), levels::Mode::Hill, 1, &level).empty());
  const auto path = std::filesystem::temp_directory_path() / ("hf-map-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(levelcheck::writeMap(level, levels::Mode::Hill, 1, path.string(), &error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_GT(png.size(), 8u);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(png[at + k]);
    return v;
  };
  std::uint32_t width = 0, height = 0;
  std::string idat, last;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t n = be32(at);
    ASSERT_LE(at + 12 + n, png.size());
    const std::string type = png.substr(at + 4, 4);
    const auto* bytes = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    EXPECT_EQ(crc32(0, bytes, 4 + n), be32(at + 8 + n)) << "checksum of " << type;
    if (type == "IHDR") width = be32(at + 8), height = be32(at + 12);
    if (type == "IDAT") idat += png.substr(at + 8, n);
    last = type;
    at += 12 + n;
  }
  EXPECT_EQ(last, "IEND");
  ASSERT_GT(width, 0u);
  std::vector<unsigned char> rows((width * 3 + 1) * height + 1);
  uLongf size = static_cast<uLongf>(rows.size());
  ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())), Z_OK);
  EXPECT_EQ(size, (width * 3 + 1) * height);
  // Not one flat colour: the rows below the first differ from the ones above them somewhere.
  std::size_t changed = 0;
  for (std::uint32_t y = 1; y < height; ++y)
    for (std::uint32_t i = 1; i <= width * 3; ++i) changed += rows[y * (width * 3 + 1) + i] != 0;
  EXPECT_GT(changed, width * 3u);
}

}  // namespace
