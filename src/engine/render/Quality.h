#pragma once
// What each graphics quality level (0 low, 1 medium, 2 high) draws.
//
// Level 0 is made for a machine with two CPU cores and no graphics card, where every pixel is shaded
// in software: the scene is drawn at a size chosen for the window and stretched to it without
// blending, lit per vertex, with one shadow look-up per pixel from a map of the moving things only
// (vehicles, people, loads) over the 40 metres ahead of the camera, under a sky coloured at the
// corners of a coarse grid; while frames take longer than a sixtieth of a second the scene is drawn
// smaller still, down to half the window's width and height.
#include <algorithm>
#include <cmath>

namespace hf {

struct QualityLevel {
  float resolutionScale;  // 3D scene drawn at this fraction of the window size (interface at full size)
  int scenePixels;        // > 0: at most about this many scene pixels, whatever the window's size
  int shadowMapSize;      // pixels per side of the sun's shadow map (of each cascade)
  int shadowCascades;     // 2: beside the map of the whole shadowDistance, one of its nearer half at
                          // twice the density (the ground near the camera as sharp as in one map of
                          // twice the side, for half its memory)
  int shadowTaps;         // samples per side of the soft-shadow filter (1 = hard edges)
  int multisamples;       // samples per pixel of the 3D scene (0 = off)
  float shadowDistance;   // metres from the camera covered by the shadow map
  bool vertexLighting;    // the sun lights vertices, pixels only blend (and take the shadow and fog)
  bool staticShadows;     // scenery and ground cast shadows too, not only what moves
  bool filteredShadows;   // shadow look-ups blend the four nearest texels (softer edges)
  bool smoothUpscale;     // a scene drawn smaller is stretched to the window blending texels (else nearest)
  bool dynamicResolution; // the scene has fewer pixels while frames take longer than their time

  // The fraction of a window of `width` x `height` pixels that the 3D scene is drawn at.
  float sceneScale(int width, int height) const {
    float s = resolutionScale;
    const double pixels = static_cast<double>(std::max(width, 1)) * std::max(height, 1);
    if (scenePixels > 0 && pixels * s * s > scenePixels) s = static_cast<float>(std::sqrt(scenePixels / pixels));
    // A picture less than a tenth smaller is not worth stretching to the window.
    if (s > 0.9f) s = 1.0f;
    // Never below half the window's size: text in the world and distant vehicles stay readable.
    return std::clamp(s, 0.5f, 1.0f);
  }
};

inline QualityLevel qualityLevel(int level) {
  static constexpr QualityLevel kLevels[] = {
      {1.0f, 300'000, 512, 1, 1, 0, 40, true, false, false, false, true},
      {1.0f, 0, 1024, 2, 3, 0, 90, false, true, true, true, false},
      {1.0f, 0, 4096, 1, 5, 4, 120, false, true, true, true, false},
  };
  return kLevels[std::clamp(level, 0, 2)];
}

}  // namespace hf
