// Scripts driving a small menu in the test's world, through the player's input.
#include "engine/platform/ScreenCapture.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "support/ScriptHarness.h"
#include "support/TestWorld.h"

#include <functional>

namespace hf::test {
namespace {

// A small menu laid out in canvas units, with listeners that turn input into things a test can
// read: a press counter, a text, a preference, a log line and a sum of drag distances. The widgets
// share the parent Menu, so a test can switch off or move all of them through it.
class ScriptRunTest : public WorldTest {
 public:
  void SetUp() override {
    // The base set-up goes first because everything below is built in w().
    WorldTest::SetUp();
    GameObject* canvas = w().createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* menu = w().createObject("Menu", canvas);
    menu->addComponent<RectTransform>()->stretch();

    play = make("Play", menu, {200, 800}, {300, 100})->addComponent<Button>();
    play->onClick.addListener([this] {
      // Counted before the text is made, so the first press shows 100 and the second 200.
      ++plays;
      coins->text = std::to_string(plays * 100);
      log("Play pressed");
    });
    GameObject* label = w().createObject("Label", &play->gameObject());
    label->addComponent<Text>()->text = "Play";
    coins = make("Coins", menu, {200, 600}, {300, 100})->addComponent<Text>();
    coins->text = "0";

    volume = make("Volume", menu, {1000, 500}, {1000, 40})->addComponent<Slider>();
    volume->setRange(-80, 0);
    volume->setWholeNumbers(true);
    volume->onValueChanged.addListener([](float v) { prefs().setInt("Sfx", static_cast<int>(v)); });

    horn = make("Horn", menu, {1700, 200}, {150, 150})->addComponent<PointerEvents>();
    look = make("Look", menu, {960, 200}, {600, 300})->addComponent<DragArea>();
    // Summed, so a test can check the whole distance however many frames the drag is spread over.
    look->onDrag.addListener([this](Vec2 d) { looked += d; });
  }

  // An image widget centred at (x, y) canvas units from the bottom-left.
  GameObject* make(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* o = w().createObject(name, parent);
    // The rectangle is placed by its lower-left corner, so half the size is taken off the centre:
    // (200, 800) with size (300, 100) starts at (50, 750).
    o->addComponent<RectTransform>()->place({0, 0}, centre - size * 0.5f, size);
    o->addComponent<Image>();
    return o;
  }

