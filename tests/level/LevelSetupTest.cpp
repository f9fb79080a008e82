// Level set-up: the chosen level, tractor and mode content switched on, the four looks by level Id,
// the rain's lightning cycle, the bumpy mode left as authored, and the view distance.
#include "LevelScene.h"

namespace hf::test {
namespace {

using LevelSetupTest = LevelSceneTest;

// The order matters: the value indexes the tables of intensity, shadows and skies in the look
// test.
enum class Look { Green, Snow, Rain, Night, CityDay, CityRain };

struct LookCase {
  Mode mode;
  int levelId;
  Look look;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is traced as, say, "hill
// level 2" instead of raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
  const char* modes[] = {"hill", "offroad", "city", "bumpy"};
  *os << modes[static_cast<int>(c.mode)] << " level " << c.levelId;
}

TEST_F(LevelSetupTest, EachLevelGetsItsLookByLevelId) {
  // The same Id can mean a different look in each mode: 2 is snow on the hill, rain off-road and
  // city rain. The higher Ids check that looks come round again, hill level 13 being green like
  // level 1.
  const LookCase cases[] = {
      {Mode::Hill, 1, Look::Green},     {Mode::Hill, 2, Look::Snow},      {Mode::Hill, 15, Look::Rain},
      {Mode::Hill, 4, Look::Night},     {Mode::Hill, 13, Look::Green},    {Mode::Offroad, 1, Look::Snow},
      {Mode::Offroad, 2, Look::Rain},   {Mode::Offroad, 15, Look::Green}, {Mode::Offroad, 12, Look::Night},
      {Mode::City, 2, Look::CityRain},  {Mode::City, 15, Look::CityDay},  {Mode::City, 1, Look::CityDay},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    load(c.mode, c.levelId);
    GamePlay* tractorGp = tractor(1)->getComponent<GamePlay>();
    const bool city = c.mode == Mode::City;
    // Night levels use the snow textures and trees, and differ from snow in light and sky.
    const bool snowy = c.look == Look::Snow || c.look == Look::Night;
    const bool rainy = c.look == Look::Rain || c.look == Look::CityRain;
    // The light just after the set-up: a rain look's lightning has already replaced its 0.1 by 1.
    const float intensity[] = {1, 1, 1, 0, 1, 1};
    const LightShadows shadows[] = {LightShadows::Soft, LightShadows::Soft, LightShadows::None,
                                    LightShadows::None, LightShadows::Soft, LightShadows::None};
    EXPECT_FLOAT_EQ(sun().intensity, intensity[static_cast<int>(c.look)]);
    EXPECT_EQ(sun().shadows, shadows[static_cast<int>(c.look)]);
    EXPECT_EQ(tractorGp->Rain->activeSelf(), rainy);
    EXPECT_EQ(sun().gameObject().getComponent<AudioSource>()->enabled(), rainy);

    // In the order of Look. City rain shares the rain sky, while a city day leaves the authored
    // one in place.
    const MaterialRef skies[] = {lm()->GreenSky, lm()->SnowSky, lm()->RainSky, lm()->NightSky, authoredSky,
                                 lm()->RainSky};
    EXPECT_EQ(sky(), skies[static_cast<int>(c.look)]);
    const auto& layers = lm()->HillandOffroadtrn->terrainData->layers;
    // The terrain layers follow the look in hill and off-road levels only, with rain using the
    // green set; the city leaves them as authored.
    for (std::size_t i = 0; i < layers.size(); ++i)
      EXPECT_EQ(layers[i].diffuseTexture, city ? authoredLayers[i] : snowy ? snowLayers[i] : greenLayers[i]);
    if (city) {
      // Compared by name, since the fixture keeps no reference to the authored textures of these
      // three materials.
      EXPECT_EQ(lm()->RockMat->mainTexture()->name, "RockAuthored");
      EXPECT_EQ(lm()->RoadMat->mainTexture()->name, "RoadAuthored");
      EXPECT_EQ(lm()->RoadSidesMat->mainTexture()->name, "SideAuthored");
    } else {
      EXPECT_EQ(lm()->RockMat->mainTexture(), snowy ? rockSnow : rockPlain);
      EXPECT_EQ(lm()->RoadMat->mainTexture(), snowy ? roadSnow : roadPlain);
      EXPECT_EQ(lm()->RoadSidesMat->mainTexture(), snowy ? sideSnow : sidePlain);
    }
    // One tree group at most, and only in hill and off-road levels; the others stay as authored.
    EXPECT_EQ(lm()->GreenTrees->activeSelf(), c.look == Look::Green);
    EXPECT_EQ(lm()->SnowTrees->activeSelf(), snowy);
    // Tests the look, not rainy, because city rain switches on no trees.
    EXPECT_EQ(lm()->RainTrees->activeSelf(), c.look == Look::Rain);
  }
}

TEST_F(LevelSetupTest, TheChosenLevelTractorAndModeContentAreSwitchedOn) {
  struct Case {
    Mode mode;
    int levelId, tractorId;
    bool road, landscape, city, cityMap, hillMap, offroadMap;
  };
  // The road is for hill levels only and the landscape is shared with off-road; between them the
  // rows use each mode and each tractor once.
  const Case cases[] = {
      {Mode::Offroad, 3, 2, false, true, false, false, false, true},
      {Mode::Hill, 9, 3, true, true, false, false, true, false},
      {Mode::City, 15, 1, false, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelId);
    load(c.mode, c.levelId, c.tractorId);
    EXPECT_EQ(lm()->Road->activeSelf(), c.road);
    EXPECT_EQ(lm()->HillAndOffroadEnvironment->activeSelf(), c.landscape);
    EXPECT_EQ(lm()->CityEnvironment->activeSelf(), c.city);
    EXPECT_EQ(lm()->CityMinimap->activeSelf(), c.cityMap);
    EXPECT_EQ(lm()->HillMinimap->activeSelf(), c.hillMap);
    EXPECT_EQ(lm()->OffroadMinimap->activeSelf(), c.offroadMap);
    EXPECT_EQ(lm()->SelectedLevel, c.levelId - 1);
    EXPECT_EQ(lm()->SelectedTractor, c.tractorId - 1);
    // Walks all 45 level objects, so a second one left on, such as the same Id in another mode,
    // would fail.
    for (Mode m : {Mode::Hill, Mode::Offroad, Mode::City})
      for (int id = 1; id <= 15; ++id)
        EXPECT_EQ(level(m, id)->activeSelf(), m == c.mode && id == c.levelId);
    ASSERT_NE(LevelData::Instance, nullptr);
    EXPECT_EQ(&LevelData::Instance->gameObject(), level(c.mode, c.levelId));
    // The load stands at the root of the scene where it was authored.
    EXPECT_EQ(LevelData::Instance->CarToTow->parent(), nullptr);
    EXPECT_EQ(lm()->LevelNumber->text, "Level " + std::to_string(c.levelId));
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(tractor(t)->activeSelf(), t == c.tractorId);
    GameObject* chosen = tractor(c.tractorId);
    const Vec3 at = markerPosition(c.mode, c.levelId - 1, 0);
    EXPECT_NEAR(glm::distance(chosen->transform().position(), at), 0, 1e-4);
    EXPECT_NEAR(chosen->transform().eulerAngles().y, markerYaw(c.levelId - 1, 0), 1e-3);
    EXPECT_EQ(GamePlay::Instance, chosen->getComponent<GamePlay>());
    // Still 0 after the set-up; it becomes the level's reward once OnStartLevelClick has run.
    EXPECT_EQ(lm()->RewardAmount, 0);
  }
}

TEST_F(LevelSetupTest, TheBumpyModeKeepsTheAuthoredContentAndStillAppliesTheViewDistance) {
  prefs().setInt("CameraFar", 220);
  load(Mode::Bumpy, 7, 2);
  for (Mode m : {Mode::Hill, Mode::Offroad, Mode::City})
    for (int id = 1; id <= 15; ++id) EXPECT_FALSE(level(m, id)->activeSelf());
  for (auto* group : {lm()->Road.get(), lm()->HillAndOffroadEnvironment.get(), lm()->CityEnvironment.get(),
                      lm()->OffroadMinimap.get(), lm()->HillMinimap.get(), lm()->CityMinimap.get()})
    EXPECT_TRUE(group->activeSelf()) << group->name();
  // Stays 0 although level 7 was chosen: the bumpy mode does not turn the Id into an index.
  EXPECT_EQ(lm()->SelectedLevel, 0);
  EXPECT_TRUE(tractor(2)->activeSelf());
  EXPECT_FALSE(tractor(1)->activeSelf());
  // Tractor 2 was built 5 further along x, at -45, and is switched on without being moved to a
  // marker.
  EXPECT_NEAR(glm::distance(tractor(2)->transform().position(), kAuthoredTractorPosition + Vec3(5, 0, 0)), 0, 1e-5);
  EXPECT_FLOAT_EQ(sun().intensity, 0.7f);
  EXPECT_EQ(sun().shadows, LightShadows::Hard);
  EXPECT_EQ(sky(), authoredSky);
  EXPECT_EQ(lm()->HillandOffroadtrn->terrainData->layers[0].diffuseTexture, authoredLayers[0]);
  EXPECT_FALSE(lm()->GreenTrees->activeSelf() || lm()->SnowTrees->activeSelf() || lm()->RainTrees->activeSelf());
  EXPECT_FLOAT_EQ(lm()->DriveCamera->farClipPlane, 220);
}

TEST_F(LevelSetupTest, WithNoStoredViewDistanceTheDriveCameraSees150) {
  // The store is new for each test, so the key is absent and 150 replaces the 1000 the camera was
  // built with.
  load(Mode::Hill, 1);
  EXPECT_FLOAT_EQ(lm()->DriveCamera->farClipPlane, 150);
  prefs().setInt("CameraFar", 400);
  lm()->SetCameraFar();
  EXPECT_FLOAT_EQ(lm()->DriveCamera->farClipPlane, 400);
}

TEST_F(LevelSetupTest, TheRainFlashesFourTimesThenHoldsDimForFifteenSecondsAndStandsStillWhilePaused) {
  load(Mode::Hill, 3);  // rain
  // Times from the set-up (which ran one frame ago) and the light expected just after them.
  struct Sample {
    double at;
    float intensity;
  };
  // One cycle lasts 17 s: four steps of 0.5 s at 1, 1.5, 0.5 and 1, then 15 s at 0.3. The sample
  // at 17.25 is thus 0.25 s into the second cycle, and 19.25 is 2.25 s into it, dim again.
  const Sample samples[] = {{0.25, 1}, {0.75, 1.5f}, {1.25, 0.5f}, {1.75, 1}, {2.25, 0.3f}, {16.9, 0.3f},
                            {17.25, 1}, {17.75, 1.5f}, {19.25, 0.3f}};
  // load has already run one frame of 1/60 s, so the cycle began that much earlier than now.
  const double start = w().time().time - 1.0 / 60;
  for (const Sample& s : samples) {
    // Advances to an absolute time, so rounding to whole frames does not add up from sample to
    // sample.
    advance(start + s.at - w().time().time);
    EXPECT_FLOAT_EQ(sun().intensity, s.intensity) << "at " << s.at;
  }
  // Paused in a flash: the cycle stands still for as long as the pause lasts.
  advance(start + 34.1 - w().time().time);  // 0.1 s into the third cycle
  ASSERT_FLOAT_EQ(sun().intensity, 1);
  w().time().timeScale = 0;
  // Had the cycle run on through the pause, it would have gone from 0.1 s to 30.1 s, which is 13.1
  // s into the next one, and the light would be 0.3.
  advance(30);
  EXPECT_FLOAT_EQ(sun().intensity, 1);
  w().time().timeScale = 1;
  advance(0.5);
  EXPECT_FLOAT_EQ(sun().intensity, 1.5f);
}

TEST_F(LevelSetupTest, AReplayAfterAnEndingStartsWithTheGameRunning) {
  load(Mode::Hill, 2);
  ui()->LevelFail();
  // Checks the stopped state first, as otherwise the checks after the replay would prove nothing.
  ASSERT_EQ(w().time().timeScale, 0);
  ASSERT_TRUE(game->IsGameEnded);
  ui()->OnReplay();
  frames(1);  // the new scene is built at the end of the frame
  EXPECT_EQ(w().activeSceneName(), "GamePlay");
  EXPECT_EQ(w().time().timeScale, 1);
  EXPECT_FALSE(game->IsGameEnded);
  // ui() now gives the interface of the new scene, not the one that showed the failure.
  EXPECT_FALSE(ui()->LevelFailPanel->activeSelf());
  EXPECT_FLOAT_EQ(sfxDb(), 0);
}

}  // namespace
}  // namespace hf::test
