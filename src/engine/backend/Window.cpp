#include "engine/backend/Window.h"

#include "engine/core/Log.h"
#include "engine/core/StartupTimeline.h"

#include <epoxy/gl.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <dlfcn.h>

#include <mutex>
#include <thread>

namespace {
// The software GL stack of Debian 12: the dispatch library, Mesa's GLX and its driver (with LLVM).
constexpr const char* kGlLibraries[] = {"libGL.so.1", "libGLX_mesa.so.0", "libglapi.so.0",
                                        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer build looks for leaks at exit. Two libraries under the window are not the game's:
// SDL 2.26 never shuts down its desktop bus connection, and Mesa's drivers, unloaded with the last
// window, leave what they still held unreachable; so the bus is not counted and the drivers stay loaded.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {
void keepGlDriversLoaded() {
  static const bool done = [] {
    for (const char* lib : kGlLibraries) dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    return true;
  }();
  (void)done;
}
}  // namespace
#else
namespace {
void keepGlDriversLoaded() {}
}  // namespace
#endif

namespace hf {
namespace {
// The preloading thread; joined when the window opens or fails to, or by awaitDriver().
struct DriverPreload {
  std::thread thread;
  std::mutex mutex;
  ~DriverPreload() { join(); }
  void join() {
    const std::lock_guard lock(mutex);
    if (thread.joinable()) thread.join();
  }
};
DriverPreload g_preload;
}  // namespace

void Window::awaitDriver() { g_preload.join(); }

int Window::driverLoadFlags(const char* ldPreload, bool systemPreload) {
  int flags = RTLD_NOW | RTLD_GLOBAL;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The driver binds some 20,000 symbols to itself and its own libraries (LLVM above all); with
  // its own libraries searched first, not after the sixty-odd that the game and SDL hold, it loads
  // about a quarter sooner. Not when a library is preloaded to stand in for functions of the whole
  // process (an allocator, a tracing or overlay tool), which the driver must then use too; nor
  // under the sanitizers, whose allocator it must use.
  if ((!ldPreload || !*ldPreload) && !systemPreload) flags |= RTLD_DEEPBIND;
#else
  (void)ldPreload;
  (void)systemPreload;
#endif
  return flags;
}

void Window::preloadDriver() {
  if (g_preload.thread.joinable()) return;
  std::error_code noFile;
  const auto systemPreloadSize = std::filesystem::file_size("/etc/ld.so.preload", noFile);
  const int driverFlags = driverLoadFlags(std::getenv("LD_PRELOAD"), !noFile && systemPreloadSize > 0);
  g_preload.thread = std::thread([driverFlags] {
    // Loaded as SDL and Mesa will load them; a library that is not there is looked for again then.
    for (const char* lib : kGlLibraries)
      dlopen(lib, std::string_view(lib).find("_dri.so") != std::string_view::npos ? driverFlags : RTLD_NOW | RTLD_GLOBAL);
  });
}

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    g_preload.join();
    return nullptr;
  };
  // With no X display (a bare CI shell) draw into EGL pbuffers: the pixels are the same.
  const bool askedForDriver = std::getenv("SDL_VIDEODRIVER") != nullptr;
  const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
  if (noDisplay && !askedForDriver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    hf::log("No display found (DISPLAY and WAYLAND_DISPLAY are not set): the game renders off-screen and shows "
            "no window; start it in a desktop session, or set DISPLAY or WAYLAND_DISPLAY to one, to get a window");
  }
  keepGlDriversLoaded();
  std::unique_ptr<Window> w(new Window());
  // SDL blocks the screen saver by default; the game allows it unless it asks to keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL video: ") + SDL_GetError());
  w->ownsVideo_ = true;
  startup::mark("SDL video");
  const char* driver = SDL_GetCurrentVideoDriver();
  w->offscreen_ = driver && std::string(driver) == "offscreen";
  // SDL falls back to its invisible drivers when the named display cannot be reached; the player
  // would then have a game running that nobody can see.
  if (w->offscreen_ && !noDisplay && !askedForDriver) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("the display ") + (display ? display : std::getenv("WAYLAND_DISPLAY")) +
                " cannot be reached");
  }

  g_preload.join();
  startup::mark("driver libraries");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(o.width, 1), std::max(o.height, 1), flags);
  if (!w->window_) return fail(std::string("SDL window: ") + SDL_GetError());
  startup::mark("window");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail(std::string("OpenGL 3.3 context: ") + SDL_GetError());
  startup::mark("GL context");
  SDL_GL_MakeCurrent(w->window_, w->context_);
  if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 is not available");
  // Vsync where the driver offers it; a refusal just means frames are not paced.
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last SDL user shuts SDL down, which also closes its bus connection to the desktop.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::setSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Window::setScreenSaverAllowed(bool allowed) {
  if (allowed) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

bool Window::screenSaverAllowed() const { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }

std::string Window::glRenderer() const {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return r ? r : "unknown";
}

}  // namespace hf
