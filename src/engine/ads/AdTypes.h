#pragma once
// Plain values of the ads layer: requests, sizes, positions, rewards, errors.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace hf::ads {

struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const Date&) const = default;
};

// What a load asks of the network: audience hints and key-value extras.
struct AdRequest {
  std::optional<Date> birthday;
  std::optional<bool> tagForChildDirectedTreatment;
  std::map<std::string, std::string> extras;
  bool operator==(const AdRequest&) const = default;
};

enum class AdFormat { Banner, Interstitial, RewardedVideo };
const char* formatName(AdFormat f);

// Where a banner sits on the screen.
enum class AdPosition { Top, TopRight, TopLeft, Bottom, BottomRight, BottomLeft, Center };
const char* positionName(AdPosition p);

enum class Orientation { Landscape, Portrait };

// A banner size in ad units (the shorter side of the screen is 360 units, as on a phone).
struct AdSize {
  // Asks for the full width of the screen.
  static constexpr int FullWidth = -1;
  int width = 0;
  int height = 0;
  bool adaptive = false;  // an anchored adaptive size, worked out for the screen
  bool operator==(const AdSize&) const = default;
};

// An explicit width by height.
AdSize makeAdSize(int width, int height);

struct Reward {
  std::string type;
  double amount = 0;
};

struct AdError {
  int code = 0;
  std::string message;
};

// What the initialisation callback receives.
struct InitializationStatus {
  std::string provider;  // the provider's name ("house", "scripted", "none")
};

// The arguments of the events that carry nothing else.
struct EventArgs {};

}  // namespace hf::ads

namespace hf::ads {

// The screen as the ads layer measures it, in ad units.
Orientation currentOrientation();
int screenWidthInAdUnits();
int screenHeightInAdUnits();
// The anchored adaptive banner size for an orientation at a width in ad units (FullWidth: the
// screen's width).
AdSize anchoredAdaptiveBannerSize(Orientation orientation, int width);
// A size as it is drawn now: full width and adaptive sizes worked out for the current screen.
AdSize resolveForScreen(AdSize size);

}  // namespace hf::ads
