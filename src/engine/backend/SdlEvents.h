#pragma once
// SDL's events for the world: quitting, resizes, and the player's mouse, touches, keyboard and
// game controller fed into hf::Input.
#include <map>

namespace hf {

class Window;
class World;

class SdlEvents {
 public:
  explicit SdlEvents(Window& window);
  ~SdlEvents();
  // Handles every pending event; false when the window was closed.
  bool pump(World& world);

 private:
  Window& window_;
  std::map<long long, int> touchIds_;  // SDL finger id -> pointer id (1, 2, ...)
  int nextTouchId_ = 1;
  void* controller_ = nullptr;
};

}  // namespace hf
