// The render data that every backend shares: generated meshes, camera projection, terrain heights.
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Quality.h"
#include "engine/render/Terrain.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace hf {
namespace {

struct ShapeCase {
  const char* name;
  std::function<MeshRef()> make;
  Vec3 halfExtent;
  Vec3 inside{0};  // a point inside the shape that sees every face from behind
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

// Every face must point away from the shape's centre, or the renderer culls the outside away.
TEST_P(MeshShapes, FacesPointOutwardAndBoundsFit) {
  const auto& c = GetParam();
  MeshRef m = c.make();
  ASSERT_GT(m->triangleCount(), 0u);
  const Bounds b = m->bounds();
  EXPECT_NEAR(b.max.x, c.halfExtent.x, 1e-3f);
  EXPECT_NEAR(b.max.y, c.halfExtent.y, 1e-3f);
  EXPECT_NEAR(b.max.z, c.halfExtent.z, 1e-3f);
  const Vec3 centre = c.inside;
  for (std::size_t i = 0; i < m->indices.size(); i += 3) {
    const Vec3 p0 = m->vertices[m->indices[i]].position, p1 = m->vertices[m->indices[i + 1]].position,
               p2 = m->vertices[m->indices[i + 2]].position;
    const Vec3 n = glm::cross(p1 - p0, p2 - p0);
    if (glm::length(n) < 1e-9f) continue;
    const Vec3 mid = (p0 + p1 + p2) / 3.0f;
    ASSERT_GT(glm::dot(n, mid - centre), 0) << c.name << " triangle " << i / 3 << " faces inward";
    // Vertex normals agree with the face.
    ASSERT_GT(glm::dot(n, m->vertices[m->indices[i]].normal), 0) << c.name << " triangle " << i / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshShapes,
    ::testing::Values(ShapeCase{"box", [] { return Mesh::box({2, 4, 6}); }, {1, 2, 3}},
                      ShapeCase{"cylinder", [] { return Mesh::cylinder(1, 2, 12); }, {1, 1, 1}},
                      ShapeCase{"sphere", [] { return Mesh::sphere(1.5f, 16, 12); }, {1.5f, 1.5f, 1.5f}},
                      ShapeCase{"cone", [] { return Mesh::cone(1, 2, 12); }, {1, 1, 1}},
                      ShapeCase{"capsule", [] { return Mesh::capsule(0.5f, 3, 12); }, {0.5f, 1.5f, 0.5f}},
                      ShapeCase{"wedge", [] { return Mesh::wedge({2, 2, 2}); }, {1, 1, 1}, {0, -0.3f, -0.3f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, PlaneFacesUpAndAppendKeepsFacesOutwardWhenMirrored) {
  MeshRef p = Mesh::plane(4, 4, 3);
  EXPECT_EQ(p->triangleCount(), 18u);
  for (std::size_t i = 0; i < p->indices.size(); i += 3) {
    const Vec3 a = p->vertices[p->indices[i]].position, b = p->vertices[p->indices[i + 1]].position,
               c = p->vertices[p->indices[i + 2]].position;
    EXPECT_GT(glm::cross(b - a, c - a).y, 0);
  }
  Mesh merged;
  merged.append(*p, glm::scale(Mat4(1), Vec3(1, -1, 1)));
  const Vec3 a = merged.vertices[merged.indices[0]].position, b = merged.vertices[merged.indices[1]].position,
             c = merged.vertices[merged.indices[2]].position;
  EXPECT_LT(glm::cross(b - a, c - a).y, 0);
  EXPECT_LT(merged.vertices[0].normal.y, 0);
}

class CameraTest : public test::WorldTest {};

// The game's frame is left-handed: a camera looking along +Z shows +X on the right, +Y at the top.
TEST_F(CameraTest, ProjectsRightAndUpAsTheLevelsAreLaidOut) {
  Camera* cam = nullptr;
  w().build([&] { cam = w().createObject("Cam")->addComponent<Camera>(); });
  const Vec3 centre = cam->worldToScreenPoint({0, 0, 10}, 800, 600);
  EXPECT_NEAR(centre.x, 400, 1e-3f);
  EXPECT_NEAR(centre.y, 300, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  EXPECT_GT(cam->worldToScreenPoint({2, 0, 10}, 800, 600).x, 400);
  EXPECT_LT(cam->worldToScreenPoint({0, 2, 10}, 800, 600).y, 300);  // screen y grows downwards
  EXPECT_LT(cam->worldToScreenPoint({0, 0, -10}, 800, 600).z, 0);

  // Turned by a positive yaw of 90°, the camera looks along +X.
  cam->transform().setEulerAngles({0, 90, 0});
  const Vec3 ahead = cam->worldToScreenPoint({10, 0, 0}, 800, 600);
  EXPECT_NEAR(ahead.x, 400, 1e-2f);
  EXPECT_GT(ahead.z, 0);

  // A narrower field of view magnifies: the same offset lands farther from the centre.
  cam->transform().setEulerAngles({0, 0, 0});
  const float wide = cam->worldToScreenPoint({1, 0, 10}, 800, 600).x;
  cam->fieldOfView = 30;
  EXPECT_GT(cam->worldToScreenPoint({1, 0, 10}, 800, 600).x, wide);
}

TEST_F(CameraTest, MainPrefersTheTaggedActiveCamera) {
  Camera *a = nullptr, *b = nullptr;
  w().build([&] {
    a = w().createObject("A")->addComponent<Camera>();
    auto* o = w().createObject("B");
    o->setTag("MainCamera");
    b = o->addComponent<Camera>();
  });
  EXPECT_EQ(Camera::main(), b);
  b->gameObject().setActive(false);
  EXPECT_EQ(Camera::main(), a);
  a->setEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(TerrainDataTest, InterpolatesHeightsAndBuildsAnUpwardSurface) {
  TerrainData d(3, Vec3(20, 10, 20));
  d.setHeight(1, 1, 1.0f);
  d.setHeight(5, 5, 1.0f);  // outside: ignored
  EXPECT_FLOAT_EQ(d.interpolatedHeight(10, 10), 10);
  EXPECT_FLOAT_EQ(d.interpolatedHeight(5, 10), 5);
  EXPECT_FLOAT_EQ(d.interpolatedHeight(0, 0), 0);
  EXPECT_FLOAT_EQ(d.interpolatedHeight(-50, 0), 0);  // clamped to the edge
  const Mesh m = d.buildMesh();
  EXPECT_EQ(m.triangleCount(), 8u);
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
               c = m.vertices[m.indices[i + 2]].position;
    EXPECT_GT(glm::cross(b - a, c - a).y, 0);
  }
}

TEST(MaterialTest, MainTextureSwapsAndCountsRevisions) {
  auto plain = ProceduralTextures::make(GroundKind::Rock, false, 16);
  auto snow = ProceduralTextures::make(GroundKind::Rock, true, 16);
  auto mat = makeMaterial("RockMat", Vec4(1), plain);
  const auto before = mat->revision();
  mat->setTexture("_MainTex", snow);
  EXPECT_EQ(mat->mainTexture(), snow);
  EXPECT_GT(mat->revision(), before);
  EXPECT_EQ(mat->texture("_BumpMap"), nullptr);
  // Painted when first needed; snow lightens the rock; the same kind always gives the same pixels.
  EXPECT_FALSE(plain->picture->hasPixels());
  ASSERT_TRUE(plain->picture->ensurePixels());
  ASSERT_TRUE(snow->picture->ensurePixels());
  long plainSum = 0, snowSum = 0;
  for (std::size_t i = 0; i < plain->picture->rgba.size(); ++i) {
    plainSum += plain->picture->rgba[i];
    snowSum += snow->picture->rgba[i];
  }
  EXPECT_GT(snowSum, plainSum);
  EXPECT_EQ(ProceduralTextures::make(GroundKind::Rock, false, 16)->picture->rgba, plain->picture->rgba);
  // Pixels let go (once the GPU holds them) are painted again the same, the revision unchanged.
  const auto pixels = snow->picture->rgba;
  const auto revision = snow->picture->revision;
  ASSERT_TRUE(snow->picture->releasePixels());
  EXPECT_FALSE(snow->picture->hasPixels());
  ASSERT_TRUE(snow->picture->ensurePixels());
  EXPECT_EQ(snow->picture->rgba, pixels);
  EXPECT_EQ(snow->picture->revision, revision);
}

}  // namespace
}  // namespace hf

TEST(QualityTest, TheLowestLevelDrawsTheSceneAtASizeChosenForTheWindow) {
  struct Case {
    int level, width, height;
    float scale;
  };
  const hf::QualityLevel low = hf::qualityLevel(0);
  for (const Case c : {Case{0, 640, 480, 1.0f},            // small windows are drawn whole
                       Case{0, 800, 450, 1.0f},            // (not stretched for a tenth or less)
                       Case{0, 1280, 720, 0.5705f},         // about 300,000 scene pixels
                       Case{0, 1920, 1080, 0.5f},           // never below half the window
                       Case{0, 3840, 2160, 0.5f}, Case{1, 1920, 1080, 1.0f}, Case{2, 3840, 2160, 1.0f},
                       Case{-3, 1280, 720, 0.5705f},         // out of range reads as the nearest level
                       Case{7, 1280, 720, 1.0f}})
    EXPECT_NEAR(hf::qualityLevel(c.level).sceneScale(c.width, c.height), c.scale, 1e-3)
        << c.level << " " << c.width << "x" << c.height;
  EXPECT_TRUE(low.vertexLighting);
  EXPECT_FALSE(hf::qualityLevel(1).vertexLighting);
  EXPECT_NEAR(low.sceneScale(0, 0), 1.0f, 1e-6) << "a window of no size yet";
}
