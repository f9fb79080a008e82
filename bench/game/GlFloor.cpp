// The least a window with OpenGL costs here: the game's own window (SDL2 with a GL 3.3 core
// context) of the given size, cleared and shown for a few seconds, with nothing of the game in it.
// The memory benchmark measures it beside the game to tell the game's own share from the graphics
// stack's.
//   gl_floor [WxH] [SECONDS]
#include "engine/backend/RunWindowed.h"
#include "engine/backend/Window.h"

#include <epoxy/gl.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  hf::Window::preloadDriver();
  hf::WindowOptions o;
  o.vsync = false;
  if (argc > 1 && !hf::parseWindowSize(argv[1], o.width, o.height)) return 2;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 4;
  std::string error;
  auto window = hf::Window::open(o, &error);
  if (!window) {
    std::fprintf(stderr, "Cannot open the window: %s\n", error.c_str());
    return 3;
  }
  const Uint64 start = SDL_GetTicks64();
  bool shown = false;
  while (SDL_GetTicks64() - start < static_cast<Uint64>(seconds * 1000)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0.3f, 0.5f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window->swap();
    if (!shown) {
      shown = true;
      std::fprintf(stderr, "First frame shown\n");
    }
    SDL_Delay(16);
  }
  return 0;
}
