#pragma once
// The flag a level's next-level button leaves for the menu: the menu then shows an advert and opens
// the garage, and clears it.
namespace frontend {

struct NextLevelReturn {
  static bool IsNextLevelButtonClick;
};

inline bool& nextLevelButtonClicked() { return NextLevelReturn::IsNextLevelButtonClick; }

}  // namespace frontend
