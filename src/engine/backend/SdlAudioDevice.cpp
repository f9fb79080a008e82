#include "engine/backend/SdlAudioDevice.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace hf {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(AudioSystem& mixer) {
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
  // The mixer's stream is 48 kHz float stereo; SDL converts when the card wants something else.
  d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d->device_ == 0) {
    hf::log("No sound device ({}); playing silently", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  d->rate_ = have.freq;
  mixer.attachDevice();
  SDL_PauseAudioDevice(d->device_, 0);
  hf::log("Sound: {} at {} Hz", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "device", have.freq);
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
