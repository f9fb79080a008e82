#pragma once
// Named constants of the game state: preference keys and a few numbers.
class GameUtils {
 public:
  GameUtils() = delete;

  static constexpr const char* GAMESTATUS = "GameStatus";
  static constexpr const char* PLAYER_CONTROL = "PlayerControl";
  // The coin balance's key, spelt as every saved game has it.
  static constexpr const char* TAG_CURRENCY = "Curreny";
  static constexpr const char* SELECTED_TRUCK = "SelectedTruck";
  static constexpr const char* SELECTED_TRAILER = "SelectedTrailer";
  static constexpr const char* SOUND_VOLUME = "SoundVolume";
  static constexpr const char* BIKE_SOUND = "BikeSound";
  static constexpr const char* QUALITY_LEVEL = "QualityLevel";
  static constexpr const char* TAG_IS_LOCKED = "IsLocked";
  static constexpr const char* TAG_EARNED_STARS = "EarnedStars";
  static constexpr const char* GAME_START_COUNT = "GameStartCount";
  static constexpr int VIDEO_AD_REWARD = 100;  // coins for one watched rewarded video
  static constexpr int START_CURRENCY = 100;   // coins granted when the balance is 0 at start
  static constexpr int MAX_STARS_TO_EARN = 3;
};
