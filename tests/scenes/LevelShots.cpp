// Pictures of every phase of a level, in a window, for looking at (not a test of the suite):
//   HF_SHOTS_DIR=/tmp/shots xvfb-run -a build/tests/scenes/level_shots [--gtest_filter=*hill_1*]
// Each level is played as the flow tests play it; a PNG is written at each phase.
#include "engine/backend/GlRenderer.h"
#include "engine/backend/Window.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "scenes/GamePlayFixture.h"

#include <cstdlib>
#include <filesystem>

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
    o.hidden = true;
    std::string error;
    auto window = Window::open(o, &error);
    if (!window) GTEST_SKIP() << error;
    renderer_ = &world_->provide<GlRenderer>(std::make_unique<GlRenderer>(std::move(window)));
    world_->emplace<Screen>().qualityLevel = 0;
  }
  void shot(const std::string& phase) {
    frame();
    renderer_->captureNow(dir_ + "/" + GetParam().mode + std::to_string(GetParam().number) + "_" + phase + ".png");
  }
  GlRenderer* renderer_ = nullptr;
  std::string dir_;
};

TEST_P(LevelShots, EveryPhase) {
  open(GetParam().mode, GetParam().number);
  play("wait 1\n");
  shot("1_intro");
  play("click PlayUI/LevelIntroPanel/Card/OnStartLevelClick\nwait 1\n");
  shot("2_fade");
  play("wait 3.3\n");
  shot("3_onfoot");
  play("key w down\n");
  for (int i = 0; i < 600 && !active("FPCanvas/EnterButton"); ++i) frame();
  play("key w up\n");
  shot("4_enter_prompt");
  play("click FPCanvas/EnterButton\nwait 1\n");
  shot("5_in_cab");
  startEngine();
  play("wait 1\n");
  shot("6_engine_on");
  reverseToLoad(9);
  shot("7_reversing");
  reverseToLoad();
  shot("7_at_the_load");
  play("click PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton\nwait 3.7\n");
  shot("8_hitch_view");
  play("click PlayUI/TractorAttachingPanel/OnAttachCar\nwait 4.2\n");
  shot("9_hitched");
  play("key l down\nwait 0.1\nkey l up\n");
  driveTo({layout.route.tow.size() > 1 ? layout.route.tow[1][0] : layout.parkingBay.x,
           layout.route.tow.size() > 1 ? layout.route.tow[1][1] : layout.parkingBay.z},
          6, 8, 25);
  shot("10_towing");
  towToBay();
  play("wait-real 0.5\n");
  shot("11_complete");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelShots,
                         ::testing::Values(Shot{"hill", 1}, Shot{"hill", 2}, Shot{"offroad", 2}, Shot{"city", 1},
                                           Shot{"city", 2}, Shot{"bumpy", 1}, Shot{"hill", 4}),
                         [](const auto& info) { return std::string(info.param.mode) + "_" + std::to_string(info.param.number); });

}  // namespace
}  // namespace hf::test
