/*
 * The first request in a world builds its mixer and groups; later requests find that same
 * instance.
 */
#include "audio/GameMixer.h"

#include "engine/core/World.h"

GameMixer& GameMixer::of(hf::World& world) {
  if (auto* m = world.get<GameMixer>()) return *m;
  auto& m = world.emplace<GameMixer>();
  m.mixer = hf::AudioMixer::create("GameMixer");
  m.sfx = m.mixer->addGroup("Sfx");
  m.music = m.mixer->addGroup("Music");
  m.mixer->expose("Sfx", m.sfx);
  m.mixer->expose("Music", m.music);
  return m;
}
