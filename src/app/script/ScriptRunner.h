#pragma once
// Runs an automation script in a world, a few commands each frame, through the same input a player
// uses: a click is a pointer going down and up at the widget's centre, so whatever covers the button
// gets it. Commands wait for the input they fed to be taken before the next one runs.
//
// Finishing (the end of the script, quit, or a failure) asks the world to quit. A failure logs
// "SCRIPT:LINE: ..." with what was expected and what was found; the exit code is then 1.
#include "app/script/Script.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <cstdint>
#include <map>
#include <string>

namespace hf {
class Input;
}

namespace app {

class ScriptRunner : public hf::Subsystem {
 public:
  // `quitWhenDone` false leaves the world running when the script ends (a test goes on after it).
  explicit ScriptRunner(Script script, bool quitWhenDone = true);

  bool finished() const { return finished_; }
  // 0 when the script ran to its end or quit; 1 when a command failed.
  int exitCode() const { return exitCode_; }
  // The failure message, empty when none.
  const std::string& failure() const { return failure_; }
  // The last command is a click whose press and release were both fed: a game that quits on that
  // click (an exit button) ended the run at the script's end.
  bool lastClickFed() const;
  // The line of the command running now (or that failed), 0 before the first.
  int currentLine() const;

  void onFrameStart(hf::World& world) override;

 private:
  enum class Step { Next, Hold, Fail, Quit };
  Step execute(hf::World& world, const ScriptCommand& c);
  Step fail(const ScriptCommand& c, const std::string& why);
  void finish(hf::World& world, int code);

  // Pointer commands.
  hf::GameObject* findShown(hf::World& world, const ScriptCommand& c, std::string& why);
  int freePointer() const;
  Step click(hf::World& world, const ScriptCommand& c);
  Step press(hf::World& world, const ScriptCommand& c);
  Step release(hf::World& world, const ScriptCommand& c);
  Step drag(hf::World& world, const ScriptCommand& c);
  Step expectPref(const ScriptCommand& c);

  Script script_;
  std::size_t next_ = 0;
  int phase_ = 0;           // progress inside a command that spans frames
  double deadline_ = 0;     // waits
  int pointer_ = 0;         // the pointer a click or drag uses
  hf::Vec2 at_{0, 0};       // where it is
  hf::Vec2 step_{0, 0};     // drags: movement per frame, pixels
  std::map<std::string, std::pair<int, hf::Vec2>> held_;  // press: path -> pointer, position
  std::uint64_t waitFor_ = 0;  // the number of the last input event the script fed
  bool quitWhenDone_ = true;
  bool finished_ = false;
  int exitCode_ = 0;
  std::string failure_;
};

}  // namespace app
