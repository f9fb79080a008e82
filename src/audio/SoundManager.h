#pragma once
// The one long-lived audio component: interface and event one-shots, the reverse beep, the music
// source, and the game's mixer group whose exposed "Sfx" attenuation is the sound setting.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

#include <memory>

namespace hf {
class GameObject;
class World;
}  // namespace hf

class SoundManager : public hf::Component {
 public:
  // Set in the scene.
  std::shared_ptr<hf::AudioMixerGroup> gameSound;  // its mixer exposes "Sfx" (dB)
  hf::Ref<hf::AudioSource> backgroundLoop;         // plays its music by itself; code sets its volume
  hf::Ref<hf::AudioSource> BeepSound;              // the reverse beep, started and stopped by code
  hf::AudioClipPtr buttonClick;
  hf::AudioClipPtr TrailerAttach;
  hf::AudioClipPtr failure;
  hf::AudioClipPtr success;

  // The registered manager; found among the loaded scenes when none is registered; null when none exists.
  static SoundManager* instance();

  void PlayButtonClickSound();
  void PlayTrailerAttachedSound();
  void PlaySuccess();
  void PlayFailure();
  void PlayReverseBeep();
  void StopReverseBeep();
  // "Sfx" to -80 dB, the mixer's silence.
  void StopSound();
  // "Sfx" to the saved setting (preference "Sfx", dB, default 0).
  void ResumeSound();

  void onCreate() override;

 private:
  void playOnce(const hf::AudioClipPtr& clip);
  static hf::Ref<SoundManager> _instance;
};

// Builds the sound manager's object as the boot scene holds it: the manager with the game mixer's
// "Sfx" group, its one-shot source, the looping reverse beep and the music (the soundtrack, whose
// mood follows the scene), with the game's clips.
hf::GameObject* addSoundManager(hf::World& world);
