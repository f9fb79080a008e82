#include "engine/backend/SdlAudioDevice.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace hf {
namespace {

// The ALSA library, which SDL loads on Linux, prints its own lines to the terminal when there is
// no card ("ALSA lib pcm.c:...: Unknown PCM default"). While the device opens those are kept
// quiet, so that a missing card reads as the game's one line; afterwards ALSA prints as usual.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaQuiet {
 public:
  AlsaQuiet() {
    // Loaded once and kept, so that it is the same library SDL uses (none: nothing to quieten).
    static void* const lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (lib) set_ = reinterpret_cast<AlsaSetErrorHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set_) set_(&quietAlsa);
  }
  ~AlsaQuiet() {
    if (set_) set_(nullptr);  // ALSA's own printer again
  }
  AlsaQuiet(const AlsaQuiet&) = delete;
  AlsaQuiet& operator=(const AlsaQuiet&) = delete;

 private:
  AlsaSetErrorHandler set_ = nullptr;
};

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(AudioSystem& mixer) {
  const AlsaQuiet quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    hf::log("No sound device ({}); playing silently", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice(mixer));
  SDL_AudioSpec want{}, have{};
  want.freq = mixer.sampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 21 ms a buffer at 48 kHz
  want.callback = &SdlAudioDevice::callback;
  want.userdata = d.get();
  // The mixer's stream is 48 kHz float stereo (sounds in the world panned into it); no changes are
  // allowed, so SDL converts when the card wants something else (a mono card gets the two sides
  // mixed down, a surround one the front pair).
  d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d->device_ == 0) {
    hf::log("No sound device ({}); playing silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  d->rate_ = have.freq;
  mixer.attachDevice();
  SDL_PauseAudioDevice(d->device_, 0);
  hf::log("Sound: {} at {} Hz, stereo", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "device", have.freq);
  return d;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_) {
    // Closing waits for a running callback, so the mixer is not touched afterwards.
    SDL_CloseAudioDevice(device_);
    mixer_.detachDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
}

long long SdlAudioDevice::framesPulled() const { return pulled_.load(); }

void SdlAudioDevice::callback(void* self, unsigned char* stream, int bytes) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  d->mixer_.mix(reinterpret_cast<float*>(stream), frames);
  d->pulled_ += frames;
}

}  // namespace hf
