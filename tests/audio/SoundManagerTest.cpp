/*
 * Checks how the sound manager lives through scene loads and what its mute, one-shot and
 * reverse-beep calls do. SetUp registers two small scenes, one that builds a manager and one that
 * holds a single plain object; manager() loads the first and returns the instance the tests act
 * on. Results are read from outside the manager: the Sfx level in the mixer, the audio system's
 * voice count and peak, and the state of the sources. The last test loads the game's own scene
 * instead, to check how the manager is wired there.
 */
#include "audio/GameClips.h"
#include "audio/GameMixer.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "scenes/Scenes.h"
#include "support/TestWorld.h"

#include <optional>

namespace {

float sfxDb(hf::World& w) {
  // A start value that no case expects, so a failed read cannot pass for a real level.
  float db = 999;
  EXPECT_TRUE(GameMixer::of(w).mixer->getFloat("Sfx", db));
  return db;
}

// Asks for the manager during its own creation, as a scene controller does.
struct EarlyCaller : hf::Component {
  SoundManager* found = nullptr;
  void onCreate() override { found = SoundManager::instance(); }
};

class SoundManagerTest : public hf::test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    hf::SceneRegistry::add("SmBoot", [](hf::World& w) { addSoundManager(w); });
    hf::SceneRegistry::add("SmPlain", [](hf::World& w) { w.createObject("Ground"); });
  }
  SoundManager& manager() {
    w().loadSceneNow("SmBoot");
    SoundManager* sm = SoundManager::instance();
    EXPECT_NE(sm, nullptr);
    return *sm;
  }
  // Needs the source to be present, so it cannot be used once a test has destroyed it.
  hf::AudioSource& oneShots(SoundManager& sm) { return *sm.gameObject().getComponent<hf::AudioSource>(); }
};

TEST_F(SoundManagerTest, OneManagerSurvivesEveryLoadAndLaterCopiesRemoveThemselves) {
  SoundManager* first = &manager();
  // The plain scene shows that the manager outlives a load that brings none; the boot scene adds a
  // second one, which has to go.
  for (const char* scene : {"SmPlain", "SmBoot", "SmPlain", "SmBoot"}) {
    w().loadScene(scene);
    frames(2);
    EXPECT_EQ(SoundManager::instance(), first) << scene;
    EXPECT_EQ(w().findObjectsOfType<SoundManager>().size(), 1u) << scene;
  }
  // The copy's sources went with it, and its music never started: only the manager's music plays.
  EXPECT_EQ(hf::AudioSystem::of(w()).voiceCount(), 1u);
  // No frame runs after this load, so the extra copy must already be without a voice when the
  // count is read.
  w().loadSceneNow("SmBoot");
  EXPECT_EQ(hf::AudioSystem::of(w()).voiceCount(), 1u);
  EXPECT_TRUE(first->backgroundLoop->isPlaying());
}

TEST_F(SoundManagerTest, AccessorWorksBeforeTheManagersOwnCreation) {
  EarlyCaller* caller = nullptr;
  // The caller is added first, so its onCreate asks for the manager before the manager's own
  // creation has run.
  w().build([&] {
    caller = w().createObject("Menu")->addComponent<EarlyCaller>();
    addSoundManager(w());
  });
  SoundManager* found = caller->found;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, SoundManager::instance());
  EXPECT_TRUE(w().survivesSceneLoads(&found->gameObject()));
  w().loadSceneNow("SmPlain");  // the caller's scene goes; the manager it found stays
  EXPECT_EQ(SoundManager::instance(), found);
}

TEST_F(SoundManagerTest, WithoutAManagerTheAccessorYieldsNone) {
  w().loadSceneNow("SmPlain");
  EXPECT_EQ(SoundManager::instance(), nullptr);
}

TEST_F(SoundManagerTest, StopSoundMutesAndResumeRestoresTheSavedSetting) {
  struct Case {
    std::optional<int> stored;
    float restored;
  };
  // With nothing stored, resuming gives 0 dB; a stored -80 stays as quiet as the mute, and 5 comes
  // back unclamped. The case without a key runs before the others write it.
  for (Case c : {Case{std::nullopt, 0}, Case{0, 0}, Case{-12, -12}, Case{-80, -80}, Case{5, 5}}) {
    world_.reset();
    world_ = std::make_unique<hf::World>();
    SoundManager& sm = manager();
    if (c.stored) hf::prefs().setInt("Sfx", *c.stored);
    sm.StopSound();
    EXPECT_EQ(sfxDb(w()), -80.0f);
    sm.ResumeSound();
    EXPECT_EQ(sfxDb(w()), c.restored) << (c.stored ? *c.stored : 999);
    // Neither writes the preference.
    EXPECT_EQ(hf::prefs().hasKey("Sfx"), c.stored.has_value());
  }
}

