#pragma once
// The mixing core of a world: every playing voice (a clip or a generator played by a source) is
// summed, through its mixer group's gain, into one interleaved stereo stream at 48 kHz.
// A positional voice is heard from the listener: fainter with distance between its near and far
// distance, and panned left or right with equal power (a mono clip is placed in the stereo field; a
// stereo clip keeps its own image and is balanced). Other voices (interface sounds, music) play as
// recorded. Gains glide across each block, so a moving source or listener does not click.
//
// A device pulls the stream from its own thread with mix(); every other call comes from the main
// thread. Both sides take one short lock, so neither sees a voice half-changed.
// With no device attached the system is its own null device: at the end of each frame it moves
// every voice on by as many samples as the frame took in real time, so playback positions and
// isPlaying run exactly as they would on a speaker, silently and without sleeping. What nobody
// hears is not synthesised: the null device mixes the samples only while they are listened to, by
// a recording or the peak meter; otherwise a clip's place is only counted forward and a generator
// (the music) is not asked for samples, and resumes from where it was when next heard.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioGenerator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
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
  static constexpr float kCeiling = 0.9f;  // the output's loudest sample, about -1 dB of full scale
  static constexpr int kLimiterAttackFrames = 32;
  static constexpr double kLimiterReleaseSeconds = 0.25;

  explicit AudioSystem(int sampleRate = kSampleRate);
  ~AudioSystem() override;

  // The world's audio system; a world without one gets one with the null device.
  static AudioSystem& of(World& world);

  using VoiceId = std::uint64_t;
  // Where a positional voice is and how far it carries.
  struct Spatial {
    bool on = false;            // false: heard as recorded, wherever the listener is
    Vec3 position{0, 0, 0};     // world space, metres
    float minDistance = 5;      // metres: full loudness up to here
    float maxDistance = 150;    // metres: silent from here on
  };
  struct VoiceDesc {
    AudioClipPtr clip;
    float volume = 1;   // linear gain, 0..1 as sources use it
    float pitch = 1;    // playback rate, 1 = as recorded
    bool loop = false;  // start again at the end until stopped
    std::shared_ptr<AudioMixerGroup> output;  // null: straight to the output
    Spatial spatial{};
    float lowPassHz = 0;  // one-pole low-pass cut-off; 0 for none
    // Played instead of a clip when set (pitch and loop do not apply; it plays until stopped).
    std::shared_ptr<AudioGenerator> generator{};
  };
  // Starts a voice from the clip's start; 0 when refused (no clip nor generator, an empty clip,
  // too many voices).
  VoiceId start(VoiceDesc desc);
  void stop(VoiceId id);
  // False once a voice that does not loop has played to its end, or was stopped.
  bool playing(VoiceId id) const;
  void setVolume(VoiceId id, float volume);
  void setPitch(VoiceId id, float pitch);
  void setLoop(VoiceId id, bool loop);
  void setOutput(VoiceId id, std::shared_ptr<AudioMixerGroup> output);
  void setSpatial(VoiceId id, const Spatial& spatial);
  void setPosition(VoiceId id, const Vec3& position);
  void setLowPass(VoiceId id, float hz);

  // The ear: its position and its right-hand direction, world space (the main thread sets it each
  // frame from the listener).
  void setListener(const Vec3& position, const Vec3& right);
  Vec3 listenerPosition() const;
  // Left and right gains of a positional sound at `source` as heard from a listener at `ear`
  // facing with `right` to its right: distance rolloff times an equal-power pan, normalised so
  // that a sound straight ahead within its near distance gets 1 on both sides (as an unpositioned
  // one does). Non-finite input gives silence.
  static Vec2 spatialGains(const Vec3& ear, const Vec3& right, const Spatial& s);
  // The distance rolloff alone, 0..1: 1 up to minDistance, an inverse-distance fall that is
  // brought down to 0 at maxDistance.
  static float rolloff(float distance, float minDistance, float maxDistance);
  // Seconds into the clip; 0 when the voice is gone.
  double position(VoiceId id) const;
  std::size_t voiceCount() const;

  // Fills `frames` frames of interleaved stereo (2 floats a frame), each sample in [-1, 1].
  // A sum louder than kCeiling is turned down as a whole instead of clipped: the output's gain falls
  // to what the block's peak needs within kLimiterAttackFrames and comes back over about
  // kLimiterReleaseSeconds once the mix is quieter again.
  // Called by the device, from its own thread.
  void mix(float* interleavedStereo, int frames);
  // Moves every voice on exactly as mix() of as many frames would (place in the clip, loops, the
  // end of a clip), without making a sample: what the null device does when nobody listens.
  void advance(int frames);
  int sampleRate() const { return sampleRate_; }

  // A real device calls attach when it starts pulling and detach when it stops.
  void attachDevice();
  void detachDevice();
  bool deviceAttached() const;
  // The null device's peak meter: while it is on, each frame's samples are mixed and lastPeak()
  // is the largest absolute sample of the last null-device frame (tests listen with it); off, it
  // reads 0 and nothing is mixed for it.
  void setMetering(bool on);
  float lastPeak() const;
  // Keeps a copy of everything mixed from now on, by the device or the null device, up to
  // `maxSeconds` (then one log line, and the rest is not kept): a recording of what was heard.
  void startRecording(double maxSeconds = 600);
  // What was kept so far, interleaved stereo at sampleRate().
  std::vector<float> recording() const;

  // Takes the listener's pose from the world (see AudioListener).
  void onLateFrame(World& world) override;
  void onFrameEnd(World& world) override;

 private:
  struct Voice {
    VoiceId id = 0;
    AudioClipPtr clip;
    std::shared_ptr<AudioGenerator> generator{};
    std::shared_ptr<AudioMixerGroup> output;
    double position = 0;  // frames into the clip (frames made, for a generator)
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool finished = false;
    Spatial spatial;
    float lowPassHz = 0;
    // Mixing-thread state: the pan gains reached at the end of the last block (negative: none
    // yet, start at the target), and the low-pass memory of each channel.
    float panL = -1, panR = -1;
    float lowL = 0, lowR = 0;
  };
  Voice* findLocked(VoiceId id);
  const Voice* findLocked(VoiceId id) const;
  void mixVoiceLocked(Voice& v, float* out, int frames);
  static Component* findEar(World& world);
  // The voice's next frames as recorded into block_ (its clip's channels, or mono from a
  // generator); returns how many frames it had before it ended. Without `write` the voice only
  // moves on (its place, its end) as it would have, and block_ is left alone.
  int readLocked(Voice& v, int frames, int& channels, bool write = true);
  void advanceLocked(int frames);
  // Adds block_ into the output through the voice's low-pass, gain and pan.
  void placeLocked(Voice& v, int channels, int frames, float* out);
  // Brings a mixed block under the ceiling (see mix()).
  void limitLocked(float* out, int frames);

  const int sampleRate_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  int devices_ = 0;
  float lastPeak_ = 0;
  bool metering_ = false;
  bool recording_ = false;
  std::size_t recordLimit_ = 0;  // samples
  std::vector<float> recorded_;
  bool warnedFull_ = false;
  Vec3 ear_{0, 0, 0};
  Vec3 earRight_{1, 0, 0};
  // Main thread: the component the ear was last taken from, and when to look again.
  Ref<Component> earSource_;
  double nextEarSearch_ = 0;
  std::vector<float> block_;  // mixing thread: one voice's frames before they are placed
  float limiterGain_ = 1;     // mixing thread: the output's gain at the end of the last block
  // Null device: real seconds already pulled, and the scratch stream.
  double pulledUntil_ = -1;
  double frameRemainder_ = 0;
  std::vector<float> scratch_;
};

}  // namespace hf
