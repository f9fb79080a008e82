#pragma once
// The real "GamePlay" scene in a test's world, opened as `haulfield --level MODE N` opens it: the boot
// managers' start-up on a store in memory, the menu's selection, then the recipe. Driven like a
// player: clicks and keys through scripts, the tractor through its controls struct (what the
// keyboard, the gamepad and the on-screen pedals write) and the gear selector's slider.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "scenes/LevelFile.h"
#include "support/ScriptHarness.h"
#include "support/TestWorld.h"

#include <functional>
#include <string>
#include <vector>

namespace hf {
class VehicleController;
}

namespace hf::test {

// How a player's hands reach the game (GamePlayTest::hands).
enum class Hands { Controls, Keys, Pointer, Gamepad };

class GamePlayTest : public WorldTest {
 protected:
  // Opens level `number` of `mode` with the tractor of garage index `tractor` remembered.
  void open(const std::string& mode, int number, int tractor = 0);
  // Runs a script in this world; fails the test with the script's line when a command fails.
  void play(const std::string& script, double maxSeconds = 900);
  GameObject* find(const char* path) const { return world_->find(path); }
  bool active(const char* path) const;
  std::string text(const char* path) const;

  // --- a player's steps; each returns false when it did not get there in time.
  // Start, then walk ahead (the on-foot start faces the tractor) until the enter prompt shows, and get in.
  bool walkIn();
  void startEngine();
  // Backs the tractor up to the load: steering for the load's line as a player does by eye, then by
  // the coupling guide in the hitch zone, until the exit button shows.
  bool reverseToLoad(double maxSeconds = 60);
  // Out, hitch in the hitch view, back to driving.
  bool hitch();
  // Drives towards `target` (ground x, z) at `speed` m/s, forwards, until within `within` metres.
  bool driveTo(Vec2 target, float speed, float within, double maxSeconds);
  // Tows along the level's route to the bay and stands in it until an end panel shows.
  bool towToBay(double maxSeconds = 240);

  // How the player's hands reach the game. Controls: the tractor's controls struct and the gear
  // selector's slider (what every input ends in). Keys: the keyboard alone. Pointer: the mouse alone,
  // on the on-screen buttons, pedals, gear selector and walking stick. Gamepad: a game controller
  // alone, through `padAxis` and `padButton` (SDL's axis and button numbers; a test sets them to a
  // virtual controller of its window).
  // SDL's game controller numbers (SDL_CONTROLLER_AXIS_LEFTX, _TRIGGERLEFT, _TRIGGERRIGHT, BUTTON_A).
  static constexpr int kPadLeftX = 0, kPadLeftY = 1, kPadLeftTrigger = 4, kPadRightTrigger = 5, kPadA = 0;
  Hands hands = Hands::Controls;
  std::function<void(int axis, float value)> padAxis;
  std::function<void(int button, bool down)> padButton;
  // Presses the on-screen button at `path` the way `hands` does: a click, its key, or the gamepad's A.
  void pressButton(const char* path, const char* key);
  // This frame's driving: steer -1..1, throttle 0..1 in the direction asked, brake 0..1.
  void drive(float steer, float throttle, float brake, bool reverse);

  VehicleController* tractor() const;
  // The selector's slider: 0 drive, 1 reverse.
  void selectGear(float value);
  void frame() {
    if (feed) feed();
    world_->step(1.0 / 60);
    if (watch) watch();
  }
  // Called after every frame a player's step plays, when set (pictures taken on the way).
  std::function<void()> watch;
  // Called before every such frame, when set (a window's events pumped).
  std::function<void()> feed;
  bool ended() const;

  levels::LevelLayout layout;
  std::string mode_;

 private:
  void hold(const char* key, bool down);
  void holdPointer(const char* path, int id, bool down);
  void selectGearByHand(bool reverse);
  std::vector<std::string> keysHeld_;
  std::vector<int> pointersHeld_;
};

}  // namespace hf::test
