/*
 * Converts between screen pixels and ad units and works out banner sizes from the result. Sizes
 * depend on the screen at the moment of the call, so the same request can give another size after
 * the screen changes.
 */
#include "engine/ads/AdTypes.h"

#include "engine/core/Screen.h"

#include <algorithm>
#include <cmath>

namespace hf::ads {
namespace {
// Ad units on the screen's shorter side, as on a phone.
constexpr double kShortSideUnits = 360.0;

// A 1080 by 1920 screen gives 3 pixels per unit, so it measures 360 by 640 units. The floor of 1
// keeps the scale above zero for an empty screen.
double pixelsPerUnit() {
  const Screen& s = screen();
  const int shortSide = std::max(1, std::min(s.width, s.height));
  return shortSide / kShortSideUnits;
}
}  // namespace

const char* formatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::RewardedVideo: return "rewarded video";
  }
  return "?";
}

const char* positionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "top";
    case AdPosition::TopRight: return "top right";
    case AdPosition::TopLeft: return "top left";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::BottomRight: return "bottom right";
    case AdPosition::BottomLeft: return "bottom left";
    case AdPosition::Center: return "centre";
  }
  return "?";
}

AdSize makeAdSize(int width, int height) { return {width, height, false}; }

Orientation currentOrientation() {
  const Screen& s = screen();
  // A square screen counts as landscape.
  return s.height > s.width ? Orientation::Portrait : Orientation::Landscape;
}

int screenWidthInAdUnits() { return static_cast<int>(std::lround(std::max(1, screen().width) / pixelsPerUnit())); }
int screenHeightInAdUnits() { return static_cast<int>(std::lround(std::max(1, screen().height) / pixelsPerUnit())); }

AdSize anchoredAdaptiveBannerSize(Orientation orientation, int width) {
  if (width == AdSize::FullWidth || width <= 0) width = screenWidthInAdUnits();
  int height = 0;
  // At 360 units wide this gives 56.25, rounded to 56; a landscape screen 360 units high gives 54
  // below.
  if (orientation == Orientation::Portrait) {
    // A 320 unit wide phone gets the classic 50 unit strip; wider screens a taller one.
    height = std::clamp(static_cast<int>(std::lround(width * 50.0 / 320.0)), 50, 90);
  } else {
    // Landscape strips take about a seventh of the height, never less than 32 units.
    height = std::clamp(static_cast<int>(std::lround(screenHeightInAdUnits() * 0.15)), 32, 90);
  }
  return {width, height, true};
}

AdSize resolveForScreen(AdSize size) {
  // The result stays adaptive but carries a concrete width, so resolving it again recomputes the
  // height and keeps that width.
  if (size.adaptive) return anchoredAdaptiveBannerSize(currentOrientation(), size.width);
  if (size.width == AdSize::FullWidth) size.width = screenWidthInAdUnits();
  return size;
}

}  // namespace hf::ads
