#include "scenes/GamePlayFixture.h"

#include "app/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/GearSelector.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/Scenes.h"
#include "state/GameUtils.h"
#include "vehicle/CouplingGuide.h"
#include "vehicle/GamePlay.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hf::test {

namespace {
Vec2 flat(const Vec3& v) { return {v.x, v.z}; }
Vec2 forwardOf(float headingDegrees) {
  const float a = glm::radians(headingDegrees);
  return {std::sin(a), std::cos(a)};
}
// Signed degrees from `from` to `to` (positive: turned to the right, from +z towards +x).
float turn(Vec2 from, Vec2 to) {
  const float a = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
  return -glm::degrees(a);
}
}  // namespace

void GamePlayTest::open(const std::string& mode, int number, int tractorIndex) {
  mode_ = mode;
  scenes::registerScenes();
  auto& store = world_->provide<Prefs>(std::make_unique<Prefs>());
  if (tractorIndex) store.setInt(GameUtils::SELECTED_TRUCK, tractorIndex);
  const char* env = std::getenv("HF_CONTENT_DIR");
  const std::string content = env ? env : "content";
  world_->emplace<scenes::ContentFolder>(scenes::ContentFolder{content});
  layout = levels::readLevelFile(levels::levelFilePath(content, *levels::modeFromName(mode), number));
  ASSERT_TRUE(app::bootIntoLevel(*world_, mode, number));
  frames(1);
}

void GamePlayTest::play(const std::string& script, double maxSeconds) {
  const ScriptOutcome out = runScript(*world_, script, maxSeconds);
  EXPECT_TRUE(out.finished) << "the script ran out of time at line " << out.line;
  EXPECT_EQ(out.exitCode, 0) << out.failure;
}

bool GamePlayTest::active(const char* path) const {
  GameObject* o = find(path);
  return o && o->activeInHierarchy();
}

std::string GamePlayTest::text(const char* path) const {
  GameObject* o = find(path);
  Text* t = o ? o->getComponent<Text>() : nullptr;
  return t ? t->text : "";
}

bool GamePlayTest::ended() const {
  return active("PlayUI/LevelCompletePanel") || active("PlayUI/LevelFailPanel") || active("PlayUI/TimesUpPanel");
}

VehicleController* GamePlayTest::tractor() const {
  GamePlay* gp = GamePlay::Instance;
  return gp ? gp->gameObject().getComponent<VehicleController>() : nullptr;
}

void GamePlayTest::selectGear(float value) {
  if (GameObject* g = find("DriveCanvas/GearSelector"))
    if (auto* s = g->getComponent<Slider>()) s->setValue(value);
}

bool GamePlayTest::walkIn() {
  play("click PlayUI/LevelIntroPanel/Card/OnStartLevelClick\nwait 4.2\nkey w down\n");
  for (int i = 0; i < 60 * 12 && !active("FPCanvas/EnterButton"); ++i) frame();
  play("key w up\n");
  if (!active("FPCanvas/EnterButton")) return false;
  play("click FPCanvas/EnterButton\nwait 0.5\n");
  return active("DriveCanvas");
}

void GamePlayTest::startEngine() { play("click DriveCanvas/OnStartEngineClick\nwait 0.5\n"); }

