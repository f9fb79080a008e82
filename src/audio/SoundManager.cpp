#include "audio/SoundManager.h"

#include "audio/GameClips.h"
#include "audio/GameMixer.h"
#include "audio/GateSound.h"
#include "audio/SceneMusic.h"
#include "audio/Soundtrack.h"
#include "engine/core/GameObject.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

hf::Ref<SoundManager> SoundManager::_instance;

SoundManager* SoundManager::instance() { return hf::findSingleInstance(_instance); }

// A copy authored in a later scene removes itself.
void SoundManager::onCreate() { hf::claimSingleInstance(_instance, *this); }

void SoundManager::playOnce(const hf::AudioClipPtr& clip) {
  // The one-shot source is looked up afresh each time: the object may have lost or gained it.
  if (auto* source = gameObject().getComponent<hf::AudioSource>()) source->playOneShot(clip, 1.0f);
}

void SoundManager::PlayButtonClickSound() {
  if (buttonClick) playOnce(buttonClick);
}

void SoundManager::PlayTrailerAttachedSound() { playOnce(TrailerAttach); }

void SoundManager::PlaySuccess() { playOnce(success); }

void SoundManager::PlayFailure() { playOnce(failure); }

void SoundManager::PlayReverseBeep() {
  if (auto* beep = BeepSound.get()) beep->play();
}

void SoundManager::StopReverseBeep() {
  if (auto* beep = BeepSound.get()) beep->stop();
}

void SoundManager::StopSound() {
  if (gameSound) gameSound->mixer().setFloat("Sfx", hf::kSilenceDb);
}

void SoundManager::ResumeSound() {
  if (gameSound) gameSound->mixer().setFloat("Sfx", static_cast<float>(hf::prefs().getInt("Sfx", 0)));
}

hf::GameObject* addSoundManager(hf::World& world) {
  auto& mixer = GameMixer::of(world);
  hf::GameObject* object = nullptr;
  // Fields are all set before the creation and enable hooks run, as in a scene load.
  world.build([&] {
    object = world.createObject("SoundManager");
    // The manager's creation runs first, so a copy removes itself before its music starts.
    auto* manager = object->addComponent<SoundManager>();
    object->addComponent<GateSoundsInScene>();
    auto* oneShots = object->addComponent<hf::AudioSource>();
    oneShots->setOutput(mixer.sfx);

    auto* beep = world.createObject("BeepSound", object)->addComponent<hf::AudioSource>();
    beep->setClip(GameClips::reverseBeep());
    beep->setLoop(true);
    beep->setOutput(mixer.sfx);

    hf::GameObject* musicObject = world.createObject("BackgroundMusic", object);
    auto* music = musicObject->addComponent<hf::AudioSource>();
    // Composed as it plays (the same soundtrack every run, so recordings compare); the game's own
    // random numbers are left alone.
    auto soundtrack = std::make_shared<Soundtrack>(1, SceneMusic::moodFor(world.activeSceneName()));
    music->setGenerator(soundtrack);
    musicObject->addComponent<SceneMusic>()->soundtrack = soundtrack;
    music->playOnAwake = true;
    music->setVolume(0.6f);
    music->setOutput(mixer.music);

    manager->gameSound = mixer.sfx;
    manager->backgroundLoop = music;
    manager->BeepSound = beep;
    manager->buttonClick = GameClips::buttonClick();
    manager->TrailerAttach = GameClips::hitchClank();
    manager->failure = GameClips::failure();
    manager->success = GameClips::success();
  });
  return object;
}
