// The play interface's buttons: pause and resume with the advert and the banner, the view-distance
// slider, leaving the level by replay, home or next, headlights, the steering style, the camera
// views, and the attach button before the tractor is in line.
#include "LevelScene.h"

#include "engine/core/Settings.h"
#include "engine/platform/UrlOpener.h"
#include "engine/vehicle/DrivingControls.h"

namespace hf::test {
namespace {

using PlayUITest = LevelSceneTest;

// The pass with nothing stored has to come first: the 320 pass writes the key into the store, and
// the first pass expects pausing to fall back to 150 and leave the key absent.
TEST_F(PlayUITest, PauseShowsTheStoredViewDistanceAnAdvertAndMutesResumeShowsTheBanner) {
  for (int stored : {0, 320}) {
    SCOPED_TRACE(stored);
    if (stored) prefs().setInt("CameraFar", stored);
    load(Mode::Hill, 1);
    ui()->PlayPanel->setActive(true);
    // Moves the slider off both expected values, so a reading of 150 or 320 can only come from the
    // pause handler. A plain setValue would run the slider's change handler, which stores the
    // value, and the key would then exist in the first pass.
    ui()->CameraFarSlider->setValueWithoutNotify(60);
    ads->clearCalls();
    // The click is checked as a difference, because one-shots from earlier steps may still be
    // playing.
    const int clicks = clickSource().playingOneShots();
    ui()->OnPauseClick();
    EXPECT_FLOAT_EQ(ui()->CameraFarSlider->value(), stored ? 320.0f : 150.0f);
    EXPECT_EQ(ui()->CameraFarText->text, stored ? "320" : "150");
    EXPECT_TRUE(ui()->PausePanel->activeSelf());
    EXPECT_FALSE(ui()->PlayPanel->activeSelf());
    EXPECT_FALSE(ui()->MobileDragPanel->activeSelf());
    EXPECT_EQ(w().time().timeScale, 0);
    EXPECT_FLOAT_EQ(sfxDb(), -80);
    EXPECT_EQ(clickSource().playingOneShots(), clicks + 1);
    // The time scale is 0 here, so the advert's delay of about a second cannot be counted in game
    // time.
    advance(1.1);  // real time
    EXPECT_EQ(interstitialShows(), 1);
    // Pausing does not store the view distance it shows.
    EXPECT_EQ(prefs().hasKey("CameraFar"), stored != 0);
    // The flag stays false while the time scale is 0, so it does not tell whether this button has
    // paused the game.
    EXPECT_FALSE(game->IsGamePaused);

    const int banners = bannerShows();
    ui()->OnResumeClick();
    EXPECT_EQ(w().time().timeScale, 1);
    EXPECT_TRUE(ui()->PlayPanel->activeSelf());
    EXPECT_FALSE(ui()->PausePanel->activeSelf());
    EXPECT_TRUE(ui()->MobileDragPanel->activeSelf());
    EXPECT_FLOAT_EQ(sfxDb(), 0);
    EXPECT_EQ(bannerShows(), banners + 1);
  }
}

// The stored distance is cut to a whole number, not rounded: 299.7 becomes 299, where rounding
// would give 300. The cameras take the whole number, while the label shows the slider's raw value
// until the next load.
TEST_F(PlayUITest, TheSliderAt299Point7Stores299AndEveryDrivingCameraSees299) {
  load(Mode::Offroad, 2);
  ui()->CameraFarSlider->setValue(299.7f);
  EXPECT_EQ(prefs().getInt("CameraFar", 0), 299);
  EXPECT_EQ(ui()->CameraFarText->text, "299.7");
  EXPECT_FLOAT_EQ(lm()->DriveCamera->farClipPlane, 299);
  GamePlay* gp = GamePlay::Instance;
  EXPECT_FLOAT_EQ(gp->DriverCamera->getComponent<Camera>()->farClipPlane, 299);
  EXPECT_FLOAT_EQ(gp->TopCamera->getComponent<Camera>()->farClipPlane, 299);
  // The next level starts with it.
  load(Mode::Offroad, 3);
  // After the load everything comes from the store, so the slider and its label have lost the .7
  // as well.
  EXPECT_FLOAT_EQ(lm()->DriveCamera->farClipPlane, 299);
  EXPECT_FLOAT_EQ(ui()->CameraFarSlider->value(), 299);
  EXPECT_EQ(ui()->CameraFarText->text, "299");
}

// Runs each way out of a finished level from the same state and compares the side effects that
// differ: the click sound, the hidden banner, the next-level flag and the scene that follows.
TEST_F(PlayUITest, ReplayHomeAndNextLeaveTheLevel) {
  struct Case {
    const char* what;
    void (PlayUI::*handler)();
    const char* scene;
    bool clickSound, hidesBanner, nextFlag;
  };
  const Case cases[] = {{"replay", &PlayUI::OnReplay, "GamePlay", true, false, false},
                        {"home", &PlayUI::OnHomeClick, "Loading", true, true, false},
                        {"next", &PlayUI::OnNextLevel, "MainMenu", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(Mode::City, 4);
    // The flag is static and outlives the level, so it is cleared for each case; otherwise a value
    // left by an earlier test could pass for the handler's work.
    PlayUI::IsNextLevelButtonClick = false;
    // Completing the level also sets the time scale to 0, which is the value checked again after
    // the handler has run.
    ui()->LevelComplete();
    // The beep is started on purpose, so that finding it silent afterwards shows that the handler
    // stopped it.
    SoundManager::instance()->PlayReverseBeep();
    // Forgets the advert calls made by loading and completing, so that a Hide found below belongs
    // to the handler.
    ads->clearCalls();
    const int clicks = clickSource().playingOneShots();
    (ui()->*c.handler)();
    EXPECT_EQ(clickSource().playingOneShots(), clicks + (c.clickSound ? 1 : 0));
    EXPECT_FALSE(SoundManager::instance()->BeepSound->isPlaying());
    EXPECT_EQ(ads->count(ads::AdFormat::Banner, ads::ScriptedProvider::Op::Hide) > 0, c.hidesBanner);
    EXPECT_EQ(PlayUI::IsNextLevelButtonClick, c.nextFlag);
    // The time scale is left to the next scene.
    EXPECT_EQ(w().time().timeScale, 0);
    // One frame is given for the scene change to take effect before the active scene is read.
    frames(1);
    EXPECT_EQ(w().activeSceneName(), c.scene);
  }
}

// Each icon shows what the next press will bring, not the current state: with the lights on,
// HeadlightsOff is visible, and with the steering wheel in use, Arrow is visible.
TEST_F(PlayUITest, HeadlightsAndSteeringStyleToggleWithTheirIcons) {
  load(Mode::Hill, 1);
  GamePlay* gp = GamePlay::Instance;
  ui()->OnHeadlightsButtonClick();
  EXPECT_TRUE(gp->Headlights->activeSelf());
  EXPECT_FALSE(ui()->HeadlightsOn->activeSelf());
  EXPECT_TRUE(ui()->HeadlightsOff->activeSelf());
  ui()->OnHeadlightsButtonClick();
  EXPECT_FALSE(gp->Headlights->activeSelf());
  EXPECT_TRUE(ui()->HeadlightsOn->activeSelf());
  EXPECT_FALSE(ui()->HeadlightsOff->activeSelf());

  EXPECT_EQ(DrivingControls::style(w()), ControlStyle::TouchButtons);
  ui()->SwitchBtweenArrowSteer();
  EXPECT_EQ(DrivingControls::style(w()), ControlStyle::SteeringWheel);
  EXPECT_TRUE(ui()->Arrow->activeSelf());
  EXPECT_FALSE(ui()->Steer->activeSelf());
  ui()->SwitchBtweenArrowSteer();
  EXPECT_EQ(DrivingControls::style(w()), ControlStyle::TouchButtons);
  EXPECT_FALSE(ui()->Arrow->activeSelf());
  EXPECT_TRUE(ui()->Steer->activeSelf());
  // A new level starts with touch buttons whatever the last one used.
  ui()->SwitchBtweenArrowSteer();
  // The third press has left the steering wheel selected, so finding touch buttons after this load
  // proves a reset and not a value that never changed.
  load(Mode::Hill, 2);
  EXPECT_EQ(DrivingControls::style(w()), ControlStyle::TouchButtons);
}

// Each row is the state after one more press, with flags in the order main, top, driver, body. The
// body view keeps the main camera object active, so rows three and four differ only in their
// flags.
TEST_F(PlayUITest, FourCameraPressesGoThroughTopDriverAndBodyBackToMain) {
  load(Mode::Hill, 1);
  GamePlay* gp = GamePlay::Instance;
  GameObject* main = ui()->DriveMainCamera.get();
  struct View {
    bool main, top, driver;
    bool flags[4];
  };
  const View views[] = {{false, true, false, {false, true, false, false}},
                        {false, false, true, {false, false, true, false}},
                        {true, false, false, {false, false, false, true}},
                        {true, false, false, {true, false, false, false}}};
  for (const View& v : views) {
    ui()->ChangeCamera();
    EXPECT_EQ(main->activeSelf(), v.main);
    EXPECT_EQ(gp->TopCamera->activeSelf(), v.top);
    EXPECT_EQ(gp->DriverCamera->activeSelf(), v.driver);
    EXPECT_EQ(ui()->IsMainCameraOn, v.flags[0]);
    EXPECT_EQ(ui()->IsTopCameraOn, v.flags[1]);
    EXPECT_EQ(ui()->IsDriverCameraOn, v.flags[2]);
    EXPECT_EQ(ui()->IsBodyCameraOn, v.flags[3]);
  }
}

// Plays the level up to the hitch view with the tractor still out of line. The two ASSERTs guard
// that starting point: if the panel were closed or the direction already right, the press would
// test something else.
TEST_F(PlayUITest, TheAttachButtonBeforeTheTractorIsInLineLeavesTheHitchViewAsItIs) {
  load(Mode::Hill, 1);
  ui()->OnStartLevelClick();
  advance(4.1);
  ui()->OnExitVehicle();
  advance(3.6);
  ASSERT_TRUE(lm()->TractorAttachingPanel->activeSelf());
  ASSERT_FALSE(GamePlay::Instance->IsDirectionOk);
  ui()->OnAttachCar();
  // Leaves time for a delayed reaction to the press to show itself before the state is checked.
  advance(5);
  EXPECT_TRUE(lm()->TractorAttachingPanel->activeSelf());
  EXPECT_TRUE(LevelData::Instance->AttachingPointCamera->activeSelf());
  EXPECT_FALSE(ui()->PlayPanel->activeSelf());
  EXPECT_FALSE(GamePlay::Instance->IsTrailerConnected);
}

TEST_F(PlayUITest, TheRateAndSiblingGameButtonsOpenTheirStorePages) {
  // The recorder takes the place of the real opener, so the pages are only noted, in the order
  // they were requested.
  auto& opened = RecordingUrlOpener::install(w());
  // The package names are set before the load, so that they are in place when the scene comes up.
  Settings::set("store.package_id", "org.example.tractor");
  Settings::set("store.sibling_game_3", "org.example.third");
  load(Mode::Hill, 1);
  int clicks = clickSource().playingOneShots();
  ui()->RateUs();
  EXPECT_EQ(clickSource().playingOneShots(), clicks + 1);
  clicks = clickSource().playingOneShots();
  ui()->OpenSiblingGame3();
  // The sibling game buttons make no click sound, unlike the rate button.
  EXPECT_EQ(clickSource().playingOneShots(), clicks);
  EXPECT_EQ(opened.opened(),
            (std::vector<std::string>{"market://details?id=org.example.tractor", "market://details?id=org.example.third"}));
  // The scene may set other pages; an empty one opens nothing.
  ui()->SiblingGamePackages[0] = "org.example.first";
  // The list counts from 0 and the buttons from 1: entry 0 belongs to OpenSiblingGame1, and the
  // emptied entry 1 to OpenSiblingGame2, which must add nothing to the record.
  ui()->SiblingGamePackages[1].clear();
  opened.clear();
  ui()->OpenSiblingGame1();
  ui()->OpenSiblingGame2();
  EXPECT_EQ(opened.opened(), std::vector<std::string>{"market://details?id=org.example.first"});
  // Settings are reached through static calls and do not go away with the world, so names left
  // here would reach tests that run later in the same process.
  Settings::clear();
}

}  // namespace
}  // namespace hf::test