TEST_F(SoundManagerTest, MutingSilencesWhatPlaysThroughTheGameGroupButNotTheMusic) {
  SoundManager& sm = manager();
  auto* engine = w().createObject("Engine")->addComponent<hf::AudioSource>();
  // A constant signal makes the peak a direct reading of the gain: 0.5 at 0 dB, about 0.25 at -6
  // dB.
  engine->setClip(hf::makeClip("dc", std::vector<float>(48000, 0.5f)));
  engine->setLoop(true);
  engine->setOutput(sm.gameSound);
  // The music would add to the peak, so it is stopped while the engine is measured.
  sm.backgroundLoop->stop();
  engine->play();
  auto& sys = hf::AudioSystem::of(w());
  sys.setMetering(true);
  frames(2);
  EXPECT_NEAR(sys.lastPeak(), 0.5f, 1e-5f);
  sm.StopSound();
  frames(2);
  EXPECT_EQ(sys.lastPeak(), 0.0f);
  sm.backgroundLoop->play();
  frames(2);
  EXPECT_GT(sys.lastPeak(), 0.0f);  // the music is not an effect
  sm.backgroundLoop->stop();
  // Stored while muted: ResumeSound must read the preference when it is called.
  hf::prefs().setInt("Sfx", -6);
  sm.ResumeSound();
  frames(2);
  EXPECT_NEAR(sys.lastPeak(), 0.5f * hf::dbToGain(-6), 1e-5f);
}

TEST_F(SoundManagerTest, OneShotsOverlapOnTheManagersOwnSource) {
  SoundManager& sm = manager();
  sm.PlayButtonClickSound();
  sm.PlayButtonClickSound();
  sm.PlayTrailerAttachedSound();
  sm.PlaySuccess();
  sm.PlayFailure();
  EXPECT_EQ(oneShots(sm).playingOneShots(), 5);
  EXPECT_TRUE(sm.backgroundLoop->isPlaying());
  advance(1.5);  // every one-shot clip is shorter than this
  EXPECT_EQ(oneShots(sm).playingOneShots(), 0);

  sm.buttonClick = nullptr;
  sm.PlayButtonClickSound();
  EXPECT_EQ(oneShots(sm).playingOneShots(), 0);
  EXPECT_FALSE(hf::Log::contains("without a clip"));  // a missing click is quietly nothing

  // Without a source on its object the one-shots do nothing.
  hf::World& world = w();
  world.destroy(&oneShots(sm));
  sm.PlayTrailerAttachedSound();
  // The one voice left is the background music.
  EXPECT_EQ(hf::AudioSystem::of(world).voiceCount(), 1u);
}

TEST_F(SoundManagerTest, ReverseBeepPlaysAcrossSceneLoadsUntilStopped) {
  SoundManager& sm = manager();
  sm.PlayReverseBeep();
  EXPECT_TRUE(sm.BeepSound->isPlaying());
  w().loadScene("SmPlain");
  advance(5);
  EXPECT_TRUE(sm.BeepSound->isPlaying());
  advance(0.4);
  sm.PlayReverseBeep();  // again: from the beginning
  EXPECT_EQ(sm.BeepSound->time(), 0.0);
  sm.StopReverseBeep();
  EXPECT_FALSE(sm.BeepSound->isPlaying());
  sm.StopReverseBeep();
  EXPECT_FALSE(sm.BeepSound->isPlaying());
}

TEST_F(SoundManagerTest, TheBootSceneHoldsTheManagerWithTheGameMixer) {
  scenes::registerScenes();
  w().loadSceneNow("Loading");
  SoundManager* sm = SoundManager::instance();
  ASSERT_NE(sm, nullptr);
  ASSERT_TRUE(sm->gameSound);
  EXPECT_EQ(&sm->gameSound->mixer(), GameMixer::of(w()).mixer.get());
  EXPECT_TRUE(sm->buttonClick && sm->TrailerAttach && sm->success && sm->failure);
  EXPECT_TRUE(sm->BeepSound && sm->BeepSound->loop());
  EXPECT_TRUE(sm->backgroundLoop && sm->backgroundLoop->isPlaying());
  // The beep shares the group that StopSound mutes, so muting covers it too.
  EXPECT_EQ(sm->BeepSound->output(), sm->gameSound);
}

}  // namespace
