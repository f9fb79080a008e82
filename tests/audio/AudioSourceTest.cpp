/*
 * Plays clips and a generator through AudioSource components and checks their state, play
 * position, voice count and peak level as frames pass. The sources of a test share its world's
 * AudioSystem, so voiceCount and lastPeak speak for the whole world, while isPlaying, time and
 * playingOneShots speak for one source. Tests that expect a level turn metering on first, because
 * without a listener no samples are made and the peak stays 0.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <atomic>

namespace hf {
namespace {

class AudioSourceTest : public test::WorldTest {
 protected:
  // Attack and release are zero, so no fade lowers the level at either end of the tone.
  AudioClipPtr tone(double seconds) {
    return Synth(seconds).note({.length = seconds, .freq = 440, .amp = 0.5f, .attack = 0, .release = 0}).clip("tone");
  }
  AudioSource* source(const char* name = "Speaker") {
    auto* o = w().createObject(name);
    return o->addComponent<AudioSource>();
  }
};

TEST_F(AudioSourceTest, PlaysToTheEndOfItsClipInFrameTime) {
  AudioSystem::of(w()).setMetering(true);
  auto* s = source();
  s->setClip(tone(0.5));
  s->play();
  EXPECT_TRUE(s->isPlaying());
  advance(0.3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.3, 0.02);
  EXPECT_GT(AudioSystem::of(w()).lastPeak(), 0.4f);  // the null device really mixed it
  // Sound runs in real time: a paused game (time scale 0) does not hold it.
  w().time().timeScale = 0;
  // 0.3 s + 0.3 s passes the clip's 0.5 s; in scaled time the position would stay at 0.3 and the
  // source would still play.
  advance(0.3);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, WithNobodyListeningTheNullDeviceMakesNoSampleButTheSoundsRunOn) {
  // Counts the frames it is asked for, which tells a voice that is rendered from one whose time
  // merely moves on.
  struct Counting : AudioGenerator {
    std::atomic<long long> made{0};
    void render(float* mono, int frames, int) override {
      made += frames;
      std::fill(mono, mono + frames, 0.2f);
    }
  };
  auto music = std::make_shared<Counting>();
  auto* m = source("Music");
  m->setGenerator(music);
  m->play();
  auto* s = source();
  s->setClip(tone(0.5));
  s->play();
  auto& sys = AudioSystem::of(w());
  advance(0.3);
  EXPECT_EQ(music->made, 0);
  EXPECT_EQ(sys.lastPeak(), 0.0f);
  EXPECT_NEAR(s->time(), 0.3, 0.02);  // in time as if heard
  EXPECT_TRUE(m->isPlaying());
  advance(0.3);
  EXPECT_FALSE(s->isPlaying());
  // Listened to, by the meter or a recording, the samples are made.
  for (int listener = 0; listener < 2; ++listener) {
    const long long before = music->made;
    if (listener == 0) sys.setMetering(true);
    else sys.startRecording(1);
    advance(0.1);
    // 0.1 s is about 4800 frames at 48 kHz; 4000 leaves room for rounding to whole frames.
    EXPECT_GT(music->made, before + 4000) << listener;
    // Metering goes off after the first round, so in the second the recording is the only
    // listener.
    sys.setMetering(false);
  }
  // The recording is interleaved stereo, two floats to a frame.
  EXPECT_GT(sys.recording().size(), 2u * 4000);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStartAndLoopKeepsGoing) {
  auto* s = source();
  s->setClip(tone(0.5));
  s->setLoop(true);
  s->play();
  advance(0.4);
  s->play();
  EXPECT_NEAR(s->time(), 0.0, 1e-9);
  // Four clip lengths, so the loop has to wrap several times.
  advance(2.0);
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheOwnClip) {
  auto* s = source();
  s->setClip(tone(1.0));
  s->play();
  s->playOneShot(tone(0.2));
  s->playOneShot(tone(0.4), 0.5f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->playingOneShots(), 2);
  // Three voices: the own clip and two one-shots. After 0.3 s the 0.2 s one is over and the 0.4 s
  // one remains.
  EXPECT_EQ(AudioSystem::of(w()).voiceCount(), 3u);
  advance(0.3);
  EXPECT_EQ(s->playingOneShots(), 1);
  EXPECT_TRUE(s->isPlaying());  // one-shots never interrupt the own clip
  s->stop();                    // stop silences everything on the source
  EXPECT_EQ(s->playingOneShots(), 0);
  EXPECT_EQ(AudioSystem::of(w()).voiceCount(), 0u);
  s->playOneShot(nullptr);
  EXPECT_TRUE(Log::contains("playOneShot without a clip"));
}

TEST_F(AudioSourceTest, DisabledSourcesAreSilentAndPlayOnAwakeFollowsActivation) {
  auto* s = source("Engine");
  s->setClip(tone(1.0));
  s->setLoop(true);
  s->playOnAwake = true;
  frames(1);
  EXPECT_FALSE(s->isPlaying());  // it was enabled before it had a clip to play
  // playOnAwake acts on each activation, so switching the object off and on starts the clip that
  // is now set.
  s->gameObject().setActive(false);
  s->gameObject().setActive(true);
  EXPECT_TRUE(s->isPlaying());
  s->gameObject().setActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->play();
  s->playOneShot(tone(0.1));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->playingOneShots(), 0);
  // Activation starts the clip again, so the check below sees disabling stop a playing source.
  s->gameObject().setActive(true);
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndOutputGroupApplyWhilePlaying) {
  auto mixer = AudioMixer::create("Game");
  auto sfx = mixer->addGroup("Sfx");
  mixer->expose("Sfx", sfx);
  auto* s = source();
  // A constant signal makes the peak independent of the play position: 0.5 sample x 0.5 volume =
  // 0.25.
  s->setClip(makeClip("dc", std::vector<float>(48000, 0.5f)));
  s->setLoop(true);
  s->play();
  s->setOutput(sfx);
  s->setVolume(0.5f);
  auto& sys = AudioSystem::of(w());
  sys.setMetering(true);
  frames(2);
  EXPECT_NEAR(sys.lastPeak(), 0.25f, 1e-5f);
  // -80 dB is a gain of exactly 0, hence the exact comparison.
  mixer->setFloat("Sfx", -80);
  frames(2);
  EXPECT_EQ(sys.lastPeak(), 0.0f);
  EXPECT_TRUE(s->isPlaying());  // muted, not stopped
  mixer->setFloat("Sfx", 0);
  frames(2);
  EXPECT_NEAR(sys.lastPeak(), 0.25f, 1e-5f);
}

TEST_F(AudioSourceTest, DestroyingTheObjectStopsItsSounds) {
  auto* s = source();
  s->setClip(tone(1.0));
  s->play();
  w().destroy(&s->gameObject());
  frames(1);
  // The system is asked, not the source, since s must not be used once its object is destroyed.
  EXPECT_EQ(AudioSystem::of(w()).voiceCount(), 0u);
}

}  // namespace
}  // namespace hf
