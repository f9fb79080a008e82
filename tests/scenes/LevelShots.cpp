// Pictures of every phase of a level, in a window, for looking at (not a test of the suite):
//   HF_SHOTS_DIR=/tmp/shots [HF_SHOTS_SIZE=854x480] xvfb-run -a build/tests/scenes/level_shots [--gtest_filter=*hill_1*]
// Each level is played as the flow tests play it; a PNG is written at each phase: the intro, the
// fade, on foot, the enter prompt, in the cab, the engine on, the pause panel, reversing, the
// hitch zone with the coupling guide, at the load, the hitch view, hitched, a gate, towing, the
// bay and the completion panel; and, in a second run of the level, the fail panel after a drive
// into water. The four looks are hill levels 1 to 4 (green, snow, rain, night). What the player
// heard goes to a WAV beside the pictures (hill1.wav, hill1_fail.wav: the stereo mix at 48 kHz;
// `sox hill1.wav -n spectrogram` draws it).
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/backend/GlRenderer.h"
#include "engine/backend/Window.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/GamePlayFixture.h"
#include "vehicle/GamePlay.h"

#include <glm/geometric.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace hf::test {
namespace {

struct Shot {
  const char* mode;
  int number;
};

class LevelShots : public GamePlayTest, public ::testing::WithParamInterface<Shot> {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    const char* dir = std::getenv("HF_SHOTS_DIR");
    dir_ = dir ? dir : "/tmp/level-shots";
    std::filesystem::create_directories(dir_);
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    if (const char* size = std::getenv("HF_SHOTS_SIZE")) std::sscanf(size, "%dx%d", &o.width, &o.height);
    o.hidden = true;
    std::string error;
    auto window = Window::open(o, &error);
    if (!window) GTEST_SKIP() << error;
    renderer_ = &world_->provide<GlRenderer>(std::make_unique<GlRenderer>(std::move(window)));
    world_->emplace<Screen>().qualityLevel = 0;
    AudioSystem::of(*world_).startRecording();
  }
  void TearDown() override {
    if (renderer_) {
      const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      const std::string wav = dir_ + "/" + GetParam().mode + std::to_string(GetParam().number) +
                              (test.rfind("IntoTheWater", 0) == 0 ? "_fail" : "") + ".wav";
      EXPECT_TRUE(writeWav(wav, AudioSystem::of(*world_).recording(), 2, AudioSystem::kSampleRate)) << wav;
    }
    WorldTest::TearDown();
  }
  void shot(const std::string& phase, bool step = true) {
    if (step) world_->step(1.0 / 60);
    renderer_->captureNow(dir_ + "/" + GetParam().mode + std::to_string(GetParam().number) + "_" + phase + ".png");
  }
  // Once, the first frame `when` holds.
  void shotWhen(const std::string& phase, bool when) {
    if (when && taken_.insert(phase).second) shot(phase, false);
  }
  Vec2 pivot() { return Vec2(tractor()->transform().position().x, tractor()->transform().position().z); }
  GlRenderer* renderer_ = nullptr;
  std::string dir_;
  std::set<std::string> taken_;
};

TEST_P(LevelShots, EveryPhase) {
  open(GetParam().mode, GetParam().number);
  play("wait 1\n");
  shot("01_intro");
  play("click PlayUI/LevelIntroPanel/Card/OnStartLevelClick\nwait 1\n");
  shot("02_fade");
  play("wait 3.3\n");
  shot("03_onfoot");
  play("key w down\n");
  for (int i = 0; i < 600 && !active("FPCanvas/EnterButton"); ++i) frame();
  play("key w up\n");
  shot("04_enter_prompt");
  play("click FPCanvas/EnterButton\nwait 1\n");
  shot("05_in_cab");
  startEngine();
  play("wait 1\n");
  shot("06_engine_on");
  play("click PlayUI/PlayPanel/OnPauseClick\nwait-real 2\n");
  shot("07_pause_advert");
  play("key escape down\nwait-real 0.1\nkey escape up\nwait-real 1.2\n");
  shot("08_pause");
  play("click **/PausePanel/**/OnResumeClick\nwait 0.5\n");
  int frames = 0;
  watch = [&] {
    ++frames;
    shotWhen("09_reversing", frames == 4 * 60);
    shotWhen("10_guide", active("PlayUI/PlayPanel/CouplingGuide") && tractor() && tractor()->forwardSpeed() < -0.5f);
  };
  ASSERT_TRUE(reverseToLoad());
  watch = nullptr;
  shot("11_at_the_load");
  play("click PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton\nwait 3.7\n");
  shot("12_hitch_view");
  play("click PlayUI/TractorAttachingPanel/OnAttachCar\nwait 4.2\n");
  shot("13_hitched");
  play("key l down\nwait 0.1\nkey l up\n");
  frames = 0;
  watch = [&] {
    ++frames;
    for (const auto& g : layout.gates) shotWhen("14_gate", glm::length(pivot() - Vec2(g.x, g.z)) < 5);
    shotWhen("15_towing", frames == 20 * 60);
    // In each later bend of the route, where the load swings out of the tractor's line.
    for (std::size_t k = 2; k + 1 < layout.route.tow.size(); ++k)
      shotWhen("15_towing_bend" + std::to_string(k),
               glm::length(pivot() - Vec2(layout.route.tow[k][0], layout.route.tow[k][1])) < 4);
    shotWhen("16_bay", glm::length(pivot() - Vec2(layout.parkingBay.x, layout.parkingBay.z)) < 6);
  };
  ASSERT_TRUE(towToBay());
  watch = nullptr;
  play("wait-real 2.5\nkey escape down\nwait-real 0.1\nkey escape up\nwait-real 1.2\n");
  shot("17_complete");
}

TEST_P(LevelShots, IntoTheWater) {
  open(GetParam().mode, GetParam().number);
  if (layout.water.empty()) GTEST_SKIP() << "no water in this level";
  ASSERT_TRUE(walkIn());
  startEngine();
  driveTo({layout.water[0].x, layout.water[0].z}, 5, 0.5f, 40);
  play("wait-real 2.5\nkey escape down\nwait-real 0.1\nkey escape up\nwait-real 1.2\n");
  shot("18_fail");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelShots,
                         ::testing::Values(Shot{"hill", 1}, Shot{"hill", 2}, Shot{"hill", 3}, Shot{"hill", 4},
                                           Shot{"offroad", 1}, Shot{"city", 1}, Shot{"city", 2}, Shot{"bumpy", 1}),
                         [](const auto& info) { return std::string(info.param.mode) + "_" + std::to_string(info.param.number); });

}  // namespace
}  // namespace hf::test
