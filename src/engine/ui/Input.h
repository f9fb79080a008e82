#pragma once
// Player input as the game sees it: pointers (mouse or touch) with ids, keys by name, and axes.
// Backends (SDL) and tests feed events; they take effect at the start of the next frame, in order.
//
// Pointer positions are screen pixels, origin at the top-left corner, +y down.
// Pointer id 0 is the mouse (its left button is "down"); touches use ids from 1.
// Key names are lower case: "a", "space", "return", "escape", "left", "right", "up", "down",
// "left shift" (SDL's names, lowered).
// Analogue axes come from devices (the window's game controller) by name: "Gamepad Steer" -1..1
// (+ right, the left stick), "Gamepad Stick Y" -1..1 (+ down, the left stick), "Gamepad Gas" and
// "Gamepad Brake" 0..1 (the right and left triggers).
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  int id = 0;
  Vec2 position{0, 0};  // screen pixels, top-left origin
  Vec2 delta{0, 0};     // movement since the pointer's last event, pixels
};

// Who gets the pointer events after the input state took them (the interface).
class PointerSink {
 public:
  virtual ~PointerSink() = default;
  virtual void beginPointerFrame() = 0;
  virtual void pointerEvent(const PointerEvent& e) = 0;
};

class Input : public Subsystem {
 public:
  static constexpr int kMouse = 0;

  // The world's input; made on first use.
  static Input& of(World& world);

  // --- feeding (backends, tests, scripts)
  void pointerDown(int id, Vec2 position);
  void pointerMove(int id, Vec2 position);
  void pointerUp(int id, Vec2 position);
  void keyDown(std::string_view name);
  void keyUp(std::string_view name);
  // An analogue axis: kept at this value until fed again. Clamped to -1..1; not a number reads 0.
  // The device applies its own dead zone. Built-in names ("Mouse X", "Horizontal", ...) are not fed.
  void setAxis(std::string_view name, float value);
  // Lets go of every pointer and key and puts every fed axis back to 0 (the window lost focus).
  void releaseAll();

  // Every key name the keyboard gives (lower case); isKeyName() ignores case, as keyDown() does.
  static const std::vector<std::string>& keyNames();
  static bool isKeyName(std::string_view name);

  // --- reading, as of this frame
  bool key(std::string_view name) const;          // held
  bool keyPressed(std::string_view name) const;   // went down this frame
  bool keyReleased(std::string_view name) const;  // went up this frame
  // "Mouse X", "Mouse Y": the primary pointer's movement this frame times the sensitivity setting
  // (+y up); "Horizontal", "Vertical": -1..1 from the arrow keys and a/d, w/s, or the gamepad
  // (the left stick across; the left stick up, or gas minus brake) when it is pushed further. Fed axes read their value; others read 0.
  float axis(std::string_view name) const;
  // The mouse's left button or the first touch that is still down.
  bool primaryHeld() const;
  Vec2 primaryPosition() const;
  bool pointerHeld(int id) const;
  Vec2 pointerPosition(int id) const;
  std::vector<int> heldPointers() const;

  // Events are numbered as they are fed; a feeder can wait until its own were taken.
  std::uint64_t lastFed() const { return fed_; }
  // Presses fed so far: keys and pointers going down, axes pushed past a quarter of their travel
  // (a demonstration driver tells the player's own touch from its own by this).
  std::uint64_t pressesFed() const { return presses_; }
  bool taken(std::uint64_t number) const { return taken_ >= number; }

  // One fed event as the frame takes it (recordings and replays keep these).
  struct Event {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Axis, ReleaseAll } kind;
    int id = 0;
    Vec2 position{0, 0};
    std::string key;  // or the axis's name
    float value = 0;
  };
  // Sees every event the frame takes, in order (a recorder); empty: none.
  void setTakenTap(std::function<void(const Event&)> tap) { tap_ = std::move(tap); }
  // While set, each frame takes the events this returns and drops what was fed (a replay: the
  // devices and scripts are not heard). Empty: the fed events, as usual.
  void setReplaySource(std::function<std::vector<Event>()> source) { replay_ = std::move(source); }

  void setSink(PointerSink* sink) { sink_ = sink; }
  void onFrameStart(World&) override;

 private:
  struct Pointer {
    bool held = false;
    Vec2 position{0, 0};
    Vec2 frameDelta{0, 0};
    std::uint64_t downOrder = 0;
  };
  using Queued = Event;
  void feed(Queued q);
  void apply(const Queued& q);
  void sendPointer(PointerEvent::Kind kind, int id, Vec2 position);
  int primaryId() const;

  std::vector<Queued> queue_;
  std::map<int, Pointer> pointers_;
  std::set<std::string, std::less<>> held_, pressed_, released_;
  std::map<std::string, float, std::less<>> axes_;
  std::uint64_t nextDownOrder_ = 1;
  std::uint64_t fed_ = 0, taken_ = 0, presses_ = 0;
  PointerSink* sink_ = nullptr;
  std::function<void(const Event&)> tap_;
  std::function<std::vector<Event>()> replay_;
};

}  // namespace hf
