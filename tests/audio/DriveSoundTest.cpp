// A drive on the test track as a listener hears it, mixed offline: the engine's note follows the
// engine speed (up with the revs, down at each change of range), is softer and duller off the gas,
// a horn to the right is heard on the right, and nothing clips or turns to NaN.
#include "audio/GameClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "support/SoundAnalysis.h"
#include "vehicle/TrackFixture.h"

#include <cstdlib>

namespace hf::test {
namespace {

constexpr int kRate = 48000;
constexpr int kPerFrame = kRate / 60;  // frames of 1/60 s

class DriveSoundTest : public TrackTest {
 protected:
  struct Moment {
    float rpm, load;
    int range;
  };
  // Mono samples of frames [from, to) of the drive.
  std::vector<float> mono(int from, int to, int channel = -1) const {
    std::vector<float> out;
    for (std::size_t i = std::size_t(from) * kPerFrame; i < std::size_t(to) * kPerFrame && 2 * i + 1 < rec.size(); ++i)
      out.push_back(channel < 0 ? 0.5f * (rec[2 * i] + rec[2 * i + 1]) : rec[2 * i + std::size_t(channel)]);
    return out;
  }
  double note(int from, int to) const { return peakFrequency(mono(from, to), kRate, 25, 300); }
  float meanRpm(int from, int to) const {
    double s = 0;
    for (int i = from; i < to; ++i) s += log[std::size_t(i)].rpm;
    return float(s / (to - from));
  }
  std::vector<Moment> log;
  std::vector<float> rec;
};

TEST_F(DriveSoundTest, TheEngineNoteFollowsTheEngineAndAHornIsHeardWhereItStands) {
  seatPlayer();
  auto& audio = AudioSystem::of(w());
  audio.startRecording(60);
  // A parked car sounds its horn 10 m to the right of the tractor for the first 1.5 s.
  GameObject* car = w().createObject("ParkedCar");
  car->transform().localPosition = pos() + tractor->transform().right() * 10.0f;
  auto* horn = car->addComponent<AudioSource>();
  horn->setClip(GameClips::horn());
  horn->setLoop(true);
  horn->setVolume(0.5f);
  horn->setSpatial(true, 5, 150);
  horn->play();
  vc->startEngine();
  // 2 s at idle, 4 s on full gas along the road, 2 s off the gas.
  int frame = 0;
  drive(8.0, [&](VehicleController& v) {
    followRoad(v);
    v.controls.brake = 0;
    v.controls.throttle = frame < 120 ? 0.0f : frame < 360 ? 1.0f : 0.0f;
    if (frame == 90) horn->stop();
    log.push_back({v.engineRpm(), v.engineLoad(), v.gearRange()});
    ++frame;
    return true;
  });
  rec = audio.recording();
  if (const char* path = std::getenv("HF_DRIVE_RECORDING")) writeWav(path, rec, 2, kRate);
  ASSERT_GE(rec.size(), std::size_t(2 * 479 * kPerFrame));
  // The state a frame's sound was mixed with is the one logged for the next frame.
  auto at = [&](int f) { return log[std::size_t(std::min<int>(f + 1, int(log.size()) - 1))]; };

  // Nothing clips (the mixer's clamp is never reached) and every sample is a number.
  float peak = 0;
  for (float s : rec) {
    ASSERT_TRUE(std::isfinite(s));
    peak = std::max(peak, std::abs(s));
  }
  EXPECT_LT(peak, 0.99f);
  EXPECT_GT(peak, 0.05f);

  // The horn to the right: louder on the right; once it stops the engine ahead is even.
  EXPECT_GT(rms(mono(10, 85, 1)), 1.3 * rms(mono(10, 85, 0)));
  const double left = rms(mono(95, 118, 0)), right = rms(mono(95, 118, 1));
  EXPECT_NEAR(left / right, 1.0, 0.05);

  // The note's fundamental is in proportion to the engine speed: idle, then the end of the pull.
  const double idleNote = note(95, 118), fastNote = note(340, 358);
  const float idleRpm = meanRpm(96, 119), fastRpm = meanRpm(341, 359);
  EXPECT_NEAR(idleRpm, vc->tuning.idleRpm, 1);
  EXPECT_GT(fastRpm, 1.8f * idleRpm);
  EXPECT_NEAR(fastNote / idleNote, fastRpm / idleRpm, 0.1 * fastRpm / idleRpm)
      << idleNote << " Hz at " << idleRpm << " rpm, " << fastNote << " Hz at " << fastRpm << " rpm";

  // A change of range up is heard: the note drops with the revs.
  int change = -1;
  for (int f = 121; f < 360 && change < 0; ++f)
    if (at(f).range > at(f - 1).range) change = f;
  ASSERT_GT(change, 0) << "no change of range on the way up";
  const double before = note(change - 10, change), after = note(change + 5, change + 13);
  EXPECT_LT(after, 0.8 * before) << before << " Hz before the change, " << after << " Hz after";

  // Off the gas at speed (the over-run): softer and duller than pulling.
  const auto pulling = mono(330, 358), coasting = mono(390, 420);
  EXPECT_LT(rms(coasting), 0.8 * rms(pulling));
  EXPECT_LT(spectralCentroid(coasting, kRate), 0.8 * spectralCentroid(pulling, kRate));
  EXPECT_EQ(at(400).load, 0.0f);
  EXPECT_GT(at(400).rpm, 1.2f * idleRpm);
}

}  // namespace
}  // namespace hf::test
