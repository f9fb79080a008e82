// The window renderer draws the scene as the game lays it out: boxes at their projected places,
// the sky behind, the far clip plane, swapped textures, merged static geometry and screenshots.
#include "WindowTestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace hf::test {
namespace {

class SceneRenderTest : public WindowTest {
 protected:
  MeshRenderer* addBox(const Vec3& at, MaterialRef mat, float size = 1, bool isStatic = false) {
    MeshRenderer* r = nullptr;
    w().build([&] {
      auto* o = w().createObject("Box");
      o->transform().localPosition = at;
      r = o->addComponent<MeshRenderer>(Mesh::box(Vec3(size)), std::move(mat), isStatic);
    });
    return r;
  }
  static MaterialRef unlit(const Vec4& c) { return makeMaterial("Flat", c, nullptr, ShaderKind::Unlit); }
};

TEST_F(SceneRenderTest, BoxShowsAtItsProjectedCentreInFrontOfTheSky) {
  Camera* cam = addCamera();
  RenderSettings::of(w()).skybox = makeSkyMaterial("GreenSky", greenSkyLook());
  RenderSettings::of(w()).fog = false;
  const Vec4 red(0.9f, 0.1f, 0.1f, 1), green(0.1f, 0.8f, 0.2f, 1);
  addBox({0, 0, 6}, unlit(red));
  addBox({2.5f, 0, 8}, unlit(green), 0.8f);  // to the right of the view (+X)

  auto pic = drawFrame();
  ASSERT_TRUE(pic);
  ASSERT_EQ(pic->width, kWidth);
  const Vec3 c = cam->worldToScreenPoint({0, 0, 6}, kWidth, kHeight);
  EXPECT_TRUE(near(pixel(*pic, Vec2(c)), red)) << "centre " << c.x << "," << c.y;
  const Vec3 g = cam->worldToScreenPoint({2.5f, 0, 8}, kWidth, kHeight);
  EXPECT_GT(g.x, kWidth / 2 + 20);
  EXPECT_TRUE(near(pixel(*pic, Vec2(g)), green));
  // The sky fills the rest: blue overhead, never the black clear colour.
  const Vec4 top = pixel(*pic, kWidth / 2, 2);
  EXPECT_GT(top.b, top.r);
  EXPECT_GT(top.b, 0.5f);
  // Nothing drawn at the left edge but sky.
  EXPECT_FALSE(near(pixel(*pic, 5, kHeight / 2), red));
}

TEST_F(SceneRenderTest, FarClipPlaneAndInactiveObjectsHideBoxes) {
  Camera* cam = addCamera(60, 20);
  cam->clearFlags = CameraClear::SolidColor;
  cam->backgroundColor = Vec4(0, 0, 1, 1);
  RenderSettings::of(w()).fog = false;
  MeshRenderer* far = addBox({0, 0, 30}, unlit(Vec4(1, 1, 0, 1)), 4);
  auto pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, kWidth / 2, kHeight / 2), Vec4(0, 0, 1, 1)));
  cam->farClipPlane = 40;
  pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, kWidth / 2, kHeight / 2), Vec4(1, 1, 0, 1)));
  far->gameObject().setActive(false);
  pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, kWidth / 2, kHeight / 2), Vec4(0, 0, 1, 1)));
}

