#pragma once
// The mixing core of a world: every playing voice (a clip being played by a source) is summed,
// through its mixer group's gain, into one interleaved stereo stream at 48 kHz.
//
// A device pulls the stream from its own thread with mix(); every other call comes from the main
// thread. Both sides take one short lock, so neither sees a voice half-changed.
// With no device attached the system is its own null device: at the end of each frame it pulls as
// many samples as the frame took in real time and drops them, so playback positions and isPlaying
// run exactly as they would on a speaker, silently and without sleeping.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/World.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace hf {

class AudioSystem : public Subsystem {
 public:
  static constexpr int kSampleRate = 48000;
  // Voices beyond this many are refused (one log line): a runaway of one-shots stays bounded.
  static constexpr std::size_t kMaxVoices = 256;

  explicit AudioSystem(int sampleRate = kSampleRate);
  ~AudioSystem() override;

  // The world's audio system; a world without one gets one with the null device.
  static AudioSystem& of(World& world);

  using VoiceId = std::uint64_t;
  struct VoiceDesc {
    AudioClipPtr clip;
    float volume = 1;   // linear gain, 0..1 as sources use it
    float pitch = 1;    // playback rate, 1 = as recorded
    bool loop = false;  // start again at the end until stopped
    std::shared_ptr<AudioMixerGroup> output;  // null: straight to the output
  };
  // Starts a voice from the clip's start; 0 when refused (no clip, an empty clip, too many voices).
  VoiceId start(VoiceDesc desc);
  void stop(VoiceId id);
  // False once a voice that does not loop has played to its end, or was stopped.
  bool playing(VoiceId id) const;
  void setVolume(VoiceId id, float volume);
  void setPitch(VoiceId id, float pitch);
  void setLoop(VoiceId id, bool loop);
  void setOutput(VoiceId id, std::shared_ptr<AudioMixerGroup> output);
  // Seconds into the clip; 0 when the voice is gone.
  double position(VoiceId id) const;
  std::size_t voiceCount() const;

  // Fills `frames` frames of interleaved stereo (2 floats a frame), each sample in [-1, 1].
  // Called by the device, from its own thread.
  void mix(float* interleavedStereo, int frames);
  int sampleRate() const { return sampleRate_; }

  // A real device calls attach when it starts pulling and detach when it stops.
  void attachDevice();
  void detachDevice();
  bool deviceAttached() const;
  // Largest absolute sample of the last null-device frame (tests listen with it).
  float lastPeak() const;

  void onFrameEnd(World& world) override;

 private:
  struct Voice {
    VoiceId id = 0;
    AudioClipPtr clip;
    std::shared_ptr<AudioMixerGroup> output;
    double position = 0;  // frames into the clip
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool finished = false;
  };
  Voice* findLocked(VoiceId id);
  const Voice* findLocked(VoiceId id) const;
  void mixVoiceLocked(Voice& v, float* out, int frames);

  const int sampleRate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  int devices_ = 0;
  float lastPeak_ = 0;
  bool warnedFull_ = false;
  // Null device: real seconds already pulled, and the scratch stream.
  double pulledUntil_ = -1;
  double frameRemainder_ = 0;
  std::vector<float> scratch_;
};

}  // namespace hf
