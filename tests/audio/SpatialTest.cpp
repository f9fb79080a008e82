// Sound in space: positional sources heard from the listener (distance and equal-power pan),
// the camera as the ear when no listener is set, the low-pass filter and generator voices.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace hf {
namespace {

AudioClipPtr constant(float value, double seconds) {
  return makeClip("dc", std::vector<float>(std::size_t(seconds * 48000), value));
}

AudioClipPtr sine(float hz, double seconds) {
  std::vector<float> s(std::size_t(seconds * 48000));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * hz * float(i) / 48000);
  return makeClip("sine", std::move(s));
}

// Root-mean-square of one channel of an interleaved stereo block.
float rms(const std::vector<float>& lr, int channel) {
  double sum = 0;
  for (std::size_t i = std::size_t(channel); i < lr.size(); i += 2) sum += double(lr[i]) * lr[i];
  return float(std::sqrt(sum / double(lr.size() / 2)));
}

TEST(SpatialGains, DistanceAndSideAsAListenerHearsThem) {
  const Vec3 ear(0, 0, 0), right(1, 0, 0);
  struct Case {
    const char* name;
    Vec3 at;
    float left, right;
  };
  for (const Case& c : {Case{"ahead within near", {0, 0, 3}, 1, 1}, Case{"behind within near", {0, 0, -3}, 1, 1},
                        Case{"hard right", {4, 0, 0}, 0, std::numbers::sqrt2_v<float>},
                        Case{"hard left", {-4, 0, 0}, std::numbers::sqrt2_v<float>, 0},
                        Case{"at the ear", {0, 0, 0}, 1, 1}, Case{"past the far distance", {0, 0, 200}, 0, 0}}) {
    const Vec2 g = AudioSystem::spatialGains(ear, right, {true, c.at, 5, 150});
    EXPECT_NEAR(g.x, c.left, 1e-4f) << c.name;
    EXPECT_NEAR(g.y, c.right, 1e-4f) << c.name;
  }
  // Equal power: anywhere on a circle inside the near distance the summed power is the same.
  for (float deg = 0; deg < 360; deg += 15) {
    const Vec3 at(3 * std::sin(glm::radians(deg)), 0, 3 * std::cos(glm::radians(deg)));
    const Vec2 g = AudioSystem::spatialGains(ear, right, {true, at, 5, 150});
    EXPECT_NEAR(g.x * g.x + g.y * g.y, 2.0f, 1e-4f) << deg;
  }
  // Farther is fainter, steadily, down to nothing at the far distance.
  float last = 2;
  for (float d = 5; d <= 150; d += 5) {
    const float r = AudioSystem::rolloff(d, 5, 150);
    EXPECT_LE(r, last) << d;
    last = r;
  }
  EXPECT_NEAR(AudioSystem::rolloff(10, 5, 150), 0.5f * (1 - std::pow(5.0f / 145, 2)), 1e-4f);
  EXPECT_EQ(AudioSystem::rolloff(150, 5, 150), 0.0f);
  // Twice the near distance ahead: half as loud on each side (-6 dB) when the far one is remote.
  EXPECT_NEAR(AudioSystem::spatialGains(ear, right, {true, {0, 0, 10}, 5, 1e9f}).x, 0.5f, 1e-3f);
  // Nonsense in, silence out.
  EXPECT_EQ(AudioSystem::spatialGains(ear, right, {true, {std::nanf(""), 0, 0}, 5, 150}), Vec2(0));
}

class SpatialSourceTest : public test::WorldTest {
 protected:
  AudioSource* source(Vec3 at, AudioClipPtr clip) {
    auto* o = w().createObject("Speaker");
    o->transform().localPosition = at;
    auto* s = o->addComponent<AudioSource>();
    s->setClip(std::move(clip));
    s->setLoop(true);
    return s;
  }
  // The next block the device would pull.
  std::vector<float> pull(int frames = 4800) {
    std::vector<float> out(2 * std::size_t(frames));
    AudioSystem::of(w()).mix(out.data(), frames);
    return out;
  }
};

