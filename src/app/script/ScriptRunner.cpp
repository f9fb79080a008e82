/*
 * Plays a parsed script against a running world, one command after another. Each frame start,
 * onFrameStart keeps executing commands until one holds, fails or quits, or until input it fed has
 * yet to be taken. Commands that span frames are called again with phase_ telling how far they
 * got, and pointer commands keep their finger and position in members between calls. Every way to
 * the end goes through finish, which sets the exit code.
 */
#include "app/script/ScriptRunner.h"

#include "app/script/PathMatch.h"
#include "app/script/TreeDump.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cstdio>

namespace app {
namespace {

// Frames a drag takes to move its distance.
constexpr int kDragFrames = 10;
// Slack for comparing clock values that were summed from frame steps, seconds.
constexpr double kClockSlack = 1e-9;

// The screen point a pointer command aims at: the centre of the part of the widget on the screen.
hf::Vec2 aimAt(const hf::Rect& r, hf::Vec2 screen) {
  // Clipping matters for a widget partly off the screen: with x = -200 and w = 300 the plain
  // centre is -50, outside the window, while the clipped span 0 to 100 gives 50. The widget must
  // overlap the screen, which callers establish through findShown.
  const float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
  const float x1 = std::min(r.x + r.w, screen.x), y1 = std::min(r.y + r.h, screen.y);
  return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
}

// The object's own flag is tested first, so a message blames an object above only when this one is
// switched on.
std::string activity(const hf::GameObject& o) {
  if (!o.activeSelf()) return "inactive";
  if (!o.activeInHierarchy()) return "inactive (an object above it is inactive)";
  return "active";
}

}  // namespace

ScriptRunner::ScriptRunner(Script script, bool quitWhenDone) : script_(std::move(script)), quitWhenDone_(quitWhenDone) {
  // expect-log reads the lines of the run.
  hf::Log::setCapture(true);
}

// After the last command next_ equals the size, so it is clamped and the last line is still
// reported. Only a script without commands gives 0.
int ScriptRunner::currentLine() const {
  if (script_.commands.empty()) return 0;
  return script_.commands[std::min(next_, script_.commands.size() - 1)].line;
}

// Phase 2 means the release has been fed but the click has not yet been counted as done. Once it
// is, next_ moves on and this turns false again.
bool ScriptRunner::lastClickFed() const {
  return !finished_ && next_ + 1 == script_.commands.size() && script_.commands[next_].verb == "click" && phase_ >= 2;
}

void ScriptRunner::finish(hf::World& world, int code) {
  finished_ = true;
  exitCode_ = code;
  if (quitWhenDone_) world.requestQuit();
}

// Only records and logs the message. The run ends when the returned Step::Fail reaches
// onFrameStart, so callers must return this value.
ScriptRunner::Step ScriptRunner::fail(const ScriptCommand& c, const std::string& why) {
  failure_ = fmt::format("{}:{}: {}: {}", script_.name, c.line, c.text, why);
  hf::log("{}", failure_);
  return Step::Fail;
}

void ScriptRunner::onFrameStart(hf::World& world) {
  if (finished_) return;
  hf::Input& input = hf::Input::of(world);
  while (true) {
    // What the last command fed must reach the game before the next command looks or acts,
    // and before the script ends.
    if (!input.taken(waitFor_)) return;
    if (next_ >= script_.commands.size()) break;
    const ScriptCommand& c = script_.commands[next_];
    // Comparing the counter before and after shows whether the command fed input. Commands that
    // feed none, such as the expectations, can run back to back in one frame.
    const auto fedBefore = input.lastFed();
    const Step step = execute(world, c);
    // Set before the switch because a command that holds, such as the first half of a click, must
    // also wait until its event is taken.
    if (input.lastFed() != fedBefore) waitFor_ = input.lastFed();
    switch (step) {
      case Step::Next:
        ++next_;
        // Each command starts at phase 0; without the reset, a click after a wait would skip its
        // press.
        phase_ = 0;
        break;
      case Step::Hold:
        return;
      case Step::Fail:
        finish(world, 1);
        return;
      case Step::Quit:
        finish(world, 0);
        return;
    }
  }
  finish(world, 0);
}

ScriptRunner::Step ScriptRunner::execute(hf::World& world, const ScriptCommand& c) {
  const auto& v = c.verb;
  const auto& a = c.args;
  const hf::Time& t = world.time();

  if (v == "wait" || v == "wait-real") {
    const bool real = v == "wait-real";
    const double now = real ? t.realtimeSinceStartup : t.time;
    if (phase_ == 0) {
      // The deadline is fixed on the first call and later calls only compare with it. A wait of 0
      // is over at once.
      deadline_ = now + numberValue(a[0]);
      phase_ = 1;
      if (!real && t.timeScale == 0 && deadline_ > now)
        hf::log("{}:{}: waiting {} game seconds while the game is paused (time scale 0)", script_.name, c.line, a[0]);
    }
    // Ten steps of 0.1 add up to 0.9999999999999999, so without the slack a wait of 1 second would
    // last one frame longer.
    return now + kClockSlack >= deadline_ ? Step::Next : Step::Hold;
  }
  if (v == "click") return click(world, c);
  if (v == "press") return press(world, c);
  if (v == "release") return release(world, c);
  if (v == "drag") return drag(world, c);
  if (v == "key") {
    if (a[1] == "down")
      hf::Input::of(world).keyDown(a[0]);
    else
      hf::Input::of(world).keyUp(a[0]);
    // No phase is needed here: if an event was fed, onFrameStart holds back the next command until
    // it is taken.
    return Step::Next;
  }
  if (v == "slider") {
    std::string why;
    hf::GameObject* o = findShown(world, c, why);
    if (!o) return fail(c, why);
    auto* s = o->getComponent<hf::Slider>();
    if (!s) return fail(c, "expected a slider there, found none");
    if (!s->interactable) return fail(c, "expected an interactable slider, found it not interactable");
    // The value is set on the component itself, not by a pointer, so an object covering the slider
    // does not stop it.
    s->setValue(static_cast<float>(numberValue(a[1])));
    return Step::Next;
  }
  if (v == "expect-active" || v == "expect-inactive") {
    std::string why;
    hf::GameObject* o = resolvePath(world, a[0], why);
    // A missing object fails expect-inactive too: the object has to exist and be inactive.
    if (!o) return fail(c, why);
    const bool wantActive = v == "expect-active";
    if (o->activeInHierarchy() != wantActive)
      return fail(c, fmt::format("expected {} to be {}, found it {}", a[0], wantActive ? "active" : "inactive",
                                 activity(*o)));
    return Step::Next;
  }
  if (v == "expect-text") {
    std::string why;
    hf::GameObject* o = resolvePath(world, a[0], why);
    if (!o) return fail(c, why);
    auto* text = o->getComponent<hf::Text>();
    // A text on the object itself comes first; otherwise one below it is used, so a path may name
    // a button to check its label.
    if (!text) text = o->getComponentInChildren<hf::Text>(true);
    if (!text) return fail(c, fmt::format("expected a text at {}, found none", a[0]));
    if (text->text != a[1]) return fail(c, fmt::format("expected the text \"{}\", found \"{}\"", a[1], text->text));
    return Step::Next;
  }
  if (v == "expect-pref") return expectPref(c);
  if (v == "expect-log") {
    if (!hf::Log::contains(a[0])) return fail(c, fmt::format("expected a log line containing \"{}\", found none", a[0]));
    return Step::Next;
  }
  if (v == "screenshot") {
    // A script that asks for a picture needs it: without a screen it fails rather than pass without one.
    auto* capture = world.get<hf::ScreenCapture>();
    if (!capture) return fail(c, fmt::format("headless runs draw nothing, so no picture is written to {}", a[0]));
    capture->capture(a[0]);
    return Step::Next;
  }
  if (v == "dump-tree") {
    std::fputs(dumpTree(world).c_str(), stdout);
    std::fflush(stdout);
    return Step::Next;
  }
  if (v == "quit") return Step::Quit;
  // parse refuses unknown verbs, so this is reached only by a verb that has a form but no branch
  // above.
  return fail(c, "unknown command");
}

// For commands whose first argument is a path. Each null return leaves its reason in `why`, and
// the checks go from existence to activity to what is on the screen, so the message names the
// first thing that fails.
hf::GameObject* ScriptRunner::findShown(hf::World& world, const ScriptCommand& c, std::string& why) {
  const std::string& path = c.args[0];
  hf::GameObject* o = resolvePath(world, path, why);
  if (!o) return nullptr;
  if (!o->activeInHierarchy()) {
    why = fmt::format("expected {} to be visible, found it {}", path, activity(*o));
    return nullptr;
  }
  if (!hf::Ui::of(world).shown(*o)) {
    why = fmt::format("expected {} to be visible, found it scaled to zero, off the screen or outside a canvas", path);
    return nullptr;
  }
  return o;
}

int ScriptRunner::freePointer() const {
  // Touch ids from 1; each held press keeps its own finger.
  for (int id = 1;; ++id) {
    // pointer_ keeps its last value after a click or drag, so it counts as used only while such a
    // command is under way. With presses held on 1 and 2 a click gets 3; once 1 is released, the
    // next command gets 1.
    bool used = id == pointer_ && phase_ > 0;
    for (auto& [path, held] : held_) used = used || held.first == id;
    if (!used) return id;
  }
}

// Takes three calls: press, release, then done. Holding in between lets the game take the press
// before the release is fed, and the release before the next command looks at the result.
ScriptRunner::Step ScriptRunner::click(hf::World& world, const ScriptCommand& c) {
  hf::Input& input = hf::Input::of(world);
  switch (phase_) {
    case 0: {
      std::string why;
      hf::GameObject* o = findShown(world, c, why);
      if (!o) return fail(c, why);
      auto* b = o->getComponent<hf::Button>();
      if (!b) return fail(c, "expected a button there, found none");
      if (!b->interactable || !b->isActiveAndEnabled())
        return fail(c, "expected an interactable button, found it not interactable");
      hf::Ui& ui = hf::Ui::of(world);
      pointer_ = freePointer();
      at_ = aimAt(*ui.screenRect(*o), ui.screenSize());
      input.pointerDown(pointer_, at_);
      phase_ = 1;
      return Step::Hold;
    }
    case 1:
      // The button is not looked up again: the release goes to the stored point even if the press
      // moved, hid or destroyed it.
      input.pointerUp(pointer_, at_);
      phase_ = 2;
      return Step::Hold;
    default:
      return Step::Next;
  }
}

ScriptRunner::Step ScriptRunner::press(hf::World& world, const ScriptCommand& c) {
  if (held_.count(c.args[0])) return fail(c, "expected it not to be pressed, found it pressed already");
  std::string why;
  hf::GameObject* o = findShown(world, c, why);
  if (!o) return fail(c, why);
  hf::Ui& ui = hf::Ui::of(world);
  const int id = freePointer();
  const hf::Vec2 at = aimAt(*ui.screenRect(*o), ui.screenSize());
  held_[c.args[0]] = {id, at};
  hf::Input::of(world).pointerDown(id, at);
  return Step::Next;
}

ScriptRunner::Step ScriptRunner::release(hf::World& world, const ScriptCommand& c) {
  auto it = held_.find(c.args[0]);
  if (it == held_.end()) return fail(c, "expected it to be pressed by an earlier press, found it not pressed");
  // Lets go at the point of the press without finding the widget, so a release works even when the
  // widget has gone since.
  hf::Input::of(world).pointerUp(it->second.first, it->second.second);
  held_.erase(it);
  return Step::Next;
}

ScriptRunner::Step ScriptRunner::drag(hf::World& world, const ScriptCommand& c) {
  hf::Input& input = hf::Input::of(world);
  if (phase_ == 0) {
    std::string why;
    hf::GameObject* o = findShown(world, c, why);
    if (!o) return fail(c, why);
    hf::Ui& ui = hf::Ui::of(world);
    // The distance is in reference pixels of the widget's canvas, so a script fits any window.
    float scale = 1;
    // The walk goes on to the root without stopping, so the outermost canvas decides the scale;
    // with no canvas it stays 1.
    for (hf::GameObject* g = o; g; g = g->parent())
      if (auto* canvas = g->getComponent<hf::Canvas>()) scale = canvas->scaleFactor();
    pointer_ = freePointer();
    at_ = aimAt(*ui.screenRect(*o), ui.screenSize());
    // With a scale of 0.5, "drag PATH 200 0" moves 200 * 0.05 = 10 pixels a step, 100 in all.
    step_ = hf::Vec2(static_cast<float>(numberValue(c.args[1])), static_cast<float>(numberValue(c.args[2]))) *
            (scale / kDragFrames);
    input.pointerDown(pointer_, at_);
    phase_ = 1;
    return Step::Hold;
  }
  // Phases 1 to 10 each make one move, phase 11 lets go, and phase 12 ends the command.
  if (phase_ <= kDragFrames) {
    at_ += step_;
    input.pointerMove(pointer_, at_);
    ++phase_;
    return Step::Hold;
  }
  if (phase_ == kDragFrames + 1) {
    input.pointerUp(pointer_, at_);
    ++phase_;
    return Step::Hold;
  }
  return Step::Next;
}

ScriptRunner::Step ScriptRunner::expectPref(const ScriptCommand& c) {
  const std::string& key = c.args[0];
  const std::string& want = c.args[1];
  hf::Prefs& p = hf::prefs();
  if (!p.hasKey(key)) return fail(c, fmt::format("expected the preference {} = {}, found no such key", key, want));
  // A key holds an integer or a text; a read of the other kind gives the default.
  const std::string none = "\x01";
  // For a key that holds an integer this gives back `none`, and the integer is then compared as
  // text. A wanted "05" therefore does not match a stored 5.
  std::string found = p.getString(key, none);
  if (found == none) found = std::to_string(p.getInt(key));
  if (found != want) return fail(c, fmt::format("expected the preference {} = {}, found {}", key, want, found));
  return Step::Next;
}

}  // namespace app
