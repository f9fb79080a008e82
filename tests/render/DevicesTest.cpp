// What the window backend does with the platform: quality levels, keep-screen-awake, lamps such as
// headlights, terrain layers swapped at run time, billboards, and the sound device.
#include "WindowTestSupport.h"

#include "engine/audio/AudioSystem.h"
#include "engine/backend/SdlAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Billboards.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <unistd.h>

namespace hf::test {
namespace {

class DevicesTest : public WindowTest {
 protected:
  void addBox(const Vec3& at, const Vec4& colour, float size = 1) {
    w().build([&] {
      auto* o = w().createObject("Box");
      o->transform().localPosition = at;
      o->addComponent<MeshRenderer>(Mesh::box(Vec3(size)), makeMaterial("Flat", colour, nullptr, ShaderKind::Unlit));
    });
  }
};

TEST_F(DevicesTest, QualityLevelsChangeTheSceneResolutionAndStillDrawIt) {
  Camera* cam = addCamera();
  addBox({0, 0, 5}, Vec4(1, 0, 0, 1));
  w().build([&] {
    auto* sun = w().createObject("Sun");
    sun->transform().setEulerAngles({60, 0, 0});
    sun->addComponent<Light>()->shadows = LightShadows::Soft;
  });
  // A window of 1280x720: the lowest level draws the scene at the size chosen for it; the others at
  // full size. A level forced from the command line wins over the one the game sets.
  const int bigW = 1280, bigH = 720;
  window_->setSize(bigW, bigH);
  drawFrame();
  ASSERT_EQ(window_->drawableWidth(), bigW);
  struct Case {
    int level, forced;
    int sceneWidth;
  };
  const int lowWidth = static_cast<int>(std::lround(bigW * qualityLevel(0).sceneScale(bigW, bigH)));
  EXPECT_LT(lowWidth, bigW * 3 / 4);
  for (const Case c : {Case{0, -1, lowWidth}, Case{1, -1, bigW}, Case{2, -1, bigW}, Case{2, 0, lowWidth},
                       Case{0, 1, bigW}}) {
    w().get<Screen>()->qualityLevel = c.level;
    w().get<Screen>()->forcedQualityLevel = c.forced;
    auto pic = drawFrame();
    EXPECT_EQ(renderer_->stats().sceneWidth, c.sceneWidth) << "quality " << c.level << " forced " << c.forced;
    EXPECT_EQ(pic->width, bigW) << "the interface and the window stay at full size";
    const Vec3 centre = cam->worldToScreenPoint({0, 0, 5}, bigW, bigH);
    EXPECT_TRUE(near(pixel(*pic, Vec2(centre)), Vec4(1, 0, 0, 1))) << "quality " << c.level;
    EXPECT_GT(renderer_->stats().shadowDrawCalls, 0) << "quality " << c.level;
  }
}

// The lowest level draws the scene smaller while frames take too long, never below half the
// window's width and height, and back at its own size once they are quick again; the picture is
// still the whole view, stretched over the whole window.
TEST_F(DevicesTest, TheLowestLevelDrawsFewerPixelsWhileFramesAreSlowButNeverBelowHalfTheWindow) {
  Camera* cam = addCamera();
  addBox({0, 0, 5}, Vec4(1, 0, 0, 1));
  addBox({1.6f, 0.9f, 5}, Vec4(0, 0, 1, 1), 0.4f);  // towards the upper right of the view
  const int bigW = 1280, bigH = 720;
  window_->setSize(bigW, bigH);
  w().get<Screen>()->qualityLevel = 0;
  drawFrame();
  const int ownWidth = static_cast<int>(std::lround(bigW * qualityLevel(0).sceneScale(bigW, bigH)));
  ASSERT_EQ(renderer_->stats().sceneWidth, ownWidth);
  auto check = [&](const char* when) {
    auto pic = drawFrame();
    ASSERT_EQ(pic->width, bigW) << when;
    for (const auto& [at, colour] : {std::pair{Vec3(0, 0, 5), Vec4(1, 0, 0, 1)}, std::pair{Vec3(1.6f, 0.9f, 5), Vec4(0, 0, 1, 1)}}) {
      const Vec3 p = cam->worldToScreenPoint(at, bigW, bigH);
      EXPECT_TRUE(near(pixel(*pic, Vec2(p)), colour)) << when;
    }
  };
  int smallest = ownWidth;
  for (int i = 0; i < 300; ++i) {
    renderer_->frameTook(0.1);
    if (i % 15 == 14) {
      drawFrame();
      EXPECT_LE(renderer_->stats().sceneWidth, smallest) << "frame " << i;
      smallest = renderer_->stats().sceneWidth;
    }
  }
  EXPECT_EQ(smallest, bigW / 2);
  EXPECT_EQ(renderer_->stats().sceneHeight, bigH / 2);
  check("at the floor");
  for (int i = 0; i < 600; ++i) renderer_->frameTook(0.002);
  drawFrame();
  EXPECT_EQ(renderer_->stats().sceneWidth, ownWidth) << "never past the level's own size";
  check("back at its own size");
  // The other levels keep their size whatever the frames take.
  w().get<Screen>()->qualityLevel = 1;
  for (int i = 0; i < 300; ++i) renderer_->frameTook(0.1);
  drawFrame();
  EXPECT_EQ(renderer_->stats().sceneWidth, bigW);
}

TEST_F(DevicesTest, KeepScreenAwakeSwitchesTheScreenSaver) {
  addCamera();
  drawFrame();
  EXPECT_TRUE(window_->screenSaverAllowed());
  w().get<Screen>()->keepAwake = true;
  drawFrame();
  EXPECT_FALSE(window_->screenSaverAllowed());
  w().get<Screen>()->keepAwake = false;
  drawFrame();
  EXPECT_TRUE(window_->screenSaverAllowed());
}

TEST_F(DevicesTest, HeadlightsLightTheGroundInsideTheirConeOnly) {
  Camera* cam = addCamera();
  cam->clearFlags = CameraClear::SolidColor;
  cam->transform().localPosition = {0, 6, 0};
  cam->transform().setEulerAngles({90, 0, 0});  // looking straight down
  RenderSettings::of(w()).ambientLight = Vec3(0);
  RenderSettings::of(w()).fog = false;
  Light* beam = nullptr;
  w().build([&] {
    auto* floor = w().createObject("Floor");
    floor->addComponent<MeshRenderer>(Mesh::plane(20, 20, 8), makeMaterial("Ground", Vec4(0.8f, 0.8f, 0.8f, 1)), true);
    auto* lamp = w().createObject("Headlight");
    lamp->transform().localPosition = {0, 3, 0};
    lamp->transform().setEulerAngles({90, 0, 0});  // shining down
    beam = lamp->addComponent<Light>();
    beam->type = LightType::Spot;
    beam->color = Vec3(1);
    beam->intensity = 2;
    beam->range = 10;
    beam->spotAngle = 40;
  });
  auto on = drawFrame();
  const Vec3 under = cam->worldToScreenPoint({0, 0, 0}, kWidth, kHeight);
  const Vec3 aside = cam->worldToScreenPoint({3.5f, 0, 0}, kWidth, kHeight);  // well outside the 20° half cone
  EXPECT_GT(pixel(*on, Vec2(under)).r, 0.5f);
  EXPECT_LT(pixel(*on, Vec2(aside)).r, 0.05f);
  beam->gameObject().setActive(false);
  auto off = drawFrame();
  EXPECT_LT(pixel(*off, Vec2(under)).r, 0.05f);
}

// More lamps in view than a draw takes: each part of a wide ground gets the lamps that reach it, so
// every pool of light shows and the ground between them stays dark, at the lowest quality and the highest.
TEST_F(DevicesTest, EveryLampInViewLightsTheGroundItReaches) {
  Camera* cam = addCamera(60, 300);
  cam->clearFlags = CameraClear::SolidColor;
  cam->transform().localPosition = {0, 100, 0};
  cam->transform().setEulerAngles({90, 0, 0});  // looking straight down
  RenderSettings::of(w()).ambientLight = Vec3(0);
  RenderSettings::of(w()).fog = false;
  constexpr int kLamps = 12;
  auto lampX = [](int i) { return -55.0f + 10.0f * static_cast<float>(i); };
  w().build([&] {
    auto* floor = w().createObject("Floor");
    floor->addComponent<MeshRenderer>(Mesh::plane(130, 30, 26), makeMaterial("Ground", Vec4(0.8f, 0.8f, 0.8f, 1)), true);
    for (int i = 0; i < kLamps; ++i) {
      auto* lamp = w().createObject("Lamp");
      lamp->transform().localPosition = {lampX(i), 2, 0};
      auto* light = lamp->addComponent<Light>();
      light->type = LightType::Point;
      light->color = Vec3(1);
      light->intensity = 2;
      light->range = 6;
    }
  });
  for (int quality : {0, 2}) {
    w().get<Screen>()->qualityLevel = quality;
    auto pic = drawFrame();
    for (int i = 0; i < kLamps; ++i) {
      const Vec3 under = cam->worldToScreenPoint({lampX(i), 0, 0}, kWidth, kHeight);
      const Vec3 between = cam->worldToScreenPoint({lampX(i) + 5, 0, 0}, kWidth, kHeight);
      EXPECT_GT(pixel(*pic, Vec2(under)).r, 0.3f) << "quality " << quality << ", lamp " << i;
      EXPECT_LT(pixel(*pic, Vec2(between)).r, 0.1f) << "quality " << quality << ", past lamp " << i;
    }
  }
}

TEST_F(DevicesTest, TerrainLayerTexturesSwapAtRunTime) {
  Camera* cam = addCamera();
  cam->transform().localPosition = {10, 8, 10};
  cam->transform().setEulerAngles({90, 0, 0});
  RenderSettings::of(w()).ambientLight = Vec3(1);  // plain colours: no sun
  RenderSettings::of(w()).fog = false;
  // The sky is drawn after the ground and must stay behind it.
  RenderSettings::of(w()).skybox = makeSkyMaterial("GreenSky", greenSkyLook());
  std::shared_ptr<TerrainData> data;
  w().build([&] {
    auto* t = w().createObject("Terrain")->addComponent<Terrain>();
    data = std::make_shared<TerrainData>(9, Vec3(20, 5, 20));
    data->layers = {{Texture::solid("Green", 0.1f, 0.6f, 0.1f), {5, 5}}, {Texture::solid("Rock", 0.5f, 0.5f, 0.5f), {5, 5}}};
    t->terrainData = data;
  });
  // At the lowest quality the first layer is sampled and tinted towards the others' average colours:
  // with plain layers the picture is the same.
  for (int level : {1, 0}) {
    w().get<Screen>()->qualityLevel = level;
    data->layers[0].diffuseTexture = Texture::solid("Green", 0.1f, 0.6f, 0.1f);
    for (int z = 0; z < 9; ++z)
      for (int x = 0; x < 9; ++x) data->setWeights(x, z, Vec4(1, 0, 0, 0));
    auto green = drawFrame();
    const Vec2 centre(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(near(pixel(*green, centre), Vec4(0.1f, 0.6f, 0.1f, 1), 0.08f)) << "quality " << level;
    // The snow look: every layer gets its snow texture.
    data->layers[0].diffuseTexture = Texture::solid("Snow", 0.95f, 0.95f, 0.97f);
    auto snow = drawFrame();
    EXPECT_TRUE(near(pixel(*snow, centre), Vec4(0.95f, 0.95f, 0.97f, 1), 0.08f)) << "quality " << level;
    // Layer weights blend: all rock where the weights say so, half and half between.
    for (int z = 0; z < 9; ++z)
      for (int x = 0; x < 9; ++x) data->setWeights(x, z, Vec4(0, 1, 0, 0));
    auto rock = drawFrame();
    EXPECT_TRUE(near(pixel(*rock, centre), Vec4(0.5f, 0.5f, 0.5f, 1), 0.08f)) << "quality " << level;
    for (int z = 0; z < 9; ++z)
      for (int x = 0; x < 9; ++x) data->setWeights(x, z, Vec4(1, 1, 0, 0));
    auto half = drawFrame();
    EXPECT_TRUE(near(pixel(*half, centre), Vec4(0.725f, 0.725f, 0.735f, 1), 0.08f)) << "quality " << level;
    // Weights past 1 still blend by their shares: three to one is nearer the snow than one to one.
    for (int z = 0; z < 9; ++z)
      for (int x = 0; x < 9; ++x) data->setWeights(x, z, Vec4(3, 1, 0, 0));
    auto mostly = drawFrame();
    EXPECT_GT(pixel(*mostly, centre).r, pixel(*half, centre).r + 0.05f) << "quality " << level;
    EXPECT_LT(pixel(*mostly, centre).r, pixel(*snow, centre).r - 0.02f) << "quality " << level;
  }
}

TEST_F(DevicesTest, ALargeTerrainDrawnInChunksHasNoHoles) {
  Camera* cam = addCamera(60, 500);
  cam->clearFlags = CameraClear::SolidColor;
  cam->backgroundColor = Vec4(1, 0, 1, 1);
  cam->transform().localPosition = {40, 90, 40};
  cam->transform().setEulerAngles({90, 0, 0});
  RenderSettings::of(w()).ambientLight = Vec3(1);
  RenderSettings::of(w()).fog = false;
  Terrain* t = nullptr;
  w().build([&] {
    t = w().createObject("Terrain")->addComponent<Terrain>();
    // 65 squares a side: 5 x 5 chunks, the last ones a single square wide.
    t->terrainData = std::make_shared<TerrainData>(66, Vec3(80, 10, 80));
    for (int z = 0; z < 66; ++z)
      for (int x = 0; x < 66; ++x) t->terrainData->setHeight(x, z, 0.2f + 0.2f * std::sin(x * 0.3f) * std::cos(z * 0.2f));
    t->terrainData->layers = {{Texture::solid("Grass", 0.2f, 0.7f, 0.2f), {5, 5}}};
  });
  // The terrain fills the middle of the view, every chunk of it to the far edges, also over the
  // lowest quality's coarser grid.
  for (int level : {1, 0}) {
    w().get<Screen>()->qualityLevel = level;
    auto pic = drawFrame();
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        const float x = 0.4f + i * 5.28f, z = 0.4f + j * 5.28f;  // out to the last square
        const Vec3 p = cam->worldToScreenPoint({x, t->sampleHeight({x, 0, z}), z}, kWidth, kHeight);
        EXPECT_TRUE(near(pixel(*pic, Vec2(p)), Vec4(0.2f, 0.7f, 0.2f, 1), 0.1f)) << "at " << i << "," << j << " quality " << level;
      }
    EXPECT_GE(renderer_->stats().drawCalls, 25);
  }
}

// A fixed cloud of squares, as a particle system would list them.
class Puff : public BillboardSource {
 public:
  std::vector<Billboard> squares;
  void collectBillboards(std::vector<Billboard>& out) const override { out.insert(out.end(), squares.begin(), squares.end()); }
};

TEST_F(DevicesTest, BillboardsFaceTheCameraAndFadeWithTheirAlpha) {
  Camera* cam = addCamera();
  cam->clearFlags = CameraClear::SolidColor;
  cam->backgroundColor = Vec4(0, 0, 0, 1);
  RenderSettings::of(w()).ambientLight = Vec3(1);
  RenderSettings::of(w()).fog = false;
  Puff* puff = nullptr;
  w().build([&] { puff = w().createObject("Smoke")->addComponent<Puff>(); });
  puff->squares = {{Vec3(0, 0, 5), 1.0f, Vec4(1, 1, 1, 1)}};
  auto solid = drawFrame();
  const Vec2 centre(kWidth / 2, kHeight / 2);
  EXPECT_GT(pixel(*solid, centre).r, 0.8f);  // the soft dot is full at its centre
  EXPECT_LT(pixel(*solid, centre + Vec2(kHeight * 0.3f, 0)).r, 0.05f);
  puff->squares[0].color.a = 0.5f;
  auto faint = drawFrame();
  EXPECT_NEAR(pixel(*faint, centre).r, pixel(*solid, centre).r * 0.5f, 0.08f);
  // Seen from the side, a square still faces the camera.
  cam->transform().localPosition = {-5, 0, 5};
  cam->transform().setEulerAngles({0, 90, 0});
  auto side = drawFrame();
  EXPECT_GT(pixel(*side, centre).r, 0.4f);
}

TEST(SoundDeviceTest, PullsTheMixerAtRealTimePaceAndDetachesWhenClosed) {
  // SDL's dummy driver: a device whose callback runs in real time, without a sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSystem mixer;
  {
    auto device = SdlAudioDevice::open(mixer);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->sampleRate(), 48000);
    EXPECT_TRUE(mixer.deviceAttached());
    const auto start = std::chrono::steady_clock::now();
    while (device->framesPulled() < 4800 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(device->framesPulled(), 4800);  // 0.1 s of sound
  }
  EXPECT_FALSE(mixer.deviceAttached());
}

TEST(SoundDeviceTest, TheCardGetsBothSidesOfTheMixApart) {
  // SDL's disk driver writes what the card would play to a file: a sound to the listener's right
  // must come out louder on the right channel.
  const std::string file = ::testing::TempDir() + "hf_disk_audio_" + std::to_string(::getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  AudioSystem mixer;
  mixer.setListener({0, 0, 0}, {1, 0, 0});
  AudioSystem::VoiceDesc d{makeClip("hum", std::vector<float>(48000, 0.25f)), 1, 1, true, nullptr};
  d.spatial = {true, {3, 0, 1}, 5, 100};
  mixer.start(d);
  {
    auto device = SdlAudioDevice::open(mixer);
    ASSERT_TRUE(device);
    const auto start = std::chrono::steady_clock::now();
    while (device->framesPulled() < 9600 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("SDL_DISKAUDIOFILE");
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<float> lr(2 * 4800);
  const std::size_t got = std::fread(lr.data(), sizeof(float), lr.size(), f);
  std::fclose(f);
  std::remove(file.c_str());
  ASSERT_EQ(got, lr.size());
  // Past the first block, where the pan has settled.
  const float left = lr[2 * 4000], right = lr[2 * 4000 + 1];
  EXPECT_GT(right, 1.5f * left);
  EXPECT_GT(left, 0.0f);
  // Equal power: together as strong as the sound heard from straight ahead.
  EXPECT_NEAR(left * left + right * right, 2 * 0.25f * 0.25f, 1e-4f);
}

TEST(SoundDeviceTest, NoDeviceFallsBackWithOneLogLine) {
  Log::setCapture(true);
  Log::clearCaptured();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioSystem mixer;
  EXPECT_EQ(SdlAudioDevice::open(mixer), nullptr);
  EXPECT_FALSE(mixer.deviceAttached());
  EXPECT_EQ(Log::count("No sound device"), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log::setCapture(false);
}

TEST(SoundDeviceTest, AMissingSoundCardSaysSoInOneLineWithoutTheSoundLibrarysOwnMessages) {
  // The card's sound library prints its own complaints to the terminal when a device is missing;
  // the player should read the game's one line only.
  Log::setCapture(true);
  Log::clearCaptured();
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "hf-no-such-sound-card", 1);
  AudioSystem mixer;
  testing::internal::CaptureStderr();
  auto device = SdlAudioDevice::open(mixer);
  const std::string printed = testing::internal::GetCapturedStderr();
  unsetenv("AUDIODEV");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log::setCapture(false);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(Log::count("No sound device"), 1);
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

}  // namespace
}  // namespace hf::test
