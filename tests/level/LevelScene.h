/*
 * Gives the level tests a fixture that starts each test with its own preference store and a
 * scripted advert provider, and builds the gameplay scene in code. SetUp registers the scene
 * builders and loads the boot scene; a test then records its choice in the game state, and loading
 * "GamePlay" calls the builder, which fills the level manager and the play interface. The choice
 * has to be made before that load. The builder can run several times in one test, so textures and
 * objects kept from an earlier load no longer match the current scene.
 */
#pragma once
// A small gameplay scene built the way the game builds it: the boot scene's managers (game state,
// sound, adverts from the scripted provider), then a "GamePlay" scene whose level manager, levels,
// markers, tractors and play interface are plain objects with just what the level code touches.
// Each test picks a mode, a level and a tractor, then loads the scene.
#include "ads/AdsManager.h"
#include "audio/GameMixer.h"
#include "audio/SoundManager.h"
#include "engine/ads/ScriptedProvider.h"
#include "engine/ads/Service.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "level/LevelData.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "state/GameManager.h"
#include "support/TestWorld.h"
#include "vehicle/ArrowFollow.h"
#include "vehicle/GamePlay.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace hf::test {

// The values are used as numbers: they index the tables in choose and scale the x offset in
// markerPosition. Hill, Offroad and City must stay 0 to 2, the order in which the builder fills
// its arrays; Bumpy has no array there.
enum class Mode { Hill, Offroad, City, Bumpy };

// Where the fixture's markers stand: level index i of a mode, marker kind k (0 tractor start,
// 1 on foot, 2 parking), all distinct.
inline Vec3 markerPosition(Mode mode, int i, int k) {
  // Fifteen levels span 0 to 140 in x, less than the 200 between modes, so no two markers share a
  // place. Off-road level 5 on foot is i = 4, k = 1: x = 40 + 200 = 240, y = 2, z = 30.
  return {10.0f * static_cast<float>(i) + 200.0f * static_cast<float>(mode), 1.0f + static_cast<float>(k),
          30.0f * static_cast<float>(k)};
}
// Angles stay distinct within a mode and below 360 degrees: 14 steps of 5 make 70, less than the
// 90 between kinds, and the largest is 250. For i = 4, k = 1 the yaw is 110.
inline float markerYaw(int i, int k) { return 5.0f * static_cast<float>(i) + 90.0f * static_cast<float>(k); }

// Authored places of the bumpy mode's content.
inline const Vec3 kAuthoredTractorPosition{-50, 0.5f, -60};
// Marker coordinates are never negative, so a player or tractor that was moved to a marker cannot
// pass for one left in place.
inline const Vec3 kAuthoredWalkerPosition{-40, 1, -70};

class LevelSceneTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The process id and the test's full name keep tests that run side by side from sharing a
    // store; the removal below clears what an interrupted run with the same name left behind.
    dir = std::filesystem::temp_directory_path() /
          ("hf-level-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    w().provide<Prefs>(Prefs::open(dir));
    auto provider = std::make_unique<ads::ScriptedProvider>();
    // The raw pointer is kept for the tests before ownership moves to the service; it is valid
    // only as long as the service keeps the provider.
    ads = provider.get();
    ads->setReady(ads::AdFormat::Interstitial, true);
    ads->setReady(ads::AdFormat::Banner, true);
    w().emplace<ads::Service>(w(), std::move(provider));
    SceneRegistry::add("LevelBoot", [](World& world) {
      world.createObject("GameManager")->addComponent<GameManager>();
      addSoundManager(world);
      addAdsManager(world);
    });
    // The builder captures this fixture and writes its fields, so the scene can be loaded only
    // while the test that registered it is alive.
    SceneRegistry::add("GamePlay", [this](World&) { buildGamePlay(); });
    SceneRegistry::add("Loading", [](World&) {});
    SceneRegistry::add("MainMenu", [](World&) {});
    w().loadSceneNow("LevelBoot");
    frames(1);  // the game state reads the store
    game = GameManager::Instance();
    // A static flag outlives the world, so a value left by an earlier test would carry over into
    // this one.
    PlayUI::IsNextLevelButtonClick = false;
  }
  void TearDown() override {
    WorldTest::TearDown();
    std::filesystem::remove_all(dir);
  }

  // The menu's choice: one mode flag, that mode's level (Id), the tractor (Id).
  void choose(Mode mode, int levelId, int tractorId = 1) {
    game->IsHillMode = mode == Mode::Hill;
    game->IsOffroadMode = mode == Mode::Offroad;
    game->IsCityMode = mode == Mode::City;
    game->IsBumpyMode = mode == Mode::Bumpy;
    LevelList* lists[4] = {&game->HillLevelsDataList, &game->OffroadLevelsDataList, &game->CityLevelsDataList,
                           &game->BumpyLevelsDataList};
    // Ids start at 1 and the lists at 0, so level 5 is entry 4; an Id of 0 would wrap round to a
    // huge index.
    LevelItem* level = (*lists[static_cast<int>(mode)])[static_cast<std::size_t>(levelId - 1)].get();
    LevelItem** selected[4] = {&game->SelectedHillLevel, &game->SelectedOffroadLevel, &game->SelectedCityLevel,
                               &game->SelectedBumpyLevel};
    *selected[static_cast<int>(mode)] = level;
    game->SelectedTractor = game->TrucksDataList[static_cast<std::size_t>(tractorId - 1)].get();
  }
  // Loads "GamePlay" now and runs its first frame.
  void load(Mode mode, int levelId, int tractorId = 1) {
    choose(mode, levelId, tractorId);
    w().loadSceneNow("GamePlay");
    frames(1);
  }

  // --- what the scene holds
  LevelManager* lm() { return LevelManager::Instance; }
  PlayUI* ui() { return PlayUI::Instance; }
  std::vector<Ref<GameObject>>& levels(Mode mode) {
    // Bumpy has no array and falls through to the city levels, so a test of that mode that needs a
    // level object has to name another mode.
    return mode == Mode::Hill ? lm()->HillLevels : mode == Mode::Offroad ? lm()->OffroadLevels : lm()->CityLevels;
  }
  GameObject* level(Mode mode, int levelId) { return levels(mode)[static_cast<std::size_t>(levelId - 1)].get(); }
  GameObject* tractor(int tractorId) { return lm()->Tractors[static_cast<std::size_t>(tractorId - 1)].get(); }
  Light& sun() { return *lm()->DirectionalLight; }
  MaterialRef sky() { return RenderSettings::of(w()).skybox; }
  float sfxDb() {
    // A start value no real level would have: if the read leaves it untouched, a test expecting 0
    // dB fails instead of passing by chance.
    float db = 999;
    GameMixer::of(w()).mixer->getFloat("Sfx", db);
    return db;
  }
  AudioSource& clickSource() {
    return *SoundManager::instance()->gameObject().getComponent<AudioSource>();
  }
  int interstitialShows() const { return ads->count(ads::AdFormat::Interstitial, ads::ScriptedProvider::Op::Show); }
  int bannerShows() const { return ads->count(ads::AdFormat::Banner, ads::ScriptedProvider::Op::Show); }
  bool logged(const std::string& line) const {
    const auto& lines = Log::captured();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::filesystem::path dir;
  ads::ScriptedProvider* ads = nullptr;
  GameManager* game = nullptr;
  // Textures of the fixture, by role.
  TextureRef rockSnow, rockPlain, roadSnow, roadPlain, sideSnow, sidePlain;
  std::vector<TextureRef> snowLayers, greenLayers, authoredLayers;
  MaterialRef authoredSky;

 private:
  GameObject* object(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject* o = w().createObject(name, parent);
    o->setActive(active);
    return o;
  }
  // All textures are the same grey; tests tell them apart by identity or by name, not by colour.
  static TextureRef texture(const std::string& name) { return Texture::solid(name, 0.5f, 0.5f, 0.5f); }

  void buildGamePlay();
};

