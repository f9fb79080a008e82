/*
 * Builds the level and tractor records from fixed tables. A mode's getter passes its name prefix
 * and countdown table to buildMode, which makes one heap record per entry. Saved progress plays no
 * part here: the game state lays stored unlocks over the lists afterwards.
 */
#include "state/DataProvider.h"

#include <array>
#include <string>

namespace {

// Sizes the tables and bounds the loop in buildMode. A table with too few values still compiles,
// its missing levels getting 0 seconds.
constexpr int kLevelsPerMode = 15;

// Countdown seconds of levels 1..15 of each mode.
constexpr std::array<int, kLevelsPerMode> kHillSeconds{250, 300, 350, 300, 350, 300, 450, 350,
                                                        400, 450, 350, 350, 450, 470, 500};
constexpr std::array<int, kLevelsPerMode> kOffroadSeconds{250, 350, 300, 300, 300, 330, 300, 350,
                                                           250, 270, 270, 350, 350, 350, 400};
constexpr std::array<int, kLevelsPerMode> kCitySeconds{150, 150, 200, 170, 160, 200, 200, 170,
                                                        200, 200, 200, 170, 180, 190, 300};
constexpr std::array<int, kLevelsPerMode> kBumpySeconds{300, 350, 300, 370, 260, 280, 300, 270,
                                                         350, 300, 300, 290, 300, 300, 300};

// Level 1 of a mode starts open, the rest locked.
LevelList buildMode(const char* prefix, const std::array<int, kLevelsPerMode>& seconds) {
  LevelList list;
  list.reserve(kLevelsPerMode);
  // For the hill mode i = 0 gives Id 1, "Level1", open, 250 s; i = 14 gives Id 15, "Level15",
  // locked, 500 s.
  for (int i = 0; i < kLevelsPerMode; ++i)
    list.push_back(std::make_unique<LevelItem>(i + 1, prefix + std::to_string(i + 1), i != 0, 0, seconds[i]));
  return list;
}

}  // namespace

VehicleList DataProvider::GetVehiclesDataList() {
  VehicleList list;
  // Order matters: the saved selection is an index into this list, so Id stays index + 1.
  list.push_back(std::make_unique<VehicleItem>(1, "Tractor1", false, 0, 0.4f, 0.3f, 0.3f, 0.3f));
  list.push_back(std::make_unique<VehicleItem>(2, "Tractor2", true, 3000, 0.5f, 0.4f, 0.45f, 0.5f));
  list.push_back(std::make_unique<VehicleItem>(3, "Tractor3", true, 7000, 0.6f, 0.5f, 0.65f, 0.7f));
  return list;
}

// The prefix ends up in saved lock keys, such as "Level2IsLocked", so changing one loses stored
// unlocks, and the four must differ.
LevelList DataProvider::GetHillLevelsDataList() { return buildMode("Level", kHillSeconds); }
LevelList DataProvider::GetOffroadLevelsDataList() { return buildMode("OffLevel", kOffroadSeconds); }
LevelList DataProvider::GetCityLevelsDataList() { return buildMode("CityLevel", kCitySeconds); }
LevelList DataProvider::GetBumpyLevelsDataList() { return buildMode("BumpyLevel", kBumpySeconds); }
