#pragma once
#include <cstdint>

// Where a banner slot sits on the screen (stored as a 32-bit integer in the scene).
enum class BannerSamplePositions : std::int32_t {
  TopCentre = 0,
  TopRight = 1,
  TopLeft = 2,
  BottomCentre = 3,
  BottomRight = 4,
  BottomLeft = 5,
  ScreenCentre = 6,
};
