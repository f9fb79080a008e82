#include "engine/audio/AudioGenerator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace hf {
namespace {

AudioClipPtr constant(float value, double seconds, int channels = 1) {
  return makeClip("dc", std::vector<float>(std::size_t(seconds * 48000) * channels, value), channels);
}

TEST(Decibels, ConvertBothWaysWithSilenceAtMinus80) {
  struct Case {
    float db, gain;
  };
  for (Case c : {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{-40, 0.01f}, Case{20, 10},
                 Case{-80, 0}, Case{-120, 0}}) {
    EXPECT_NEAR(dbToGain(c.db), c.gain, 1e-4f) << c.db;
    if (c.gain > 0) {
      EXPECT_NEAR(gainToDb(c.gain), c.db, 1e-3f) << c.gain;
    }
  }
  EXPECT_EQ(dbToGain(-80), 0.0f);  // exactly silent, not merely quiet
  EXPECT_EQ(gainToDb(0), -80.0f);
  EXPECT_EQ(dbToGain(40), 10.0f);  // louder than +20 dB is held at +20
}

TEST(Mixer, ExposedParameterIsSetAndReadByNameAndClamped) {
  auto mixer = AudioMixer::create("Game");
  auto sfx = mixer->addGroup("Sfx");
  mixer->expose("Sfx", sfx);
  float db = 123;
  EXPECT_TRUE(mixer->getFloat("Sfx", db));
  EXPECT_EQ(db, 0.0f);
  EXPECT_TRUE(mixer->setFloat("Sfx", -12.5f));
  EXPECT_TRUE(mixer->getFloat("Sfx", db));
  EXPECT_EQ(db, -12.5f);
  EXPECT_EQ(sfx->volumeDb(), -12.5f);
  EXPECT_TRUE(mixer->setFloat("Sfx", -200));
  mixer->getFloat("Sfx", db);
  EXPECT_EQ(db, -80.0f);
  EXPECT_FALSE(mixer->setFloat("Sfx", std::nanf("")));
  mixer->getFloat("Sfx", db);
  EXPECT_EQ(db, -80.0f);
  db = 7;
  EXPECT_FALSE(mixer->getFloat("Music", db));
  EXPECT_FALSE(mixer->setFloat("sfx", 0));  // names are case-sensitive
  EXPECT_EQ(db, 7.0f);
}

TEST(Mixer, GroupsMultiplyUpToTheMaster) {
  auto mixer = AudioMixer::create("Game");
  auto music = mixer->addGroup("Music");
  auto quiet = mixer->addGroup("Quiet", music);
  music->setVolumeDb(-6.0206f);
  quiet->setVolumeDb(-6.0206f);
  mixer->master()->setVolumeDb(-20);
  EXPECT_NEAR(quiet->effectiveGain(), 0.25f * 0.1f, 1e-5f);
  EXPECT_EQ(quiet->parent(), music.get());
  EXPECT_EQ(mixer->findGroup("Quiet"), quiet);
  EXPECT_EQ(mixer->findGroup("None"), nullptr);
  // A group handed out keeps its mixer alive.
  std::weak_ptr<AudioMixer> weak = mixer;
  mixer.reset();
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(&quiet->mixer(), weak.lock().get());
}

struct MixCase {
  const char* name;
  float groupDb;
  float volume;
  float expected;  // output sample for a 0.5 constant clip
};

void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

class MixLevels : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixLevels, SourcesIntoGroupsIntoTheOutput) {
  const MixCase& c = GetParam();
  AudioSystem sys;
  auto mixer = AudioMixer::create("Game");
  auto g = mixer->addGroup("Sfx");
  g->setVolumeDb(c.groupDb);
  sys.start({constant(0.5f, 0.1), c.volume, 1, false, g});
  std::vector<float> out(2 * 256, -9);
  // Below the ceiling from the first sample; above it, once the limiter has taken it down.
  sys.mix(out.data(), 256);
  if (c.expected < AudioSystem::kCeiling) {
    for (float s : out) ASSERT_NEAR(s, c.expected, 1e-5f);
  }
  sys.mix(out.data(), 256);
  for (float s : out) ASSERT_NEAR(s, c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Audio, MixLevels,
                         ::testing::Values(MixCase{"full", 0, 1, 0.5f}, MixCase{"half", -6.0206f, 1, 0.25f},
                                           MixCase{"volume", 0, 0.5f, 0.25f}, MixCase{"silence", -80, 1, 0.0f},
                                           MixCase{"boost_limited", 20, 1, AudioSystem::kCeiling}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AudioSystem, VoicesSumPlayToTheirEndAndLoop) {
  AudioSystem sys;
  auto once = sys.start({constant(0.25f, 0.01), 1, 1, false, nullptr});  // 480 frames
  auto looped = sys.start({constant(0.25f, 0.01), 1, 1, true, nullptr});
  std::vector<float> out(2 * 400);
  sys.mix(out.data(), 400);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  EXPECT_TRUE(sys.playing(once));
  sys.mix(out.data(), 400);
  // The first voice ended at frame 480 of 800: 80 frames of both, then only the loop.
  EXPECT_NEAR(out[2 * 79], 0.5f, 1e-6f);
  EXPECT_NEAR(out[2 * 80], 0.25f, 1e-6f);
  EXPECT_FALSE(sys.playing(once));
  EXPECT_TRUE(sys.playing(looped));
  EXPECT_NEAR(sys.position(looped), 320.0 / 48000, 1e-9);
  sys.stop(looped);
  EXPECT_FALSE(sys.playing(looped));
  sys.mix(out.data(), 400);
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_EQ(sys.start({nullptr, 1, 1, false, nullptr}), 0u);
}

// Two loud sounds at once (a gate beside the camera over the engine at full pull): the sum is
// turned down as a whole, so it keeps its shape instead of being clipped flat, and once the loud part
// is over the output comes back to full level.
TEST(AudioSystem, ALoudSumIsTurnedDownWholeAndComesBackWhenItIsQuieter) {
  constexpr int kBlock = 512;
  std::vector<float> wave(48000);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = 0.7f * std::sin(2 * float(std::numbers::pi) * 440 * float(i) / 48000);
  auto sine = makeClip("sine", wave, 1);
  AudioSystem sys;
  const auto a = sys.start({sine, 1, 1, true, nullptr});
  const auto b = sys.start({sine, 1, 1, true, nullptr});  // in phase: peaks of 1.4
  std::vector<float> out(2 * kBlock);
  float peak = 0;
  for (int block = 0; block < 40; ++block) {
    sys.mix(out.data(), kBlock);
    if (block == 0) continue;  // the attack
    // Every frame is the sum times one gain for the block: the wave's shape is kept.
    const float gain = out[2 * (kBlock - 1)] / (2 * wave[std::size_t(block * kBlock + kBlock - 1) % wave.size()]);
    EXPECT_GT(gain, 0.55f);
    for (int f = 0; f < kBlock; ++f) {
      const float sum = 2 * wave[std::size_t(block * kBlock + f) % wave.size()];
      ASSERT_NEAR(out[2 * f], gain * sum, 2e-3f) << "block " << block << ", frame " << f;
      ASSERT_EQ(out[2 * f], out[2 * f + 1]);
      peak = std::max(peak, std::abs(out[2 * f]));
    }
  }
  EXPECT_LE(peak, AudioSystem::kCeiling + 1e-4f);
  EXPECT_GT(peak, AudioSystem::kCeiling - 0.01f);
  // The loud part ends; a quiet sound is back at its own level within a second.
  sys.stop(a);
  sys.stop(b);
  sys.start({constant(0.25f, 2), 1, 1, false, nullptr});
  for (int block = 0; block < 94; ++block) sys.mix(out.data(), kBlock);
  EXPECT_NEAR(out[0], 0.25f, 0.005f);
  EXPECT_NEAR(out[2 * kBlock - 1], 0.25f, 0.005f);
}

TEST(AudioSystem, ARunawayOfSoundsIsBounded) {
  Log::setCapture(true);
  Log::clearCaptured();
  AudioSystem sys;
  auto clip = constant(0.001f, 1);
  int accepted = 0;
  for (int i = 0; i < 300; ++i) accepted += sys.start({clip, 1, 1, false, nullptr}) != 0;
  EXPECT_EQ(accepted, int(AudioSystem::kMaxVoices));
  EXPECT_EQ(Log::count("further sounds are dropped"), 1);
  // Once some have finished there is room again.
  std::vector<float> out(2 * 48000);
  sys.mix(out.data(), 48000);
  EXPECT_NE(sys.start({clip, 1, 1, false, nullptr}), 0u);
}

TEST(AudioSystem, StereoClipsKeepTheirChannelsAndPitchChangesTheRate) {
  AudioSystem sys;
  auto clip = makeClip("lr", {0.1f, -0.2f, 0.1f, -0.2f, 0.1f, -0.2f, 0.1f, -0.2f}, 2);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), 4u);
  auto id = sys.start({clip, 1, 2, false, nullptr});
  float out[2];
  sys.mix(out, 1);
  EXPECT_FLOAT_EQ(out[0], 0.1f);
  EXPECT_FLOAT_EQ(out[1], -0.2f);
  EXPECT_TRUE(sys.playing(id));
  sys.mix(out, 1);
  EXPECT_FALSE(sys.playing(id));  // twice the rate: 4 frames gone after 2 output frames
  EXPECT_EQ(makeClip("bad", {0.0f}, 3), nullptr);
}

