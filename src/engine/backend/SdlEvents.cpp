#include "engine/backend/SdlEvents.h"

#include "engine/backend/Window.h"
#include "engine/core/World.h"

#include <SDL.h>

namespace hf {

SdlEvents::SdlEvents(Window& window) : window_(window) {}

SdlEvents::~SdlEvents() = default;

bool SdlEvents::pump(World& world) {
  (void)world;
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
  }
  return open;
}

}  // namespace hf
