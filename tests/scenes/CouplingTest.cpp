// Coupling is within reach of an ordinary player: from a grid of 100 starts inside the hitch zone
// (across and along it, headings within the zone's alignment), a simple reversing driver that steers
// by the coupling guide gets the tractor frozen at the load within 20 s, for each of the three tractors.
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/VehicleController.h"
#include "scenes/GamePlayFixture.h"
#include "scenes/GamePlayLayout.h"
#include "state/GameManager.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>

namespace hf::test {
namespace {

class CouplingTest : public GamePlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(CouplingTest, AStraightishReverseFromAnywhereInTheZoneCouples) {
  const int tractorIndex = GetParam();
  open("hill", 1, tractorIndex);
  const float h = layout.load.heading;
  const Vec3 f{std::sin(glm::radians(h)), 0, std::cos(glm::radians(h))};
  const Vec3 right{f.z, 0, -f.x};
  const float reach = scenes::gameplay::layout::hitchReach(layout.load.kind, tractorIndex);
  const Vec3 hitch = Vec3(layout.load.x, 0, layout.load.z) + f * reach;
  const float halfWidth = layout.hitchZone.width * 0.5f - 0.2f;
  const float overhang = scenes::gameplay::layout::kHitchZoneOverhang;
  const float alongFrom = 0.5f, alongTo = layout.hitchZone.length - overhang - 0.5f;
  int starts = 0, coupled = 0;
  std::string misses;
  for (int a = 0; a < 5; ++a)
    for (int c = 0; c < 5; ++c)
      for (int d = 0; d < 4; ++d) {
        const float across = -halfWidth + 2 * halfWidth * static_cast<float>(c) / 4;
        const float along = alongFrom + (alongTo - alongFrom) * static_cast<float>(a) / 4;
        const float turn = -2.5f + 5.0f * static_cast<float>(d) / 3;
        // A new level each time, played in as a player does, then the start pose in the zone.
        if (starts > 0) {
          world_->loadSceneNow("GamePlay");
          frames(1);
        }
        ASSERT_TRUE(walkIn());
        startEngine();
        VehicleController* vc = tractor();
        ASSERT_TRUE(vc);
        Vec3 p = hitch + f * along + right * across;
        p.y = vc->transform().position().y;
        vc->gameObject().getComponent<RigidBody>()->teleport(p, angleAxis(h + turn, kUp));
        ++starts;
        if (reverseToLoad(20))
          ++coupled;
        else
          misses += " (" + std::to_string(across) + ", " + std::to_string(along) + ", " + std::to_string(turn) + ")";
      }
  std::printf("tractor %d: %d of %d starts coupled within 20 s\n", tractorIndex + 1, coupled, starts);
  RecordProperty("coupled", coupled);
  EXPECT_EQ(starts, 100);
  EXPECT_GE(coupled, 95) << "missed from (across, along, degrees):" << misses;
}

INSTANTIATE_TEST_SUITE_P(Tractors, CouplingTest, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace hf::test
