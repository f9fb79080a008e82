#pragma once
// What each graphics quality level (0 low, 1 medium, 2 high) draws.
#include <algorithm>

namespace hf {

struct QualityLevel {
  float resolutionScale;  // 3D scene drawn at this fraction of the window size (interface at full size)
  int shadowMapSize;      // pixels per side of the sun's shadow map
  int shadowTaps;         // samples per side of the soft-shadow filter (1 = hard edges)
  int multisamples;       // samples per pixel of the 3D scene (0 = off)
  float shadowDistance;   // metres from the camera covered by the shadow map
};

inline QualityLevel qualityLevel(int level) {
  static constexpr QualityLevel kLevels[] = {
      {0.75f, 1024, 1, 0, 60},
      {1.0f, 2048, 3, 0, 90},
      {1.0f, 4096, 5, 4, 120},
  };
  return kLevels[std::clamp(level, 0, 2)];
}

}  // namespace hf
