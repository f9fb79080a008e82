#pragma once
// The fixed catalog compiled into the game: three tractors and four modes of fifteen levels.
// Every call builds fresh records with the factory defaults; the caller owns them.
#include "state/LevelItem.h"
#include "state/VehicleItem.h"

#include <memory>
#include <vector>

using LevelList = std::vector<std::unique_ptr<LevelItem>>;
using VehicleList = std::vector<std::unique_ptr<VehicleItem>>;

class DataProvider {
 public:
  DataProvider() = delete;
  static VehicleList GetVehiclesDataList();
  static LevelList GetHillLevelsDataList();
  static LevelList GetOffroadLevelsDataList();
  static LevelList GetCityLevelsDataList();
  static LevelList GetBumpyLevelsDataList();
};