  // These point to components that belong to the world's objects; each SetUp sets them again.
  Button* play = nullptr;
  Text* coins = nullptr;
  Slider* volume = nullptr;
  PointerEvents* horn = nullptr;
  DragArea* look = nullptr;
  // SetUp does not reset this, so in a test that calls SetUp repeatedly it adds up over the cases.
  int plays = 0;
  Vec2 looked{0, 0};
};

TEST_F(ScriptRunTest, APassingScriptRunsToItsEndAndExitsZero) {
  // expect-text on Play has to find the Text of its child Label, as the button object has none of
  // its own. The slider holds whole numbers, so -12.5 is expected to end as -12, in the widget and
  // in the preference.
  auto r = runScript(w(),
                     "# a walk through the menu\n"
                     "expect-text Canvas/Menu/Coins 0\n"
                     "click Canvas/Menu/Play\n"
                     "expect-text Canvas/Menu/Coins 100\n"
                     "expect-text Canvas/Menu/Play Play\n"
                     "expect-log Play pressed\n"
                     "slider Canvas/Menu/Volume -12.5\n"
                     "expect-pref Sfx -12\n"
                     "expect-active Canvas/Menu/Horn\n"
                     "wait 0.5\n"
                     "click Canvas/Menu/Play\n"
                     "expect-text Canvas/Menu/Coins 200\n");
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.failure;
  EXPECT_EQ(plays, 2);
  EXPECT_EQ(volume->value(), -12);
  EXPECT_GE(w().time().time, 0.5);
}

TEST_F(ScriptRunTest, AFailedExpectationStopsTheScriptNamingItsLineAndWhatItFound) {
  auto r = runScript(w(),
                     "click Canvas/Menu/Play\n"
                     "\n"
                     "expect-text Canvas/Menu/Coins 500\n"
                     "click Canvas/Menu/Play\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.line, 3);
  EXPECT_NE(r.failure.find("script:3:"), std::string::npos) << r.failure;
  EXPECT_NE(r.failure.find("expected the text \"500\", found \"100\""), std::string::npos) << r.failure;
  EXPECT_TRUE(Log::contains("script:3:"));
  EXPECT_EQ(plays, 1);  // line 4 never ran
}

TEST_F(ScriptRunTest, ExpectationsAboutObjectsAndPreferencesSayWhatTheyFound) {
  prefs().setString("Name", "Tractor One");
  // Just the menu is switched off. Play keeps its own active flag, so the message has to point to
  // the object above it.
  play->gameObject().parent()->setActive(false);
  struct Case {
    const char* line;
    const char* found;  // part of the failure, or null when the line passes
  };
  // An expected preference value runs to the end of the line without quotes and must match in
  // full: "Tractor One" passes, while "Tractor" is not accepted as a beginning of it. Horn exists
  // but has no text, which must fail too.
  const Case cases[] = {
      {"expect-inactive Canvas/Menu/Play", nullptr},
      {"expect-active Canvas/Menu/Play", "found it inactive (an object above it is inactive)"},
      {"expect-active Canvas/Menu/Nothing", "found none"},
      {"expect-pref Name Tractor One", nullptr},
      {"expect-pref Name Tractor", "found Tractor One"},
      {"expect-pref Missing 0", "found no such key"},
      {"expect-log Never logged", "found none"},
      {"expect-text Canvas/Menu/Horn 1", "expected a text at Canvas/Menu/Horn, found none"},
  };
  for (const auto& c : cases) {
    auto r = runScript(w(), c.line);
    if (!c.found) {
      EXPECT_EQ(r.exitCode, 0) << c.line << ": " << r.failure;
    } else {
      EXPECT_EQ(r.exitCode, 1) << c.line;
      EXPECT_NE(r.failure.find(c.found), std::string::npos) << c.line << " -> " << r.failure;
    }
  }
}

TEST_F(ScriptRunTest, AClickFailsOnAButtonThePlayerCouldNotPress) {
  struct Case {
    const char* what;
    // Takes the fixture as an argument, because the cases are built once while the menu is built
    // again for each; t.play is looked up when the change is made.
    std::function<void(ScriptRunTest&)> change;
    const char* found;
  };
  const Case cases[] = {
      {"scaled to zero", [](ScriptRunTest& t) { t.play->transform().localScale = {0, 0, 0}; }, "scaled to zero"},
      {"panel slid off", [](ScriptRunTest& t) { t.play->gameObject().parent()->transform().localPosition.x = -4000; },
       "off the screen"},
      {"inactive", [](ScriptRunTest& t) { t.play->gameObject().setActive(false); }, "found it inactive"},
      {"not interactable", [](ScriptRunTest& t) { t.play->interactable = false; }, "not interactable"},
  };
  for (const auto& c : cases) {
    // Gives each case a new menu, so one case's change does not reach the next. The framework also
    // calls SetUp before the test body and TearDown after it, so both have to bear being called
    // repeatedly.
    SetUp();
    c.change(*this);
    auto r = runScript(w(), "wait 0\nclick Canvas/Menu/Play\n");
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_EQ(r.line, 2) << c.what;
    EXPECT_NE(r.failure.find(c.found), std::string::npos) << c.what << " -> " << r.failure;
    EXPECT_EQ(plays, 0) << c.what;
    TearDown();
  }
}

TEST_F(ScriptRunTest, WhatCoversAButtonGetsTheScriptsClick) {
  int covers = 0;
  // Centred on Play, larger than it and added later under the same parent. The click is aimed at
  // Play but goes through the pointer, so the cover receives it, and the command still succeeds.
  auto* cover = make("Cover", play->gameObject().parent(), {200, 800}, {400, 200})->addComponent<Button>();
  cover->onClick.addListener([&] { ++covers; });
  auto r = runScript(w(), "click Canvas/Menu/Play\n");
  EXPECT_EQ(r.exitCode, 0) << r.failure;
  EXPECT_EQ(covers, 1);
  EXPECT_EQ(plays, 0);
}

TEST_F(ScriptRunTest, PressHoldsAPointerUntilRelease) {
  int downs = 0, ups = 0;
  horn->onDown.addListener([&] { ++downs; });
  horn->onUp.addListener([&] { ++ups; });
  // The wait of 1 second lasts about 60 frames of 1/60 s. The button must stay held through them
  // without a second onDown.
  auto r = runScript(w(),
                     "press Canvas/Menu/Horn\n"
                     "wait 1\n"
                     "release Canvas/Menu/Horn\n");
  EXPECT_EQ(r.exitCode, 0) << r.failure;
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(horn->held());
  // The horn has been let go already, so this release has no held pointer to lift and must fail.
  r = runScript(w(), "release Canvas/Menu/Horn\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.failure.find("not pressed"), std::string::npos);
}

TEST_F(ScriptRunTest, DragMovesThePointerByReferencePixelsOnAnyScreen) {
  // On a 1280x720 screen a reference pixel is 2/3 of a screen pixel.
  Ui::of(w()).setScreenSize({1280, 720});
  // The drag area reports screen pixels: 300 x 2/3 = 200 and -60 x 2/3 = -40.
  auto r = runScript(w(), "drag Canvas/Menu/Look 300 -60\ndrag Canvas/Menu/Volume 250 0\n");
  EXPECT_EQ(r.exitCode, 0) << r.failure;
  EXPECT_NEAR(looked.x, 200, 1e-3);
  EXPECT_NEAR(looked.y, -40, 1e-3);
  // The slider's track is 1000 units for 80 dB: pressed at its middle (-40), moved a quarter along.
  EXPECT_EQ(volume->value(), -20);
  // The default of 1 lies outside the slider's range, so a missing key could not pass for a saved
  // value.
  EXPECT_EQ(prefs().getInt("Sfx", 1), -20);
}

TEST_F(ScriptRunTest, TinyAndHugeNumbersRunWithoutHarm) {
  // The wait must come to an end although its length is next to nothing, and the drag must not
  // move by a visible amount.
  auto r = runScript(w(), "wait 1e-320\ndrag Canvas/Menu/Look 1e-45 -1e-45\nslider Canvas/Menu/Volume -3e38\n");
  EXPECT_EQ(r.exitCode, 0) << r.failure;
  EXPECT_NEAR(looked.x, 0, 1e-3);
  EXPECT_EQ(volume->value(), -80) << "clamped to the slider's range";
}

TEST_F(ScriptRunTest, KeysReachTheInput) {
  // Key names ignore case: Space here and space below are the same key. It stays down after the
  // first script has ended, until another script lifts it.
  auto r = runScript(w(), "key Space down\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Input::of(w()).key("space"));
  runScript(w(), "key space up\n");
  EXPECT_FALSE(Input::of(w()).key("space"));
}

TEST_F(ScriptRunTest, GameWaitsStandStillWhilePausedButRealWaitsRun) {
  w().time().timeScale = 0;
  // With a time scale of 0 game time stands still while loop time goes on, so wait-real ends well
  // within the 10 seconds allowed. quit ends the script before the last wait, which could not
  // finish in a paused game.
  auto r = runScript(w(), "wait-real 2\nquit\nwait 1\n", 10);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_GE(w().time().realtimeSinceStartup, 2.0);
  // Here the harness gives up after 5 seconds of loop time, so finished stays false, and the log
  // has to say why the wait did not end.
  r = runScript(w(), "wait 1\n", 5);
  EXPECT_FALSE(r.finished);
  EXPECT_TRUE(Log::contains("while the game is paused"));
}

// Notes each path and reports success without writing a picture.
struct FakeCapture : ScreenCapture {
  std::vector<std::string> files;
  bool capture(const std::string& path) override {
    files.push_back(path);
    return true;
  }
};

TEST_F(ScriptRunTest, AScreenshotWithoutAScreenFailsTheScriptAtItsLine) {
  // A script that needs a picture must not pass without one.
  auto r = runScript(w(), "wait 0.1\nscreenshot shot.png\nclick Canvas/Menu/Play\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Log::count("script:2: screenshot shot.png: headless runs draw nothing, so no picture is written to shot.png"), 1)
      << testing::PrintToString(Log::captured());
  EXPECT_EQ(plays, 0) << "the script stops there";
  // The world takes ownership of the fake; the reference is kept to read the paths after the run.
  // With a capture provided, the same command now passes.
  auto& capture = static_cast<FakeCapture&>(w().provide<ScreenCapture>(std::make_unique<FakeCapture>()));
  EXPECT_EQ(runScript(w(), "screenshot menu.png\n").exitCode, 0);
  EXPECT_EQ(capture.files, (std::vector<std::string>{"menu.png"}));
}

}  // namespace
}  // namespace hf::test
