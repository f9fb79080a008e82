#pragma once
// The game's mixer asset, one per world, shared by every scene that refers to it:
//   Master
//   ├─ Sfx    exposed as "Sfx": effects (vehicle sounds, the beep, interface one-shots); the sound setting
//   └─ Music  exposed as "Music": the background music, which the sound setting leaves alone
#include "engine/audio/AudioMixer.h"

#include <memory>

namespace hf {
class World;
}

struct GameMixer {
  std::shared_ptr<hf::AudioMixer> mixer;
  std::shared_ptr<hf::AudioMixerGroup> sfx;
  std::shared_ptr<hf::AudioMixerGroup> music;

  // The world's mixer, made on first use.
  static GameMixer& of(hf::World& world);
};
