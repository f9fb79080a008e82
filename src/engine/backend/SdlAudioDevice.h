#pragma once
// The sound card: an SDL2 audio device at 48 kHz stereo that pulls from the world's mixer on
// SDL's audio thread. Without a device (CI) the mixer stays its own silent null device.
#include <atomic>
#include <memory>

namespace hf {

class AudioSystem;

class SdlAudioDevice {
 public:
  // Opens the default device; null (and one log line) when there is none.
  static std::unique_ptr<SdlAudioDevice> open(AudioSystem& mixer);
  ~SdlAudioDevice();
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  int sampleRate() const { return rate_; }
  // Frames pulled from the mixer so far (read from the main thread).
  long long framesPulled() const;

 private:
  explicit SdlAudioDevice(AudioSystem& mixer) : mixer_(mixer) {}
  static void callback(void* self, unsigned char* stream, int bytes);
  AudioSystem& mixer_;
  unsigned device_ = 0;
  int rate_ = 0;
  std::atomic<long long> pulled_{0};
};

}  // namespace hf