TEST_F(SpatialSourceTest, ASourceToOneSideIsLouderOnThatSideAndFollowsTheListener) {
  AudioSystem::of(w()).attachDevice();  // the test pulls the stream itself
  GameObject* ear = w().createObject("Ear");
  ear->addComponent<AudioListener>();
  auto* s = source({6, 0, 10}, constant(0.25f, 1));
  s->setSpatial(true, 5, 100);
  s->play();
  auto* flat = source({6, 0, 10}, constant(0.25f, 1));  // an interface sound at the same spot
  flat->setVolume(0);
  frames(1);
  pull();  // the pan glides in from where it started
  auto out = pull();
  EXPECT_GT(rms(out, 1), 2 * rms(out, 0));
  // The listener turns around (facing -Z, its right is -X): the source is now on its left.
  ear->transform().localRotation = angleAxis(180, kUp);
  frames(1);
  pull();
  out = pull();
  EXPECT_GT(rms(out, 0), 2 * rms(out, 1));
  // The source moves far away: fainter on both sides.
  const float nearLevel = rms(out, 0);
  s->transform().localPosition = {-60, 0, 0};
  frames(1);
  pull();
  out = pull();
  EXPECT_LT(rms(out, 0), nearLevel * 0.2f);
  EXPECT_GT(rms(out, 0), 0.0f);
  // Unpositioned, it is the same on both sides whatever the listener does.
  s->setSpatial(false);
  pull();
  out = pull();
  EXPECT_NEAR(rms(out, 0), 0.25f, 1e-5f);
  EXPECT_NEAR(rms(out, 1), 0.25f, 1e-5f);
}

TEST_F(SpatialSourceTest, WithoutAListenerTheCameraThePlayerSeesIsTheEar) {
  AudioSystem::of(w()).attachDevice();
  GameObject* follow = w().createObject("FollowCamera");
  follow->addComponent<Camera>();
  follow->transform().localPosition = {0, 0, 0};
  // An inset drawn on top (a minimap) is not where the player stands.
  GameObject* inset = w().createObject("Minimap");
  auto* mini = inset->addComponent<Camera>();
  mini->depth = 5;
  mini->rect = {0.7f, 0.7f, 0.3f, 0.3f};
  inset->transform().localPosition = {100, 0, 0};
  auto* s = source({-3, 0, 0}, constant(0.25f, 1));
  s->setSpatial(true, 5, 100);
  s->play();
  frames(1);
  EXPECT_EQ(AudioSystem::of(w()).listenerPosition(), Vec3(0, 0, 0));
  pull();
  auto out = pull();
  EXPECT_GT(rms(out, 0), 2 * rms(out, 1));
  // A full-screen view drawn over it (the hitch view) takes over within a quarter second.
  GameObject* hitch = w().createObject("HitchCamera");
  hitch->addComponent<Camera>()->depth = 2;
  hitch->transform().localPosition = {-3, 0, -20};
  advance(0.3);
  EXPECT_EQ(AudioSystem::of(w()).listenerPosition(), Vec3(-3, 0, -20));
  // The view switched off, the one below is the ear again at once.
  hitch->setActive(false);
  frames(1);
  EXPECT_EQ(AudioSystem::of(w()).listenerPosition(), Vec3(0, 0, 0));
}

TEST_F(SpatialSourceTest, TheLowPassMufflesHighNotesAndLeavesLowOnes) {
  AudioSystem::of(w()).attachDevice();
  auto* high = source({0, 0, 0}, sine(4000, 1));
  auto* low = source({0, 0, 0}, sine(100, 1));
  low->setVolume(0);
  high->play();
  low->play();
  const float open = rms(pull(), 0);
  high->setLowPass(400);
  pull();
  EXPECT_LT(rms(pull(), 0), open * 0.15f);
  high->setVolume(0);
  low->setVolume(1);
  const float lowOpen = rms(pull(), 0);
  low->setLowPass(400);
  pull();
  EXPECT_GT(rms(pull(), 0), lowOpen * 0.9f);
  high->setLowPass(0);
  high->setVolume(1);
  low->setVolume(0);
  pull();
  EXPECT_NEAR(rms(pull(), 0), open, open * 0.02f);
}

// Counts up from 1: what the mixer pulled, in order.
class Ramp : public AudioGenerator {
 public:
  void render(float* mono, int frames, int) override {
    for (int i = 0; i < frames; ++i) mono[i] = float(++made) * 1e-6f;
  }
  int made = 0;
};

TEST_F(SpatialSourceTest, AGeneratorPlaysInPlaceOfAClipUntilStopped) {
  AudioSystem::of(w()).attachDevice();
  auto ramp = std::make_shared<Ramp>();
  auto* s = w().createObject("Music")->addComponent<AudioSource>();
  s->setGenerator(ramp);
  s->setVolume(0.5f);
  s->play();
  EXPECT_TRUE(s->isPlaying());
  auto out = pull(100);
  EXPECT_FLOAT_EQ(out[0], 0.5e-6f);
  EXPECT_FLOAT_EQ(out[2 * 99 + 1], 0.5f * 100e-6f);
  pull(48000);
  EXPECT_TRUE(s->isPlaying());  // it does not run out
  EXPECT_NEAR(s->time(), 48100.0 / 48000, 1e-9);
  s->stop();
  pull(100);
  EXPECT_EQ(ramp->made, 48100);
}

}  // namespace
}  // namespace hf