TEST_F(SceneRenderTest, FogFadesTowardsTheFarClipInTheSkyColour) {
  addCamera(60, 50);
  RenderSettings::of(w()).skybox = makeSkyMaterial("SnowSky", snowSkyLook());
  MeshRenderer* box = addBox({0, 0, 5}, unlit(Vec4(0, 0, 0, 1)), 2);
  auto nearPic = drawFrame();
  // Just inside the far clip the box has all but vanished into the horizon colour.
  box->transform().localPosition = {0, 0, 48.6f};
  box->transform().localScale = Vec3(0.5f);
  auto farPic = drawFrame();
  const Vec4 horizon = snowSkyLook().horizon;
  const Vec4 a = pixel(*nearPic, kWidth / 2, kHeight / 2), b = pixel(*farPic, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(near(a, Vec4(0, 0, 0, 1), 0.05f));
  EXPECT_TRUE(near(b, horizon, 0.1f)) << b.r << " " << b.g << " " << b.b;
}

TEST_F(SceneRenderTest, SwappingTheMainTextureChangesThePixels) {
  addCamera();
  auto mat = makeMaterial("RoadMat", Vec4(1), Texture::solid("Plain", 0.2f, 0.2f, 0.2f), ShaderKind::Unlit);
  addBox({0, 0, 4}, mat, 2, true);
  auto before = drawFrame();
  mat->setMainTexture(Texture::solid("Snow", 0.95f, 0.95f, 0.95f));
  auto after = drawFrame();
  EXPECT_TRUE(near(pixel(*before, kWidth / 2, kHeight / 2), Vec4(0.2f, 0.2f, 0.2f, 1)));
  EXPECT_TRUE(near(pixel(*after, kWidth / 2, kHeight / 2), Vec4(0.95f, 0.95f, 0.95f, 1)));
}

TEST_F(SceneRenderTest, RecolouringAMergedStaticMaterialShowsAtOnce) {
  addCamera();
  RenderSettings::of(w()).ambientLight = Vec3(1);  // no sun: the colour as it is
  auto paint = makeMaterial("Wall", Vec4(0.2f, 0.6f, 0.2f, 1));
  addBox({0, 0, 4}, paint, 2, true);
  addBox({3, 0, 8}, paint, 2, true);
  auto before = drawFrame();
  EXPECT_TRUE(near(pixel(*before, kWidth / 2, kHeight / 2), Vec4(0.2f, 0.6f, 0.2f, 1)));
  paint->color = Vec4(0.7f, 0.1f, 0.1f, 1);
  auto after = drawFrame();
  EXPECT_TRUE(near(pixel(*after, kWidth / 2, kHeight / 2), Vec4(0.7f, 0.1f, 0.1f, 1)));
  // A colour past 1 (a tint that brightens) is drawn as it is, not cut to what a baked byte holds.
  RenderSettings::of(w()).ambientLight = Vec3(0.5f);
  paint->color = Vec4(1.6f, 0.4f, 0.4f, 1);
  auto bright = drawFrame();
  const Vec4 shown = pixel(*bright, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(near(shown, Vec4(0.8f, 0.2f, 0.2f, 1))) << shown.r << " " << shown.g << " " << shown.b;
}

TEST_F(SceneRenderTest, LitFacesFollowTheSunAndItsIntensity) {
  Camera* cam = addCamera();
  cam->clearFlags = CameraClear::SolidColor;
  Light* sun = nullptr;
  w().build([&] {
    auto* o = w().createObject("Directional Light");
    o->transform().setEulerAngles({90, 0, 0});  // shining straight down
    sun = o->addComponent<Light>();
    sun->color = Vec3(1);
    sun->shadows = LightShadows::Soft;
  });
  RenderSettings::of(w()).ambientLight = Vec3(0.1f);
  // A floor below the camera and a box standing on it, the floor partly in the box's shadow.
  auto grey = makeMaterial("Grey", Vec4(0.8f, 0.8f, 0.8f, 1));
  w().build([&] {
    auto* floor = w().createObject("Floor");
    floor->transform().localPosition = {0, -1.5f, 8};
    floor->addComponent<MeshRenderer>(Mesh::plane(30, 30, 1), grey, true);
  });
  addBox({0, 0, 8}, grey, 1);
  auto lit = drawFrame();
  const Vec3 floorSpot = cam->worldToScreenPoint({2.5f, -1.5f, 6}, kWidth, kHeight);
  const Vec3 shadowSpot = cam->worldToScreenPoint({0, -1.5f, 8}, kWidth, kHeight);
  const float bright = pixel(*lit, Vec2(floorSpot)).g;
  EXPECT_GT(bright, 0.6f);
  // Under the box (the sun straight above) the floor is in shadow; the camera sees it below the box.
  EXPECT_LT(pixel(*lit, Vec2(shadowSpot)).g, bright * 0.5f);

  sun->intensity = 0;  // the night look
  auto night = drawFrame();
  EXPECT_LT(pixel(*night, Vec2(floorSpot)).g, 0.15f);
  // A camera with an ambient floor (the map) still shows the floor at night.
  cam->ambientFloor = Vec3(0.4f);
  auto map = drawFrame();
  EXPECT_GT(pixel(*map, Vec2(floorSpot)).g, 0.25f);
}

TEST_F(SceneRenderTest, TheLowestQualityKeepsTheLightTheSkyTheFogAndTheShadowsOfWhatMoves) {
  // Quality 0 lights vertices, colours the sky on a grid and maps the shadows of moving things only;
  // the picture must stay that of quality 1 where it matters.
  Camera* cam = addCamera(60, 60);
  RenderSettings::of(w()).skybox = makeSkyMaterial("GreenSky", greenSkyLook());
  RenderSettings::of(w()).ambientLight = Vec3(0.1f);
  w().build([&] {
    auto* o = w().createObject("Directional Light");
    o->transform().setEulerAngles({90, 0, 0});  // shining straight down
    auto* sun = o->addComponent<Light>();
    sun->color = Vec3(1);
    sun->shadows = LightShadows::Soft;
    auto* floor = w().createObject("Floor");
    floor->transform().localPosition = {0, -1.5f, 8};
    floor->addComponent<MeshRenderer>(Mesh::plane(60, 60, 1), makeMaterial("Grey", Vec4(0.8f, 0.8f, 0.8f, 1)), true);
  });
  auto grey = makeMaterial("Grey", Vec4(0.8f, 0.8f, 0.8f, 1));
  addBox({-1.2f, 0, 8}, grey, 1, false);  // a vehicle: moves
  addBox({1.2f, 0, 8}, grey, 1, true);    // a stone: scenery
  addBox({0, 2.0f, 40}, grey, 2, false);  // far away, deep in the fog
  struct Look {
    Vec4 floor, underMover, underStone, far, sky;
  };
  auto look = [&](int level) {
    w().get<Screen>()->qualityLevel = level;
    auto pic = drawFrame();
    auto at = [&](const Vec3& p) { return pixel(*pic, Vec2(cam->worldToScreenPoint(p, kWidth, kHeight))); };
    return Look{at({0, -1.5f, 6}), at({-1.2f, -1.5f, 8.3f}), at({1.2f, -1.5f, 8.3f}), at({0, 2.0f, 39}),
                pixel(*pic, kWidth / 2, 3)};
  };
  const Look high = look(1), low = look(0);
  EXPECT_GT(high.floor.g, 0.6f);
  EXPECT_TRUE(near(low.floor, high.floor, 0.03f)) << low.floor.g << " " << high.floor.g;
  EXPECT_TRUE(near(low.far, high.far, 0.05f)) << low.far.g << " " << high.far.g;
  EXPECT_TRUE(near(low.sky, high.sky, 0.03f)) << low.sky.b << " " << high.sky.b;
  EXPECT_LT(high.underMover.g, high.floor.g * 0.5f);
  EXPECT_LT(low.underMover.g, low.floor.g * 0.5f) << "what moves keeps its shadow";
  EXPECT_LT(high.underStone.g, high.floor.g * 0.5f);
  EXPECT_TRUE(near(low.underStone, low.floor, 0.03f)) << "scenery casts no shadow at the lowest level";
}

TEST_F(SceneRenderTest, ShadowsFallAroundTheCameraThePlayerSees) {
  // The follow camera (the main one) waits by a tractor far away while the on-foot camera, drawn
  // over it, looks at a box on the ground: the box's shadow shows in the picture the player sees.
  Camera* drive = addCamera();
  drive->transform().localPosition = {400, 0, 0};
  Camera* eye = nullptr;
  w().build([&] {
    eye = w().createObject("OnFootCamera")->addComponent<Camera>();
    eye->depth = 1;
    eye->clearFlags = CameraClear::SolidColor;
    auto* o = w().createObject("Directional Light");
    o->transform().setEulerAngles({90, 0, 0});
    auto* sun = o->addComponent<Light>();
    sun->color = Vec3(1);
    sun->shadows = LightShadows::Soft;
    auto* floor = w().createObject("Floor");
    floor->transform().localPosition = {0, -1.5f, 8};
    floor->addComponent<MeshRenderer>(Mesh::plane(30, 30, 1), makeMaterial("Grey", Vec4(0.8f, 0.8f, 0.8f, 1)), true);
  });
  RenderSettings::of(w()).ambientLight = Vec3(0.1f);
  addBox({0, 0, 8}, makeMaterial("Grey", Vec4(0.8f, 0.8f, 0.8f, 1)), 1);
  auto pic = drawFrame();
  const float bright = pixel(*pic, Vec2(eye->worldToScreenPoint({2.5f, -1.5f, 6}, kWidth, kHeight))).g;
  const float under = pixel(*pic, Vec2(eye->worldToScreenPoint({0, -1.5f, 8}, kWidth, kHeight))).g;
  EXPECT_GT(bright, 0.6f);
  EXPECT_LT(under, bright * 0.5f);
}

TEST_F(SceneRenderTest, ShadowsFallNearTheCameraAndFarAheadAtEveryQuality) {
  // A low sun from the side: two blocks cast their shadows to the right of them on the floor, one
  // near the camera, the other far ahead (each quality has its own shadow maps over that distance).
  Camera* cam = addCamera(60, 200);
  cam->clearFlags = CameraClear::SolidColor;
  cam->transform().localPosition = {0, 20, 0};
  cam->transform().setEulerAngles({18, 0, 0});
  RenderSettings::of(w()).fog = false;
  RenderSettings::of(w()).ambientLight = Vec3(0.1f);
  auto grey = makeMaterial("Grey", Vec4(0.8f, 0.8f, 0.8f, 1));
  w().build([&] {
    auto* o = w().createObject("Directional Light");
    o->transform().setEulerAngles({45, 90, 0});  // travelling along +X, 45 degrees down
    auto* sun = o->addComponent<Light>();
    sun->color = Vec3(1);
    sun->shadows = LightShadows::Soft;
    auto* floor = w().createObject("Floor");
    floor->transform().localPosition = {0, 0, 40};
    floor->addComponent<MeshRenderer>(Mesh::plane(120, 120, 1), grey, true);
  });
  addBox({0, 1, 35}, grey, 2, true);
  addBox({0, 1, 60}, grey, 2, true);
  for (int level : {1, 2}) {
    w().get<Screen>()->qualityLevel = level;
    auto pic = drawFrame();
    auto green = [&](const Vec3& p) { return pixel(*pic, Vec2(cam->worldToScreenPoint(p, kWidth, kHeight))).g; };
    for (const float z : {35.0f, 60.0f}) {
      const float lit = green({-3, 0, z}), shaded = green({2, 0, z});
      EXPECT_GT(lit, 0.5f) << "quality " << level << ", " << z << " m ahead";
      EXPECT_LT(shaded, lit * 0.5f) << "quality " << level << ", " << z << " m ahead";
    }
    // Past the blocks' shadows the floor is lit again.
    EXPECT_GT(green({5.5f, 0, 35}), 0.5f) << "quality " << level;
    EXPECT_GT(green({5.5f, 0, 60}), 0.5f) << "quality " << level;
  }
}

TEST_F(SceneRenderTest, UnlitSurfacesShowTheirOwnColourAndLeaveTheLightOfWhatIsDrawnAfter) {
  // A lamp-like unlit box in the shadow of a block, under a sun and beside a lamp, and a lit glass
  // box drawn after it in the same frame.
  Camera* cam = addCamera();
  cam->clearFlags = CameraClear::SolidColor;
  RenderSettings::of(w()).fog = false;
  RenderSettings::of(w()).ambientLight = Vec3(0.1f);
  w().build([&] {
    auto* o = w().createObject("Directional Light");
    o->transform().setEulerAngles({90, 0, 0});
    auto* sun = o->addComponent<Light>();
    sun->color = Vec3(1);
    sun->shadows = LightShadows::Soft;
    auto* l = w().createObject("Lamp");
    l->transform().localPosition = {-3, 0, 6};  // reaches the unlit box, not the glass
    auto* lamp = l->addComponent<Light>();
    lamp->type = LightType::Point;
    lamp->color = Vec3(1, 0.3f, 0.3f);
    lamp->range = 2.5f;
  });
  const Vec4 glow(0.2f, 0.5f, 0.9f, 1);
  MeshRenderer* unlitBox = addBox({-1.2f, 0, 6}, unlit(glow), 0.6f);
  addBox({-1.2f, 2, 6}, makeMaterial("Block", Vec4(0.8f, 0.8f, 0.8f, 1)), 1.5f);
  addBox({1.2f, 0, 6}, makeMaterial("Glass", Vec4(0.6f, 0.8f, 0.6f, 0.5f), nullptr, ShaderKind::Transparent), 0.8f);
  for (int level : {1, 0}) {
    w().get<Screen>()->qualityLevel = level;
    auto with = drawFrame();
    unlitBox->gameObject().setActive(false);
    auto without = drawFrame();
    unlitBox->gameObject().setActive(true);
    const Vec3 u = cam->worldToScreenPoint({-1.2f, 0, 5.7f}, kWidth, kHeight);
    const Vec4 shown = pixel(*with, Vec2(u));
    EXPECT_TRUE(near(shown, glow, 0.02f)) << "quality " << level << ": " << shown.r << " " << shown.g << " " << shown.b;
    const Vec2 glass(cam->worldToScreenPoint({1.2f, 0, 5.6f}, kWidth, kHeight));
    EXPECT_TRUE(near(pixel(*with, glass), pixel(*without, glass), 0.01f)) << "quality " << level;
    // At the default quality (drawn first), the sunlit lit and unlit surfaces out of the lamp's
    // reach all draw with the one scene program the renderer was proved with when it started; the
    // block the lamp reaches needs one more.
    if (level == Screen{}.qualityLevel) {
      EXPECT_EQ(renderer_->stats().scenePrograms, 2);
    }
    EXPECT_LT(pixel(*with, glass).g, 0.3f) << "quality " << level << ": the glass is lit, not shown at its own colour";
  }
}

TEST_F(SceneRenderTest, StaticBoxesAreMergedIntoFewDraws) {
  addCamera(60, 200);
  auto mat = makeMaterial("Fence", Vec4(0.6f, 0.4f, 0.2f, 1), nullptr, ShaderKind::Unlit);
  for (int i = 0; i < 200; ++i) addBox({(i % 20) - 10.0f, (i / 20) - 5.0f, 30}, mat, 0.5f, true);
  auto pic = drawFrame();
  const RenderStats s = renderer_->stats();
  // One material in at most two squares of ground: a draw each, and one for the sky.
  EXPECT_LE(s.staticBatches, 2);
  EXPECT_LE(s.drawCalls, 1 + s.staticBatches);
  EXPECT_EQ(s.triangles, 200u * 12u);
  // A merged box still shows where it stands.
  const Vec3 at = Camera::main()->worldToScreenPoint({0, 0, 30}, kWidth, kHeight);
  EXPECT_TRUE(near(pixel(*pic, Vec2(at)), Vec4(0.6f, 0.4f, 0.2f, 1)));
  // A merged draw of more vertices than two-byte indices can number shows whole, as does a moving
  // mesh of that size (drawn on its own).
  for (const bool isStatic : {true, false}) {
    auto* big = w().createObject("Big");
    w().build([&] {
      big->transform().localPosition = {0, -3, 12};
      big->addComponent<MeshRenderer>(Mesh::plane(8, 8, 300), unlit(Vec4(0.2f, 0.9f, 0.3f, 1)), isStatic);
    });
    auto whole = drawFrame();
    for (const Vec3& corner : {Vec3(-3.5f, -3, 8.5f), Vec3(3.5f, -3, 8.5f), Vec3(-3.5f, -3, 15.5f), Vec3(3.5f, -3, 15.5f)})
      EXPECT_TRUE(near(pixel(*whole, Vec2(Camera::main()->worldToScreenPoint(corner, kWidth, kHeight))), Vec4(0.2f, 0.9f, 0.3f, 1)))
          << (isStatic ? "static " : "moving ") << corner.x << " " << corner.z;
    w().destroy(big);
  }
  // Switching one off rebuilds the batch without it.
  w().find("Box")->setActive(false);
  drawFrame();
  EXPECT_EQ(renderer_->stats().triangles, 199u * 12u);
}

TEST_F(SceneRenderTest, CamerasDrawInDepthOrderIntoTheirViewports) {
  Camera* back = addCamera();
  back->clearFlags = CameraClear::SolidColor;
  back->backgroundColor = Vec4(0, 0, 1, 1);
  Camera* inset = nullptr;
  w().build([&] {
    inset = w().createObject("Minimap Camera")->addComponent<Camera>();
    inset->clearFlags = CameraClear::SolidColor;
    inset->backgroundColor = Vec4(1, 0, 0, 1);
    inset->rect = Vec4(0.5f, 0, 0.5f, 1);  // the right half
    inset->depth = 1;
  });
  auto pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, kWidth / 4, kHeight / 2), Vec4(0, 0, 1, 1)));
  EXPECT_TRUE(near(pixel(*pic, kWidth * 3 / 4, kHeight / 2), Vec4(1, 0, 0, 1)));
  // Drawn first, the inset is painted over by the full-screen camera.
  inset->depth = -1;
  pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, kWidth * 3 / 4, kHeight / 2), Vec4(0, 0, 1, 1)));
  // An inactive camera draws nothing.
  inset->depth = 1;
  inset->gameObject().setActive(false);
  pic = drawFrame();
  EXPECT_TRUE(near(pixel(*pic, kWidth * 3 / 4, kHeight / 2), Vec4(0, 0, 1, 1)));
}

