/*
 * Polls a gate's animator bool on each update and turns a change into a one-shot, while a timed
 * scan by tag equips gates as they appear.
 */
#include "audio/GateSound.h"

#include "audio/GameClips.h"
#include "audio/GameMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/Animator.h"

void GateSound::onStart() {
  // Taking the starting state here keeps a gate that begins open from sounding on its first
  // update.
  if (auto* anim = gameObject().getComponent<hf::Animator>()) open_ = anim->getBool(parameter);
}

void GateSound::onUpdate() {
  auto* anim = gameObject().getComponent<hf::Animator>();
  if (!anim) return;
  const bool open = anim->getBool(parameter);
  if (open == open_) return;
  open_ = open;
  if (auto* source = gameObject().getComponent<hf::AudioSource>()) source->playOneShot(GameClips::gate());
}

void addGateSound(hf::GameObject& gate) {
  // The scan meets the same gates again and again; without this check each pass would add another
  // source.
  if (gate.getComponent<GateSound>()) return;
  auto* source = gate.addComponent<hf::AudioSource>();
  // Heard across a yard, gone a field away.
  source->setSpatial(true, 8, 120);
  source->setOutput(GameMixer::of(gate.world()).sfx);
  gate.addComponent<GateSound>();
}

void GateSoundsInScene::onUpdate() {
  const double now = world().time().realtimeSinceStartup;
  if (now < nextLook_) return;
  nextLook_ = now + 0.5;
  for (const char* tag : {"Gate", "Gate2"})
    for (hf::GameObject* gate : world().findAllWithTag(tag))
      if (gate->getComponent<hf::Animator>()) addGateSound(*gate);
}
