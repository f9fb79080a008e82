/*
 * Pins the built-in tables of tractors and levels: ids, names, prices, times and the locks they
 * start with, before saved progress is applied. Lock state is saved under keys made from the
 * names, so the names have to differ across all the lists.
 */
#include "state/DataProvider.h"
#include "state/GameUtils.h"

#include <gtest/gtest.h>

#include <set>

TEST(DataProviderTest, TractorsAndTheirPrices) {
  auto trucks = DataProvider::GetVehiclesDataList();
  ASSERT_EQ(trucks.size(), 3u);
  const int prices[] = {0, 3000, 7000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(trucks[i]->Id, i + 1);
    EXPECT_EQ(trucks[i]->Name, "Tractor" + std::to_string(i + 1));
    EXPECT_EQ(trucks[i]->Price, prices[i]);
    EXPECT_EQ(trucks[i]->IsLocked, i != 0);
  }
  EXPECT_FLOAT_EQ(trucks[2]->Torque, 0.65f);
  EXPECT_FLOAT_EQ(trucks[1]->Brakes, 0.5f);
}

TEST(DataProviderTest, EveryModeHasFifteenLevelsWithOnlyTheFirstOpen) {
  struct Mode {
    LevelList list;
    std::string prefix;
    int firstSeconds, lastSeconds;
  };
  // The checks after the loop index by this order: 0 is Hill and 3 is Bumpy.
  Mode modes[] = {{DataProvider::GetHillLevelsDataList(), "Level", 250, 500},
                  {DataProvider::GetOffroadLevelsDataList(), "OffLevel", 250, 400},
                  {DataProvider::GetCityLevelsDataList(), "CityLevel", 150, 300},
                  {DataProvider::GetBumpyLevelsDataList(), "BumpyLevel", 300, 300}};
  // Starts with the three tractors; four modes of 15 levels add 60 names, which makes 63 if none
  // clash.
  std::set<std::string> names{"Tractor1", "Tractor2", "Tractor3"};
  for (auto& m : modes) {
    ASSERT_EQ(m.list.size(), 15u) << m.prefix;
    for (std::size_t i = 0; i < m.list.size(); ++i) {
      EXPECT_EQ(m.list[i]->Id, static_cast<int>(i) + 1);
      EXPECT_EQ(m.list[i]->Name, m.prefix + std::to_string(i + 1));
      EXPECT_EQ(m.list[i]->IsLocked, i != 0);
      EXPECT_EQ(m.list[i]->EarnedStars, 0);
      names.insert(m.list[i]->Name);
    }
    EXPECT_EQ(m.list.front()->TimeSeconds, m.firstSeconds);
    EXPECT_EQ(m.list.back()->TimeSeconds, m.lastSeconds);
  }
  EXPECT_EQ(names.size(), 63u) << "all lock keys are distinct";
  // The first and last times do not settle those between: Bumpy starts and ends at 300, yet its
  // fourth level has 370.
  EXPECT_EQ(modes[0].list[6]->TimeSeconds, 450);
  EXPECT_EQ(modes[3].list[3]->TimeSeconds, 370);
}

TEST(DataProviderTest, EachCallBuildsFreshRecords) {
  auto a = DataProvider::GetCityLevelsDataList();
  auto b = DataProvider::GetCityLevelsDataList();
  // Unlocking writes into the record itself, so a record shared between calls would show up as
  // open in the other list.
  a[3]->IsLocked = false;
  EXPECT_TRUE(b[3]->IsLocked);
  EXPECT_NE(a[3].get(), b[3].get());
}
