#pragma once
// SDL's events for the world: quitting, resizes, and the player's mouse, touches, keyboard and
// game controller fed into hf::Input. The mouse is pointer 0, touches are pointers 1, 2, ...;
// the controller's buttons press keys for the menus (A = "return", B and Start = "escape", the
// D-pad = arrows) and its left stick and triggers feed hf::Input's analogue "Gamepad Steer",
// "Gamepad Gas" and "Gamepad Brake" axes (back to 0 when the controller is pulled out).
#include "engine/core/Math.h"

#include <map>
#include <string>

namespace hf {

class Input;
class Window;
class World;

class SdlEvents {
 public:
  // Game controllers are looked for at once, or from startControllers() on (the game's window waits
  // until its first frame is shown: looking for devices takes a while).
  explicit SdlEvents(Window& window, bool controllersNow = true);
  void startControllers();
  ~SdlEvents();
  SdlEvents(const SdlEvents&) = delete;
  SdlEvents& operator=(const SdlEvents&) = delete;
  // Handles every pending event; false when the window was closed.
  bool pump(World& world);

 private:
  Vec2 toPixels(World& world, float windowX, float windowY) const;
  void gamepadAxis(Input& input, const char* name, float travel);

  Window& window_;
  std::map<long long, int> touchIds_;  // SDL finger id -> pointer id
  std::map<std::string, float> gamepadAxes_;  // last travel fed per axis
  void* controller_ = nullptr;
  bool controllersReady_ = false;
};

}  // namespace hf
