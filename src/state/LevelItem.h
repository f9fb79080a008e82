#pragma once
#include <cstdint>
#include <string>

// One level of one mode. Records are shared by reference: the game state's list owns them and every
// "selected" reference points into that list.
class LevelItem {
 public:
  std::int32_t Id = 0;  // 1-based position in its mode; Id - 1 indexes the mode's lists
  std::string Name;     // unique; stem of the saved lock key Name + "IsLocked"
  bool IsLocked = false;
  std::int32_t EarnedStars = 0;
  std::int32_t TimeSeconds = 0;  // start value of the level's countdown, seconds

  LevelItem() = default;
  LevelItem(std::int32_t id, std::string name, bool isLocked, std::int32_t earnedStars, std::int32_t timeSeconds)
      : Id(id), Name(std::move(name)), IsLocked(isLocked), EarnedStars(earnedStars), TimeSeconds(timeSeconds) {}
};
