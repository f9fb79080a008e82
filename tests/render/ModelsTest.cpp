// The composed models stand on the ground, face +Z and put their hitch points where towing needs them.
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "scenes/Models.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace hf::test {
namespace {

// Builds each composed model in a test world and checks its shape through world-space
// measurements. The shared helper merges the boxes of the mesh renderers under a root into one,
// and the tests compare that box with the ground, the hitch, the requested size or the raised arm.
// Models are made inside the world's build call, and their pointers are read only after it
// returns.
class ModelsTest : public WorldTest {
 protected:
  static Bounds worldBounds(GameObject* root) {
    auto renderers = root->getComponentsInChildren<MeshRenderer>(true);
    EXPECT_FALSE(renderers.empty());
    // Starts from a real box rather than an empty one, so the origin is not pulled into the
    // result.
    Bounds b = renderers.front()->worldBounds();
    for (auto* r : renderers) {
      const Bounds rb = r->worldBounds();
      b.include(rb.min);
      b.include(rb.max);
    }
    return b;
  }
};

TEST_F(ModelsTest, VehiclesRestOnTheirWheelsAndHitchBehindOrInFront) {
  struct Case {
    const char* name;
    std::function<scenes::VehicleModel()> make;
    bool towsFromBehind;  // tractors tow from their rear; trailers and loads are towed by their front
  };
  const Case cases[] = {
      {"tractor 0", [&] { return scenes::buildTractor(w(), "T0", 0); }, true},
      {"tractor 2", [&] { return scenes::buildTractor(w(), "T2", 2); }, true},
      {"hay trailer", [&] { return scenes::buildTrailer(w(), "Hay", scenes::TrailerKind::HayBales); }, false},
      {"tanker", [&] { return scenes::buildTrailer(w(), "Tank", scenes::TrailerKind::Tanker); }, false},
      {"car", [&] { return scenes::buildCar(w(), "Car", Vec4(1, 0, 0, 1)); }, false},
      {"bus", [&] { return scenes::buildBus(w(), "Bus1"); }, false},
  };
  for (const auto& c : cases) {
    scenes::VehicleModel v;
    w().build([&] { v = c.make(); });
    const Bounds b = worldBounds(v.root);
    EXPECT_NEAR(b.min.y, 0, 0.02f) << c.name << " floats or sinks";
    for (int i = 0; i < 4; ++i) {
      // A missing wheel ends the whole test, later cases included, because the next lines
      // dereference it.
      ASSERT_NE(v.wheels[i], nullptr) << c.name;
      EXPECT_NEAR(v.wheels[i]->transform().position().y, v.wheelRadius[i], 1e-4f) << c.name;
      // Even indices lie at negative x, odd ones do not; with the z check below, wheel 0 is ahead
      // of wheel 2 on the same side.
      EXPECT_EQ(v.wheels[i]->transform().position().x < 0, i % 2 == 0) << c.name << " wheel " << i;
    }
    EXPECT_GT(v.wheels[0]->transform().position().z, v.wheels[2]->transform().position().z) << c.name;
    ASSERT_NE(v.hitchPoint, nullptr);
    const float hz = v.hitchPoint->transform().position().z;
    if (c.towsFromBehind) {
      // One-sided: with a rear end at z = -2 the hitch must lie behind -1.5, and may stick out
      // past the body.
      EXPECT_LT(hz, b.min.z + 0.5f) << c.name;
    } else {
      EXPECT_GT(hz, b.max.z - 0.5f) << c.name;
    }
    // Headlights are optional, but a model that has them must start with them switched off.
    if (v.headlights) {
      EXPECT_FALSE(v.headlights->activeSelf()) << c.name;
    }
  }
}

TEST_F(ModelsTest, SceneryIsStaticAndSharesMaterialsSoItBatches) {
  GameObject *a = nullptr, *b = nullptr, *fence = nullptr;
  w().build([&] {
    a = scenes::buildTree(w(), "A", scenes::TreeLook::Green, true, 6);
    // Differs from the first tree only in name and height, so the pairwise checks below show that
    // height changes neither mesh nor material.
    b = scenes::buildTree(w(), "B", scenes::TreeLook::Green, true, 9);
    fence = scenes::buildFence(w(), "Fence", 10);
  });
  auto ra = a->getComponentsInChildren<MeshRenderer>(), rb = b->getComponentsInChildren<MeshRenderer>();
  // The loop indexes both lists by the first one's size.
  ASSERT_EQ(ra.size(), rb.size());
  for (std::size_t i = 0; i < ra.size(); ++i) {
    EXPECT_TRUE(ra[i]->isStatic);
    EXPECT_EQ(ra[i]->material, rb[i]->material);
    EXPECT_EQ(ra[i]->mesh, rb[i]->mesh);
  }
  EXPECT_NEAR(worldBounds(b).max.y, 9, 0.6f);
  EXPECT_NEAR(worldBounds(fence).size().x, 10, 0.2f);
}

TEST_F(ModelsTest, GateArmRisesWhenTurnedAboutItsHinge) {
  scenes::GateModel g;
  w().build([&] { g = scenes::buildGate(w(), "Gate", 6); });
  const float lowTip = worldBounds(g.arm).max.y;
  // A quarter turn about z swings the arm's length from x to y, so its top must climb by more than
  // 4.
  g.arm->transform().setLocalEulerAngles({0, 0, 90});
  const Bounds raised = worldBounds(g.arm);
  EXPECT_GT(raised.max.y, lowTip + 4);
  EXPECT_LT(raised.size().x, 0.5f);  // upright: nothing across the road
}

}  // namespace
}  // namespace hf::test
