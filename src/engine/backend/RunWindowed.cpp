#include "engine/backend/RunWindowed.h"

#include "engine/audio/AudioSystem.h"
#include "engine/backend/GlRenderer.h"
#include "engine/backend/PicturesAhead.h"
#include "engine/backend/SdlAudioDevice.h"
#include "engine/backend/SdlEvents.h"
#include "engine/core/Log.h"
#include "engine/core/StartupTimeline.h"
#include "engine/core/World.h"

#include <SDL.h>

#include <atomic>
#include <charconv>
#include <exception>
#include <utility>

namespace hf {

bool parseWindowSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  const char* b = text.data();
  auto r1 = std::from_chars(b, b + x, w);
  auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
  if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + text.size()) return false;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

namespace {

// Work on a thread of its own, joined before anything that depends on it; an exception it throws
// comes out of the join, as if the work had run where it is joined. The thread is SDL's, so that
// what SDL keeps for a thread that calls it (its error text) goes when the thread ends.
class Beside {
 public:
  explicit Beside(std::function<void()> work) : work_(std::move(work)) {
    if (work_) thread_ = SDL_CreateThread(&Beside::run, "hf-beside", this);
    if (work_ && !thread_) {
      // No thread to be had: the work is done here, before what needs it.
      run(this);
    }
  }
  ~Beside() {
    if (thread_) SDL_WaitThread(thread_, nullptr);
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  void join() {
    if (thread_) SDL_WaitThread(std::exchange(thread_, nullptr), nullptr);
    if (auto e = std::exchange(error_, nullptr)) std::rethrow_exception(e);
  }
  // True until the work has ended (or when there was none).
  bool running() const { return thread_ && !done_; }

 private:
  static int run(void* self) {
    auto& b = *static_cast<Beside*>(self);
    try {
      b.work_();
    } catch (...) {
      b.error_ = std::current_exception();
    }
    b.done_ = true;
    return 0;
  }
  std::function<void()> work_;
  std::atomic<bool> done_{false};
  std::exception_ptr error_;
  SDL_Thread* thread_ = nullptr;
};

}  // namespace

int runWindowed(World& world, const WindowOptions& options, const WindowedRun& run) {
  // The world gets ready beside the window; nothing here touches it until the join.
  int prepared = 0;
  // The generated pictures of the first frame are painted there too, and what its interface needs
  // before the GPU takes it is made.
  std::unique_ptr<FirstFrameAhead> ahead;
  Beside preparing(run.prepare ? std::function<void()>([&] {
    prepared = run.prepare();
    if (prepared == 0) {
      ahead = GlRenderer::prepareFirstFrame(world);
      startup::mark("pictures ahead");
    }
  })
                               : nullptr);
  std::string error;
  auto window = Window::open(options, &error);
  if (!window) {
    preparing.join();
    hf::log("Cannot open the window: {}", error);
    return 3;
  }
  Window* win = window.get();
  auto built = std::make_unique<GlRenderer>(std::move(window));
  preparing.join();
  if (prepared != 0) return prepared;
  auto& renderer = world.provide<GlRenderer>(std::move(built));
  if (!renderer.ready()) return 3;
  renderer.takeFirstFrame(std::move(ahead));
  world.provide<ScreenCapture>(std::make_unique<GlScreenCapture>(renderer));
  SdlEvents events(*win, false);

  // The sound device opens beside the first frames (a sound server can take a while to answer);
  // the mixer plays on the game's clock until it is there. The game controllers start once it is
  // open, so that SDL's subsystems never start on two threads at once.
  std::unique_ptr<SdlAudioDevice> sound;
  AudioSystem& mixer = AudioSystem::of(world);
  Beside soundOpening(run.mute ? nullptr : std::function<void()>([&sound, &mixer] {
    sound = SdlAudioDevice::open(mixer);
    startup::mark("sound device");
  }));
  bool controllersStarted = false;

  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  Uint64 last = start;
  Uint64 lastSwap = 0;
  bool shotTaken = run.screenshotAfter < 0 || run.screenshotFile.empty();
  const double minFrame = run.maxFramesPerSecond > 0 ? 1.0 / run.maxFramesPerSecond : 0;

  while (!world.quitRequested()) {
    if (run.stopRequested && run.stopRequested()) break;
    if (!events.pump(world)) break;  // the window was closed
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last) / static_cast<double>(freq);
    last = now;
    const double elapsed = static_cast<double>(now - start) / static_cast<double>(freq);
    if (run.seconds >= 0 && elapsed >= run.seconds) break;
    if (!shotTaken && elapsed >= run.screenshotAfter) {
      shotTaken = true;
      renderer.captureNextFrame(run.screenshotFile, [file = run.screenshotFile](bool ok) {
        if (ok) hf::log("Screenshot {}", file);
      });
    }
    world.step(run.frameStep ? run.frameStep() : dt);
    if (!lastSwap) startup::mark("first step");
    win->swap();
    const Uint64 swapped = SDL_GetPerformanceCounter();
    if (!lastSwap) {
      startup::mark("first swap");
      // The mark that start-up benchmarks wait for.
      if (run.frameStats) {
        hf::log("First frame shown");
        hf::log("{}", startup::describe());
      }
    }
    // What the first frame does not need starts after it.
    if (!controllersStarted && lastSwap && !soundOpening.running()) {
      controllersStarted = true;
      soundOpening.join();
      events.startControllers();
    }
    if (run.frameStats && lastSwap)
      run.frameStats->add(static_cast<double>(swapped - lastSwap) / static_cast<double>(freq),
                          static_cast<double>(swapped - start) / static_cast<double>(freq));
    // Pace the loop where vsync does not (virtual displays): sleep the rest of the frame.
    const double spent = static_cast<double>(swapped - now) / static_cast<double>(freq);
    renderer.frameTook(spent);
    if (spent < minFrame) SDL_Delay(static_cast<Uint32>((minFrame - spent) * 1000));
    lastSwap = swapped;
  }
  soundOpening.join();
  sound.reset();
  return 0;
}

}  // namespace hf
