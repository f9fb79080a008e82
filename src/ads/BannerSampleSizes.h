#pragma once
#include <cstdint>

// The preset sizes of a banner slot (stored as a 32-bit integer in the scene).
enum class BannerSampleSizes : std::int32_t {
  StandardBanner320x50_Phone_Tablets = 0,
  LargeBanner320x100_Phone_Tablets = 1,
  MediumRectangle300x250_Phone_Tablets = 2,
  AdaptiveBannerFullWidth = 3,
};