inline void LevelSceneTest::buildGamePlay() {
  rockSnow = texture("RockSnow");
  rockPlain = texture("RockPlain");
  roadSnow = texture("RoadSnow");
  roadPlain = texture("RoadPlain");
  sideSnow = texture("SideSnow");
  sidePlain = texture("SidePlain");
  // Without the clearing a second load would append to the old entries: the terrain would get
  // eight layers, the first four with textures of the previous scene.
  snowLayers.clear();
  greenLayers.clear();
  authoredLayers.clear();
  for (int i = 0; i < 4; ++i) {
    snowLayers.push_back(texture("SnowLayer" + std::to_string(i)));
    greenLayers.push_back(texture("GreenLayer" + std::to_string(i)));
    authoredLayers.push_back(texture("AuthoredLayer" + std::to_string(i)));
  }
  // Uses the same look as GreenSky but is a separate material, so comparing references tells a sky
  // left alone from one set to green.
  authoredSky = makeSkyMaterial("AuthoredSky", greenSkyLook());
  RenderSettings::of(w()).skybox = authoredSky;

  GameObject* root = object("LevelManager");
  // The component's fields are still empty here and are filled in below, so nothing may read them
  // before the builder returns.
  auto* m = root->addComponent<LevelManager>();
  GameObject* sunObject = object("Directional Light");
  auto* light = sunObject->addComponent<Light>();
  // Neither 0.7 nor hard shadows is a result the set-up tests expect of a look, so finding them
  // again means the light was not touched.
  light->intensity = 0.7f;
  light->shadows = LightShadows::Hard;
  sunObject->addComponent<AudioSource>()->setEnabled(false);
  m->DirectionalLight = light;
  m->TractorAttachingPanel = object("TractorAttachingPanel", nullptr, false);
  m->FirstPersonControls = object("FPCanvas", nullptr, false);
  m->FadeInOutCanvas = object("FadeInOutCanvas", nullptr, false);
  auto* fade = object("FadeImage", m->FadeInOutCanvas.get())->addComponent<Image>();
  fade->setAlpha(0);
  m->FadeInOutImage = fade;
  m->LevelNumber = object("LevelNumber")->addComponent<Text>();
  m->LevelDescription = object("LevelDescription")->addComponent<Text>();
  // The environment groups and minimaps all start on, so a hill level has to switch the city ones
  // off, while the bumpy mode must leave the lot on.
  m->Road = object("Road");
  m->HillAndOffroadEnvironment = object("HillAndOffroadEnvironment");
  m->CityEnvironment = object("CityEnvironment");
  m->OffroadMinimap = object("OffroadMinimap");
  m->HillMinimap = object("HillMinimap");
  m->CityMinimap = object("CityMinimap");
  m->RockMat = makeMaterial("Rock", Vec4(1), rockPlain);
  m->RoadMat = makeMaterial("Road", Vec4(1), roadPlain);
  m->RoadSidesMat = makeMaterial("RoadSides", Vec4(1), sidePlain);
  // As authored the materials show neither look's texture, so a test sees what the look set.
  m->RockMat->setMainTexture(texture("RockAuthored"));
  m->RoadMat->setMainTexture(texture("RoadAuthored"));
  m->RoadSidesMat->setMainTexture(texture("SideAuthored"));
  m->RockSnowTex = rockSnow;
  m->RockSimpleTex = rockPlain;
  m->RoadSnowTex = roadSnow;
  m->RoadSimpleTex = roadPlain;
  m->RoadSideSnowTex = sideSnow;
  m->RoadSideSimpleTex = sidePlain;
  m->GreenSky = makeSkyMaterial("GreenSky", greenSkyLook());
  m->SnowSky = makeSkyMaterial("SnowSky", snowSkyLook());
  m->RainSky = makeSkyMaterial("RainSky", rainSkyLook());
  m->NightSky = makeSkyMaterial("NightSky", nightSkyLook());
  m->SnowTrees = object("SnowTrees", nullptr, false);
  m->GreenTrees = object("GreenTrees", nullptr, false);
  m->RainTrees = object("RainTrees", nullptr, false);
  auto* terrain = object("HillandOffroadtrn")->addComponent<Terrain>();
  terrain->terrainData = std::make_shared<TerrainData>(9, Vec3(100, 10, 100));
  for (auto& t : authoredLayers) terrain->terrainData->layers.push_back({t, {10, 10}});
  m->HillandOffroadtrn = terrain;
  m->SnowTextures = snowLayers;
  m->GreenTextures = greenLayers;
  GameObject* walker = object("FirstPersonCharacter", nullptr, false);
  walker->transform().localPosition = kAuthoredWalkerPosition;
  m->FirstPersonCharacter = walker;
  GameObject* driveCamera = object("DriveMainCamera");
  auto* camera = driveCamera->addComponent<Camera>();
  // Further than the view distances the tests expect, so a distance that was not applied shows up.
  camera->farClipPlane = 1000;
  m->DriveCamera = camera;
  GameObject* arrow = object("Arrow", nullptr, false);
  arrow->addComponent<ArrowFollow>();
  m->Arrow = arrow;

  for (int t = 0; t < 3; ++t) {
    GameObject* tractorObject = object("Tractor" + std::to_string(t + 1), nullptr, false);
    // The tractors stand 5 apart in x, so Id 2, index 1, is at x = -45; in the bumpy mode it must
    // still be there after the load.
    tractorObject->transform().localPosition = kAuthoredTractorPosition + Vec3(5.0f * t, 0, 0);
    auto* gp = tractorObject->addComponent<GamePlay>();
    gp->Rain = object("Rain", tractorObject, false);
    gp->DriverCamera = object("DriverCamera", tractorObject, false);
    gp->DriverCamera->addComponent<Camera>();
    gp->TopCamera = object("TopCamera", tractorObject, false);
    gp->TopCamera->addComponent<Camera>();
    gp->Headlights = object("Headlights", tractorObject, false);
    gp->Lights = object("Lights", tractorObject, false);
    m->Tractors.push_back(tractorObject);
  }

  const char* modeNames[3] = {"Hill", "Offroad", "City"};
  for (int mode = 0; mode < 3; ++mode) {
    // References, not copies: what is pushed below lands in the manager's own arrays. The four
    // selections must agree on the mode order, or levels would be paired with another mode's
    // markers.
    auto& levelArray = mode == 0 ? m->HillLevels : mode == 1 ? m->OffroadLevels : m->CityLevels;
    auto& starts = mode == 0 ? m->TractorStartPositionHillLevels
                   : mode == 1 ? m->TractorStartPositionOffroadLevels
                               : m->TractorStartPositionCityLevels;
    auto& onFoot = mode == 0 ? m->FPStartPositionHillLevels
                   : mode == 1 ? m->FPStartPositionOffroadLevels
                               : m->FPStartPositionCityLevels;
    auto& parking = mode == 0 ? m->TractorParkingPositionHillLevels
                    : mode == 1 ? m->TractorParkingPositionOffroadLevels
                                : m->TractorParkingPositionCityLevels;
    for (int i = 0; i < 15; ++i) {
      const std::string name = std::string(modeNames[mode]) + "Level" + std::to_string(i + 1);
      GameObject* levelObject = object(name, nullptr, false);
      auto* data = levelObject->addComponent<LevelData>();
      // Each level of a mode pays a different amount, 100 to 1500, so the reward shows which
      // level's data was read: level 5 gives 500.
      data->LevelReward = 100 * (i + 1);
      data->LevelNumber = "Level " + std::to_string(i + 1);
      data->LevelDescription = std::string("Tow the load, ") + modeNames[mode];
      data->CarToTow = object(i == 6 ? "Bus1" : "Trailer", levelObject);
      data->CarToTow->transform().localPosition = {0, 0, -20};
      data->AnimatedCamera = object("AnimatedCamera", levelObject);
      data->AnimatedCamera->addComponent<Camera>();
      data->AttachingPointCamera = object("AttachingPointCamera", levelObject, false);
      for (int t = 0; t < 3; ++t)
        data->CarAttachPoints.push_back(object("AttachPoint" + std::to_string(t + 1), data->CarToTow.get(), false));
      // Only city levels get this child, which the arrow takes as its target after the hitch.
      if (mode == 2) object("ParkingPoint", levelObject)->transform().localPosition = {40, 0, 40};
      levelArray.push_back(levelObject);
      // The order has to match kinds and the k of markerPosition, or a marker would stand at
      // another kind's place.
      std::vector<Ref<GameObject>>* markerArrays[3] = {&starts, &onFoot, &parking};
      const char* kinds[3] = {"TractorStart", "FPStart", "TractorParking"};
      for (int k = 0; k < 3; ++k) {
        GameObject* marker = object(name + kinds[k]);
        marker->transform().localPosition = markerPosition(static_cast<Mode>(mode), i, k);
        marker->transform().setEulerAngles({0, markerYaw(i, k), 0});
        markerArrays[k]->push_back(marker);
      }
    }
  }

  GameObject* canvas = object("PlayCanvas");
  auto* p = canvas->addComponent<PlayUI>();
  p->DriveMainCamera = driveCamera;
  p->ExitVehicleAndAttachTractorButton = object("ExitVehicleAndAttachTractorButton", canvas, false);
  p->PlayPanel = object("PlayPanel", canvas, false);
  p->PausePanel = object("PausePanel", canvas, false);
  p->TimesUpPanel = object("TimesUpPanel", canvas, false);
  p->LevelFailPanel = object("LevelFailPanel", canvas, false);
  p->LevelCompletePanel = object("LevelCompletePanel", canvas, false);
  p->MobileDragPanel = object("MobileDragPanel", canvas);
  p->MinimapBG = object("MinimapBG", canvas, false);
  p->MinimapObj = object("MinimapObj", canvas, false);
  p->TimeLeft = object("TimeLeft", p->PlayPanel.get())->addComponent<Text>();
  p->RewardText = object("RewardText", p->LevelCompletePanel.get())->addComponent<Text>();
  p->Arrow = object("ArrowIcon", canvas, false);
  p->Steer = object("SteerIcon", canvas);
  p->HeadlightsOn = object("HeadlightsOnIcon", canvas);
  p->HeadlightsOff = object("HeadlightsOffIcon", canvas, false);
  auto* slider = object("CameraFarSlider", p->PausePanel.get())->addComponent<Slider>();
  // The range is set before the listener is added, so setting it cannot call the handler while
  // CameraFarSlider and CameraFarText are still unset.
  slider->setRange(50, 500);
  slider->onValueChanged.addListener([p](float) { p->OnCameraFarValueChange(); });
  p->CameraFarSlider = slider;
  p->CameraFarText = object("CameraFarText", p->PausePanel.get())->addComponent<Text>();
}

}  // namespace hf::test
