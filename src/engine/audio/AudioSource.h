#pragma once
// A component that plays clips into the world's mixing core.
//   play()        its own clip from the start (again from the start when it already plays)
//   playOneShot() a clip once at a volume scale, overlapping its own clip and other one-shots
//   stop()        its own clip and every one-shot
// A disabled source, or one on an inactive object, plays nothing; disabling it stops it, and
// enabling it plays its clip again when playOnAwake is set.
// A positional source (setSpatial) is heard from where its object stands, as the listener hears
// it; others (interface sounds, music) are heard alike everywhere. A source with a generator plays
// the generator's sound in place of a clip.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioGenerator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace hf {

class AudioSource : public Component {
 public:
  // Played from the start each time the source is enabled (the object switched on).
  bool playOnAwake = false;

  const AudioClipPtr& clip() const { return clip_; }
  // Takes effect at the next play().
  void setClip(AudioClipPtr clip) { clip_ = std::move(clip); }
  // Linear 0..1; applies at once to what plays.
  float volume() const { return volume_; }
  void setVolume(float v);
  float pitch() const { return pitch_; }
  void setPitch(float p);
  bool loop() const { return loop_; }
  void setLoop(bool on);
  const std::shared_ptr<AudioMixerGroup>& output() const { return output_; }
  // The mixer group this source plays into (null: straight to the output); applies at once.
  void setOutput(std::shared_ptr<AudioMixerGroup> group);

  // Heard from its object's position, full up to `minDistance` metres and fading out to silence
  // at `maxDistance`; applies at once, also to one-shots.
  bool spatial() const { return spatial_; }
  void setSpatial(bool on, float minDistance = 5, float maxDistance = 150);
  float minDistance() const { return minDistance_; }
  float maxDistance() const { return maxDistance_; }
  // One-pole low-pass cut-off in Hz, 0 for none (a muffled engine off the throttle); applies at once.
  float lowPass() const { return lowPass_; }
  void setLowPass(float hz);
  const std::shared_ptr<AudioGenerator>& generator() const { return generator_; }
  // Played by play() in place of the clip; takes effect at the next play().
  void setGenerator(std::shared_ptr<AudioGenerator> g) { generator_ = std::move(g); }

  void play();
  void stop();
  // Nothing when `clip` is null (one log line) or the source is not active and enabled.
  void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
  // True while its own clip plays (one-shots not counted).
  bool isPlaying() const;
  // One-shots still sounding.
  int playingOneShots() const;
  // Seconds into its own clip.
  double time() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // A positional source tells the mixer where it now is.
  void onLateUpdate() override;

 private:
  struct OneShot {
    AudioSystem::VoiceId id;
    float scale;
  };
  AudioSystem* system() const;
  bool mayPlay(const char* what) const;
  void prune() const;
  AudioSystem::Spatial spatialNow() const;
  AudioSystem::VoiceDesc desc(AudioClipPtr clip, float volume, bool loop) const;

  AudioClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  std::shared_ptr<AudioMixerGroup> output_;
  std::shared_ptr<AudioGenerator> generator_;
  bool spatial_ = false;
  float minDistance_ = 5, maxDistance_ = 150;
  float lowPass_ = 0;
  AudioSystem::VoiceId voice_ = 0;
  mutable std::vector<OneShot> oneShots_;
};

}  // namespace hf