TEST(AudioSystem, AdvancingMovesEveryVoiceOnAsMixingWouldWithoutMakingASample) {
  struct Counting : AudioGenerator {
    long long made = 0;
    void render(float* mono, int frames, int) override {
      made += frames;
      std::fill(mono, mono + frames, 0.1f);
    }
  };
  // One system mixes, the other only advances; both get the same voices and the same changes.
  AudioSystem mixed, advanced;
  auto loopAt44k = makeClip("loop", std::vector<float>(1000, 0.01f), 1, 44100);
  auto stereo = makeClip("stereo", std::vector<float>(2 * 777, 0.01f), 2);
  auto once = constant(0.01f, 0.05);
  auto musicA = std::make_shared<Counting>(), musicB = std::make_shared<Counting>();
  std::vector<AudioSystem::VoiceId> ids;
  for (AudioSystem* sys : {&mixed, &advanced}) {
    ids.push_back(sys->start({loopAt44k, 1, 1.37f, true, nullptr}));
    ids.push_back(sys->start({stereo, 1, 0.7f, true, nullptr}));
    ids.push_back(sys->start({once, 1, 1.1f, false, nullptr}));
    AudioSystem::VoiceDesc music;
    music.generator = sys == &mixed ? musicA : musicB;
    ids.push_back(sys->start(music));
  }
  const std::size_t n = ids.size() / 2;
  std::vector<float> out(2 * 4096);
  int block = 0;
  for (int frames : {1, 517, 4096, 33, 2048, 1, 999, 4096, 4096, 250}) {
    mixed.mix(out.data(), frames);
    advanced.advance(frames);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(mixed.playing(ids[i]), advanced.playing(ids[n + i])) << "voice " << i << " block " << block;
      EXPECT_EQ(mixed.position(ids[i]), advanced.position(ids[n + i])) << "voice " << i << " block " << block;
    }
    if (++block == 4) {
      mixed.setPitch(ids[0], 0.5f);
      advanced.setPitch(ids[n], 0.5f);
      mixed.setLoop(ids[1], false);
      advanced.setLoop(ids[n + 1], false);
    }
  }
  EXPECT_FALSE(advanced.playing(ids[n + 2]));  // the one-shot ended on its own
  EXPECT_FALSE(advanced.playing(ids[n + 1]));  // and so did the stereo clip once it stopped looping
  EXPECT_TRUE(advanced.playing(ids[n]));
  EXPECT_GT(advanced.position(ids[n + 3]), 0.3);  // the music's time runs on
  EXPECT_EQ(musicA->made, 1 + 517 + 4096 + 33 + 2048 + 1 + 999 + 4096 + 4096 + 250);
  EXPECT_EQ(musicB->made, 0);  // but nobody asked it for a sample
}

TEST(AudioSystem, ADeviceThreadCanPullWhileTheGameStartsAndStopsVoices) {
  AudioSystem sys;
  sys.attachDevice();
  auto clip = constant(0.01f, 0.05);
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<float> out(2 * 256);
    while (!done) {
      sys.mix(out.data(), 256);
      for (float s : out) ASSERT_TRUE(s >= -1 && s <= 1);
    }
  });
  std::vector<AudioSystem::VoiceId> ids;
  for (int i = 0; i < 2000; ++i) {
    ids.push_back(sys.start({clip, 0.5f, 1, i % 3 == 0, nullptr}));
    if (i % 2) sys.stop(ids[i / 2]);
    sys.setVolume(ids.back(), 0.25f);
  }
  done = true;
  device.join();
  for (auto id : ids) sys.stop(id);
  EXPECT_EQ(sys.voiceCount(), 0u);
}

}  // namespace
}  // namespace hf