TEST_F(SceneRenderTest, APaintedTextureLeavesItsPixelsToTheGpuAndIsPaintedAgainForAnotherWindow) {
  Camera* cam = addCamera();
  const Vec4 green(0.1f, 0.7f, 0.2f, 1), red(0.8f, 0.2f, 0.2f, 1);
  // Painted by a function, as the ground textures are; a picture without one (decoded) keeps its pixels.
  auto painted = Texture::solid("Painted", green.r, green.g, green.b, 1, 8);
  int paints = 0;
  painted->picture->repaint = [&](Picture& p) {
    ++paints;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int k = 0; k < 4; ++k) p.pixel(x, y)[k] = static_cast<std::uint8_t>(std::lround(green[k] * 255));
  };
  auto kept = Texture::solid("Kept", red.r, red.g, red.b, 1, 8);
  addBox({-1, 0, 4}, makeMaterial("PaintedMat", Vec4(1), painted, ShaderKind::Unlit), 1, true);
  addBox({1, 0, 4}, makeMaterial("KeptMat", Vec4(1), kept, ShaderKind::Unlit), 1, true);
  const Vec2 left(cam->worldToScreenPoint({-1, 0, 4}, kWidth, kHeight)), right(cam->worldToScreenPoint({1, 0, 4}, kWidth, kHeight));
  auto first = drawFrame();
  EXPECT_TRUE(near(pixel(*first, left), green));
  EXPECT_TRUE(near(pixel(*first, right), red));
  EXPECT_FALSE(painted->picture->hasPixels()) << "no copy beside the GPU's";
  EXPECT_TRUE(kept->picture->hasPixels());
  auto again = drawFrame();
  EXPECT_TRUE(near(pixel(*again, left), green));
  EXPECT_EQ(paints, 0);

  // Another window has no GPU copy: it has the pixels painted again, and lets them go once sent.
  auto window = openWindow();
  ASSERT_TRUE(window);
  {
    GlRenderer other(std::move(window));
    ASSERT_TRUE(other.ready());
    other.render(w());
    auto pic = other.readPixels();
    ASSERT_TRUE(pic);
    EXPECT_TRUE(near(pixel(*pic, left), green));
    EXPECT_TRUE(near(pixel(*pic, right), red));
  }
  window_->makeCurrent();
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(painted->picture->hasPixels());
}

TEST_F(SceneRenderTest, ScreenshotIsAPngOfTheWindow) {
  Camera* cam = addCamera();
  cam->clearFlags = CameraClear::SolidColor;
  cam->backgroundColor = Vec4(0, 1, 0, 1);
  const auto path = (std::filesystem::temp_directory_path() / ("hf_render_shot-" + std::to_string(getpid()) + ".png")).string();
  std::filesystem::remove(path);
  bool done = false, ok = false;
  renderer_->captureNextFrame(path, [&](bool result) {
    done = true;
    ok = result;
  });
  drawFrame();
  ASSERT_TRUE(done);
  ASSERT_TRUE(ok);
  int wpx = 0, hpx = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &wpx, &hpx, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(wpx, kWidth);
  EXPECT_EQ(hpx, kHeight);
  EXPECT_EQ(data[1], 255);
  EXPECT_EQ(data[0], 0);
  stbi_image_free(data);
  std::filesystem::remove(path);
  // A folder that does not exist fails and says so.
  EXPECT_FALSE(renderer_->captureNow("/nonexistent-folder/shot.png"));
  EXPECT_TRUE(Log::contains("cannot write"));
}

}  // namespace
}  // namespace hf::test
