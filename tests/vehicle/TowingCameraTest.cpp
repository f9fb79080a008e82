// The follow camera while towing on the test track: through the bend and round a full-lock turn
// the tractor is never hidden from it and the load stays in the picture.
#include "TrackFixture.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/FollowCamera.h"
#include "scenes/Vehicles.h"

#include <limits>

namespace hf::test {
namespace {

// The load, and the towing view a level might set: the track's flatbed at its own view, a high
// stack of hay bales with the camera set close and low, where a camera that only followed would sit
// in the bales, and the bus at the raised view the game gives it, long enough to swing in between
// the camera and the tractor in the turn.
struct Rig {
  const char* name;
  scenes::TrailerKind kind;
  float distance, height;
  bool bus = false;
};

// How far `p` is from the nearest solid collider of `load` (a box on its own axes, any other shape
// by its bounds); 0 inside one.
float clearanceFromLoad(GameObject& load, const Vec3& p, std::string* nearest) {
  float best = std::numeric_limits<float>::infinity();
  for (Collider* c : load.getComponentsInChildren<Collider>()) {
    if (c->isTrigger() || !c->isActiveAndEnabled()) continue;
    float d;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      const Vec3 local(glm::inverse(c->gameObject().transform().localToWorld()) * Vec4(p, 1));
      d = glm::length(glm::max(glm::abs(local - box->center()) - box->size() * 0.5f, Vec3(0)));
    } else {
      const Bounds b = c->bounds();
      d = glm::length(glm::max(glm::max(b.min - p, p - b.max), Vec3(0)));
    }
    if (d < best) {
      best = d;
      if (nearest) *nearest = c->gameObject().name();
    }
  }
  return best;
}

class TowingCameraTest : public TrackTest, public ::testing::WithParamInterface<Rig> {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    seatPlayer();
    trailer = w().find("Trailer");
    ASSERT_NE(trailer, nullptr);
    if (GetParam().bus) {
      trailer = busInPlaceOfTrailer(scenes::TowedCarDef{}.mass);
      ASSERT_NE(trailer, nullptr);
    } else if (GetParam().kind != scenes::TrailerKind::Flatbed) {
      scenes::TrailerDef def;
      def.kind = GetParam().kind;
      def.position = trailer->transform().position();
      w().destroy(trailer);
      frames(1);
      w().build([&] { trailer = scenes::buildTowedTrailer(w(), def); });
      frames(10);
    }
    GameObject* cam = w().find("DriveCamera");
    ASSERT_NE(cam, nullptr);
    camera = cam->getComponent<Camera>();
    follow = cam->getComponent<FollowCamera>();
    follow->distance = GetParam().distance;
    follow->height = GetParam().height;
    // Backed up to the trailer's eye and hitched, as the attach button does.
    body->teleport({0, 0, scenes::track::kTrailerEyeZ + scenes::track::kTractorHitchOffset + 0.04f}, Quat(1, 0, 0, 0));
    frames(30);
    scenes::hitchTrailer(*trailer, *tractor);
    advance(2.0);
    vc->startEngine();
  }
  // Solid colliders between the camera and the tractor's aim point, the tractor's own left out.
  int hiddenBy(std::string* what) {
    const Vec3 from = follow->transform().position();
    const Vec3 to = tractor->transform().position() + Vec3(0, follow->lookHeight, 0);
    const float len = glm::distance(from, to);
    int n = 0;
    for (const RaycastHit& h : PhysicsWorld::of(w()).raycastAll(from, (to - from) / len, len, false)) {
      if (h.collider->attachedRigidbody() == body) continue;
      if (what) *what = h.gameObject().name();
      ++n;
    }
    return n;
  }
  GameObject* trailer = nullptr;
  Camera* camera = nullptr;
  FollowCamera* follow = nullptr;
};

TEST_P(TowingCameraTest, ThroughATightBendTheTractorIsSeenAndTheLoadStaysInFrame) {
  ASSERT_TRUE(follow->towedLoadBounds().has_value());
  int frame = 0, hidden = 0, outOfFrame = 0;
  float widest = 0, closest = std::numeric_limits<float>::infinity();
  std::string blocker, nearest;
  drive(22.0, [&](VehicleController& v) {
    // Along the road and round the bend, then round at full lock.
    if (frame < 60 * 12) {
      followRoad(v, 6);
    } else {
      v.controls = {1, 0.5f, 0, false};
      if (v.forwardSpeed() > 3) v.controls.throttle = 0;
    }
    ++frame;
    if (frame < 3) return true;  // the camera has one frame to find the rig
    hidden += hiddenBy(&blocker) > 0;
    // Never in the load nor pressed against it, where its paint fills the picture.
    closest = std::min(closest, clearanceFromLoad(*trailer, follow->transform().position(), &nearest));
    const Vec3 c = follow->towedLoadBounds()->center();
    const Vec3 s = camera->worldToScreenPoint(c, 1280, 720);
    outOfFrame += !(s.z > 0 && s.x > 0 && s.x < 1280 && s.y > 0 && s.y < 720);
    // How far the trailer swings out of the tractor's line.
    const Vec3 line = tractor->transform().position() - trailer->transform().position();
    widest = std::max(widest, glm::degrees(std::acos(std::clamp(
                                  glm::dot(glm::normalize(Vec3(line.x, 0, line.z)), tractor->transform().forward()), -1.0f, 1.0f))));
    return true;
  });
  EXPECT_EQ(hidden, 0) << "last hidden by " << blocker;
  EXPECT_EQ(outOfFrame, 0);
  EXPECT_GT(closest, 1.0f) << "closest to " << nearest;
  // It was a tight turn: the trailer swung well out of line, and the rig went round.
  EXPECT_GT(widest, 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Vehicle, TowingCameraTest,
                         ::testing::Values(Rig{"Flatbed", scenes::TrailerKind::Flatbed, 9, 3.5f},
                                           Rig{"HayBalesCloseAndLow", scenes::TrailerKind::HayBales, 7, 2.5f},
                                           Rig{"BusRaised", scenes::TrailerKind::Flatbed, 16, 7.5f, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace hf::test
