#pragma once
// What the game asks of the display: keep it awake, the graphics quality level, its size in pixels.
// The window backend applies it; headless runs keep it as data.
#include "engine/core/World.h"

namespace hf {

struct Screen {
  bool keepAwake = false;  // never dim or sleep while the game runs
  int qualityLevel = 1;    // 0 low, 1 medium, 2 high
  int forcedQualityLevel = -1;  // >= 0: drawn at this level whatever the game sets (command line)
  int width = 1920;        // pixels
  int height = 1080;
  // The machine it is drawn on, as the window backend finds it (headless: unknown, so neither is set).
  bool softwareRenderer = false;  // every pixel shaded by the CPU: there is no graphics card
  int cpuCores = 0;               // cores the game may use (0: unknown)

  // The level the renderer draws at.
  int drawnQualityLevel() const { return forcedQualityLevel >= 0 ? forcedQualityLevel : qualityLevel; }
};

// The screen of a world (made on first use).
inline Screen& screen(World& w) {
  if (auto* s = w.get<Screen>()) return *s;
  return w.emplace<Screen>();
}
inline Screen& screen() { return screen(World::current()); }

}  // namespace hf