bool GamePlayTest::reverseToLoad(double maxSeconds) {
  VehicleController* vc = tractor();
  if (!vc) return false;
  selectGear(1);
  const Vec2 f = forwardOf(layout.load.heading);
  const Vec2 right{f.y, -f.x};
  const Vec2 load{layout.load.x, layout.load.z};
  const CouplingGuide* guide = world_->findObjectOfType<CouplingGuide>();
  for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
    if (active("PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton")) {
      vc->controls = {};
      vc->controls.brake = 1;
      return true;
    }
    if (ended()) return false;
    const Transform& t = vc->transform();
    const Vec2 pivot = flat(t.position());
    const Vec2 ahead = flat(t.forward());
    // Across the load's line (metres, right of it seen facing away from the load) and off its heading.
    float across = glm::dot(pivot - load, right);
    float heading = turn(f, glm::normalize(ahead));
    const float along = glm::dot(pivot - load, f);
    // In the zone the guide says it: the ball's offset and the heading error.
    if (guide && std::isfinite(guide->lateralOffset()) && std::isfinite(guide->headingError())) {
      across = guide->lateralOffset();
      heading = guide->headingError();
    }
    // Backing up, the rear goes the way the nose points away from: aim the nose a little to the side
    // the rear must leave, and steer to hold that aim.
    const float limit = along > 14 ? 16.0f : 5.0f;
    const float aim = std::clamp(across * 5.0f, -limit, limit);
    vc->controls.steer = std::clamp((heading - aim) * 0.12f, -1.0f, 1.0f);
    const float want = along > 13 ? 2.5f : 1.2f;
    const float speed = -vc->forwardSpeed();
    vc->controls.throttle = std::clamp(0.25f + (want - speed) * 0.5f, 0.0f, 0.7f);
    vc->controls.brake = speed > want + 0.8f ? 0.4f : 0;
    frame();
  }
  return false;
}

bool GamePlayTest::hitch() {
  play("click PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton\nwait 3.7\nclick PlayUI/TractorAttachingPanel/OnAttachCar\nwait 4.2\n");
  return GamePlay::Instance && GamePlay::Instance->IsTrailerConnected && active("PlayUI/PlayPanel");
}

bool GamePlayTest::driveTo(Vec2 target, float speed, float within, double maxSeconds) {
  VehicleController* vc = tractor();
  if (!vc) return false;
  selectGear(0);
  for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
    if (ended()) return false;
    const Transform& t = vc->transform();
    const Vec2 to = target - flat(t.position());
    if (glm::length(to) < within) return true;
    vc->controls.steer = std::clamp(turn(glm::normalize(flat(t.forward())), glm::normalize(to)) / 25.0f, -1.0f, 1.0f);
    const float v = vc->forwardSpeed();
    vc->controls.throttle = std::clamp(0.3f + (speed - v) * 0.3f, 0.0f, 1.0f);
    vc->controls.brake = v > speed + 1.5f ? 0.5f : 0;
    frame();
  }
  return false;
}

bool GamePlayTest::towToBay(double maxSeconds) {
  VehicleController* vc = tractor();
  if (!vc) return false;
  selectGear(0);
  const auto& route = layout.route.tow;
  const Vec2 bay{layout.parkingBay.x, layout.parkingBay.z};
  std::size_t next = 0;
  for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
    if (ended()) return active("PlayUI/LevelCompletePanel");
    const Transform& t = vc->transform();
    const Vec2 pivot = flat(t.position());
    // The next waypoint still ahead, 6 m of look-ahead.
    while (next + 1 < route.size() && glm::length(Vec2{route[next][0], route[next][1]} - pivot) < 7) ++next;
    const Vec2 target{route[next][0], route[next][1]};
    const Vec2 to = target - pivot;
    const bool last = next + 1 == route.size();
    const float dist = glm::length(bay - pivot);
    const float speed = last ? std::clamp(dist * 0.4f, 0.0f, 4.0f) : 6.0f;
    if (glm::length(to) > 0.5f)
      vc->controls.steer = std::clamp(turn(glm::normalize(flat(t.forward())), glm::normalize(to)) / 25.0f, -1.0f, 1.0f);
    const float v = vc->forwardSpeed();
    const bool stop = last && dist < 1.5f;
    vc->controls.throttle = stop ? 0 : std::clamp(0.3f + (speed - v) * 0.3f, 0.0f, 1.0f);
    vc->controls.brake = stop || v > speed + 1.5f ? 0.6f : 0;
    if (std::getenv("HF_TRACE") && i % 60 == 0)
      std::printf("tow %d: at %.1f %.1f next %zu v %.1f\n", i / 60, pivot.x, pivot.y, next, v);
    frame();
  }
  return false;
}

}  // namespace hf::test
