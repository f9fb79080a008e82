#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (through libepoxy), resizable.
#include <memory>
#include <string>

struct SDL_Window;

namespace hf {

struct WindowOptions {
  int width = 1280;   // pixels
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // tests and benchmarks draw without showing the window
  std::string title = "Haulfield";
};

class Window {
 public:
  // Starts loading the graphics driver's libraries on a thread of their own, so that they are ready
  // when the window opens (the game calls it first thing; the window waits for it).
  static void preloadDriver();
  // Waits until that loading has ended. A program that preloads passes here on every way out (the
  // window waits by itself, also when it fails to open): the driver's libraries must not still be
  // starting while the process ends and destroys what their start registered.
  static void awaitDriver();
  // How the driver's library is loaded (dlopen flags) when the process has `ldPreload` (the
  // LD_PRELOAD list, may be null) and, if `systemPreload`, a system-wide preload list.
  static int driverLoadFlags(const char* ldPreload, bool systemPreload);
  // Opens the window; on failure `error` says why and the result is null.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the drawing surface in pixels (may differ from the window size on high-density screens).
  int drawableWidth() const;
  int drawableHeight() const;
  void setSize(int width, int height);
  void swap();
  void makeCurrent();
  // Keep-screen-awake: SDL's screen saver switch.
  void setScreenSaverAllowed(bool allowed);
  bool screenSaverAllowed() const;
  // The renderer of the GL context, for the log ("llvmpipe (LLVM 15.0.6, 256 bits)").
  std::string glRenderer() const;
  SDL_Window* handle() const { return window_; }
  // True with SDL's offscreen driver: the surface is a fixed-size pbuffer that nobody sees, so the
  // renderer draws into a target of its own that follows the window's size.
  bool offscreen() const { return offscreen_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool ownsVideo_ = false;
  bool offscreen_ = false;
};

}  // namespace hf
