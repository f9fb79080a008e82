#pragma once
// The real boot and menu scenes in a headless test world, with an empty store, the house adverts
// and recorded links; driven by frames, the player's input and scripts.
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Input.h"
#include "engine/ui/Ui.h"
#include "frontend/MainMenu.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"
#include "support/ScriptHarness.h"
#include "support/TestWorld.h"

#include <functional>
#include <string>

namespace hf::test {

class FrontendTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Settings::clear();
    // No promotion server: requests are refused at once.
    Settings::set("promo.host", "http://127.0.0.1:9");
    scenes::registerScenes();
    opener = &RecordingUrlOpener::install(w());
  }
  void TearDown() override {
    WorldTest::TearDown();
    Settings::clear();
  }

  GameObject* at(const std::string& path) {
    GameObject* o = w().find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  template <class T>
  T* get(const std::string& path) {
    GameObject* o = at(path);
    return o ? o->getComponent<T>() : nullptr;
  }
  Prefs& store() { return prefs(); }
  GameManager& game() { return *GameManager::Instance(); }
  MainMenu& menu() { return *MainMenu::Instance(); }

  // The boot scene, then its first frame (the game state's start-up).
  void boot() {
    w().loadSceneNow("Loading");
    frames(1);
  }
  // Straight into the menu after the start-up, as the loading bar would go there.
  void openMenu() {
    store().setInt("OneTime", 1);
    boot();
    w().loadSceneNow("MainMenu");
    advance(0.2);  // the stand is set 0.1 s after creation
  }
  // Frames until `done` or `seconds` of loop time; false when it never held.
  bool until(const std::function<bool()>& done, double seconds) {
    const double end = w().time().realtimeSinceStartup + seconds;
    while (!done()) {
      if (w().time().realtimeSinceStartup > end) return false;
      frames(1);
    }
    return true;
  }
  void script(const std::string& source, double maxSeconds = 120) {
    ScriptOutcome out = runScript(w(), source, maxSeconds);
    EXPECT_TRUE(out.finished) << "stopped at line " << out.line;
    EXPECT_EQ(out.exitCode, 0) << out.failure;
  }
  // A key pressed and let go, one frame each.
  void key(const char* name) {
    Input::of(w()).keyDown(name);
    frames(1);
    Input::of(w()).keyUp(name);
    frames(1);
  }
  bool shown(const std::string& path) {
    GameObject* o = w().find(path);
    return o && Ui::of(w()).shown(*o);
  }
  float x(const std::string& path) { return at(path)->transform().localPosition.x; }

  RecordingUrlOpener* opener = nullptr;
};

}  // namespace hf::test
