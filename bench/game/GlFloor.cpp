// The least a window with OpenGL costs here: the game's own window (SDL2 with a GL 3.3 core
// context, started as the game starts it) of the given size, cleared and shown for a few seconds,
// with nothing of the game in it.
// The memory benchmark measures it beside the game to tell the game's own share from the graphics
// stack's. With "shaded", it also draws one lit triangle a frame with a small program: what the
// driver adds as soon as anything is drawn with a shader (its compiler, the code it generates).
//   gl_floor [WxH] [SECONDS] [shaded]
#include "engine/backend/GlShaders.h"
#include "engine/backend/RunWindowed.h"
#include "engine/backend/Window.h"
#include "engine/platform/ProcessEnvironment.h"

#include <epoxy/gl.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kVertex = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-0.8, -0.8), vec2(0.8, -0.8), vec2(0.0, 0.8));
out vec3 vNormal;
void main() {
  vNormal = normalize(vec3(corners[gl_VertexID], 1.0));
  gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)";
const char* const kFragment = R"(#version 330 core
uniform vec3 uSunDir;
in vec3 vNormal;
out vec4 fragColor;
void main() {
  float light = 0.3 + 0.7 * max(dot(normalize(vNormal), -uSunDir), 0.0);
  fragColor = vec4(vec3(0.8, 0.5, 0.2) * light, 1.0);
}
)";

}  // namespace

int main(int argc, char** argv) {
  hf::WindowOptions o;
  o.vsync = false;
  if (argc > 1 && !hf::parseWindowSize(argv[1], o.width, o.height)) return 2;
  // The window starts as the game's does.
  hf::quietenWindowStart();
  hf::Window::preloadDriver();
  const double seconds = argc > 2 ? std::atof(argv[2]) : 4;
  const bool shaded = argc > 3 && std::strcmp(argv[3], "shaded") == 0;
  std::string error;
  auto window = hf::Window::open(o, &error);
  if (!window) {
    std::fprintf(stderr, "Cannot open the window: %s\n", error.c_str());
    return 3;
  }
  GLuint program = 0, vao = 0;
  if (shaded) {
    program = hf::gl::buildProgram("triangle", kVertex, kFragment);
    if (!program) return 4;
    glGenVertexArrays(1, &vao);
  }
  const Uint64 start = SDL_GetTicks64();
  bool shown = false;
  while (SDL_GetTicks64() - start < static_cast<Uint64>(seconds * 1000)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0.3f, 0.5f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (program) {
      glUseProgram(program);
      glUniform3f(glGetUniformLocation(program, "uSunDir"), 0.3f, -0.8f, -0.5f);
      glBindVertexArray(vao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    window->swap();
    if (!shown) {
      shown = true;
      std::fprintf(stderr, "First frame shown\n");
    }
    SDL_Delay(16);
  }
  return 0;
}
