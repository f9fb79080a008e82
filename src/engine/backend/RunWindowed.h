#pragma once
// The game in a window: opens it, draws every frame with the real clock, feeds the devices' input
// to the world, plays sound, and takes the screenshots asked for.
#include "engine/backend/Window.h"
#include "engine/core/FrameStats.h"

#include <functional>
#include <string>

namespace hf {

class World;

struct WindowedRun {
  bool mute = false;                 // no sound device
  double screenshotAfter = -1;       // seconds of real time; < 0: none
  std::string screenshotFile;        // PNG written then
  double seconds = -1;               // stop after this much real time; < 0: until quit
  int maxFramesPerSecond = 60;       // frames are paced to this when vsync does not; 0: no limit
  FrameStats* frameStats = nullptr;  // when set, every frame's time from swap to swap is recorded
  std::function<bool()> stopRequested;  // polled once a frame (signals)
  // When set, each frame advances the world by what this returns instead of the real clock's time
  // (a replay's virtual clock); frames are still paced by maxFramesPerSecond.
  std::function<double()> frameStep;
  // The world's own start (its services, its first scene): work that needs no window. It runs on a
  // thread of its own while the window, its GL context and the renderer are made, and the world is
  // not touched by anything else until it returns; a result other than 0 ends the run with that
  // code before the first frame.
  std::function<int()> prepare;
};

// Parses "1280x720"; false when the text is not two positive sizes.
bool parseWindowSize(const std::string& text, int& width, int& height);

// Runs frames until the world asks to quit, the window closes or the time is up.
// Returns 0, 3 when the window cannot be opened (logged), or what `prepare` returned.
int runWindowed(World& world, const WindowOptions& options, const WindowedRun& run);

}  // namespace hf
