#pragma once
// A component that plays clips into the world's mixing core.
//   play()        its own clip from the start (again from the start when it already plays)
//   playOneShot() a clip once at a volume scale, overlapping its own clip and other one-shots
//   stop()        its own clip and every one-shot
// A disabled source, or one on an inactive object, plays nothing; disabling it stops it, and
// enabling it plays its clip again when playOnAwake is set.
#include "engine/audio/AudioClip.h"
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

 private:
  struct OneShot {
    AudioSystem::VoiceId id;
    float scale;
  };
  AudioSystem* system() const;
  bool mayPlay(const char* what) const;
  void prune() const;

  AudioClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  std::shared_ptr<AudioMixerGroup> output_;
  AudioSystem::VoiceId voice_ = 0;
  mutable std::vector<OneShot> oneShots_;
};

}  // namespace hf
