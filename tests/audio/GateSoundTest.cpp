// A gate is heard opening and closing, from where it stands, through the game's effects group.
#include "audio/GameMixer.h"
#include "audio/GateSound.h"
#include "audio/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/effects/Animator.h"
#include "support/TestWorld.h"

namespace {

class GateSoundTest : public hf::test::WorldTest {};

TEST_F(GateSoundTest, PlaysWhenTheGateOpensAndWhenItClosesFromTheGatesPlace) {
  hf::GameObject* gate = nullptr;
  w().build([&] {
    gate = w().createObject("Gate");
    gate->transform().localPosition = {12, 0, 4};
    gate->addComponent<hf::Animator>()->addBool("GateOpen", false);
    addGateSound(*gate);
  });
  auto* sound = gate->getComponent<hf::AudioSource>();
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->spatial());
  // Sharing the sfx group means that group's volume also governs the gate.
  EXPECT_EQ(sound->output(), GameMixer::of(w()).sfx);
  frames(5);
  EXPECT_EQ(sound->playingOneShots(), 0);  // shut from the start: nothing to hear
  gate->getComponent<hf::Animator>()->setBool("GateOpen", true);
  frames(2);
  // The sound is a one-shot started by the change of GateOpen, so it is counted by playingOneShots
  // and not by isPlaying.
  EXPECT_EQ(sound->playingOneShots(), 1);
  frames(5);
  EXPECT_EQ(sound->playingOneShots(), 1);  // once per change, not every frame it is open
  // Long enough for the opening sound to end, so the one-shot counted after closing can only be
  // the closing sound.
  advance(2.0);
  EXPECT_EQ(sound->playingOneShots(), 0);
  gate->getComponent<hf::Animator>()->setBool("GateOpen", false);
  frames(2);
  EXPECT_EQ(sound->playingOneShots(), 1);
}

TEST_F(GateSoundTest, TheSoundManagerGivesEveryGateOfALoadedSceneItsSound) {
  addSoundManager(w());
  hf::GameObject *gate = nullptr, *gate2 = nullptr, *sign = nullptr;
  w().build([&] {
    // The sign gets the same animator and GateOpen parameter as the gates, so only its tag can
    // keep it from being given a sound.
    for (auto [o, tag] : {std::pair{&gate, "Gate"}, std::pair{&gate2, "Gate2"}, std::pair{&sign, "Untagged"}}) {
      *o = w().createObject(tag);
      (*o)->setTag(tag);
      (*o)->addComponent<hf::Animator>()->addBool("GateOpen", false);
    }
  });
  // The test never calls addGateSound here; the manager needs running frames to find the gates by
  // itself.
  advance(1.0);
  EXPECT_NE(gate->getComponent<GateSound>(), nullptr);
  EXPECT_NE(gate2->getComponent<GateSound>(), nullptr);
  EXPECT_EQ(sign->getComponent<GateSound>(), nullptr);
  // Once each, however long the scene runs.
  advance(2.0);
  // A second AudioSource here would mean the manager had fitted the same gate again on a later
  // pass.
  EXPECT_EQ(gate->getComponents<hf::AudioSource>().size(), 1u);
  // Opening gate2 shows that the sound it was given follows its animator, beyond merely being
  // attached.
  gate2->getComponent<hf::Animator>()->setBool("GateOpen", true);
  frames(2);
  EXPECT_EQ(gate2->getComponent<hf::AudioSource>()->playingOneShots(), 1);
}

}  // namespace
