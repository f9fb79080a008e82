/*
 * Queues input events as they are fed and applies them in order at the start of a frame, so that
 * state read during the frame comes from one place. Feeding calls only append to the queue;
 * onFrameStart() takes it, or a replay's events in its stead, and apply() changes the key, axis
 * and pointer state. Pointer events that pass its checks go on to the sink through sendPointer().
 * Per-frame state, meaning key edges and pointer movement, is reset before the new events are
 * applied.
 */
#include "engine/ui/Input.h"

#include "engine/core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace hf {
namespace {

const Setting<float> kPointerSensitivity{"input.pointerSensitivity", 0.1f,
                                         "Axis units of \"Mouse X\" per pixel of pointer movement"};

std::string lowered(std::string_view name) {
  std::string s(name);
  // tolower() is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const std::vector<std::string>& Input::keyNames() {
  // The keys of a common keyboard under the names the window's keyboard gives them.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (char c = 'a'; c <= 'z'; ++c) n.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
    for (int f = 1; f <= 12; ++f) n.push_back("f" + std::to_string(f));
    for (const char* name : {"space", "return", "escape", "tab", "backspace", "delete", "insert", "home", "end",
                             "pageup", "pagedown", "left", "right", "up", "down", "left shift", "right shift",
                             "left ctrl", "right ctrl", "left alt", "right alt", "capslock", "-", "=", "[", "]",
                             "\\", ";", "'", "`", ",", ".", "/"})
      n.emplace_back(name);
    return n;
  }();
  return names;
}

bool Input::isKeyName(std::string_view name) {
  const auto& names = keyNames();
  return std::find(names.begin(), names.end(), lowered(name)) != names.end();
}

Input& Input::of(World& world) {
  if (auto* in = world.get<Input>()) return *in;
  return world.emplace<Input>();
}

void Input::feed(Queued q) {
  // Counted on feeding, before apply() sorts out repeats: a key fed down twice counts twice, and
  // so does an axis fed twice at 0.5.
  if (q.kind == Queued::Kind::PointerDown || q.kind == Queued::Kind::KeyDown ||
      (q.kind == Queued::Kind::Axis && std::abs(q.value) > 0.25f))
    ++presses_;
  queue_.push_back(std::move(q));
  ++fed_;
}

void Input::pointerDown(int id, Vec2 position) { feed({Queued::Kind::PointerDown, id, position, {}}); }
void Input::pointerMove(int id, Vec2 position) { feed({Queued::Kind::PointerMove, id, position, {}}); }
void Input::pointerUp(int id, Vec2 position) { feed({Queued::Kind::PointerUp, id, position, {}}); }
void Input::keyDown(std::string_view name) { feed({Queued::Kind::KeyDown, 0, {}, lowered(name)}); }
void Input::keyUp(std::string_view name) { feed({Queued::Kind::KeyUp, 0, {}, lowered(name)}); }
// Axis names keep their case, unlike key names, so reading must use the same spelling.
void Input::setAxis(std::string_view name, float value) {
  feed({Queued::Kind::Axis, 0, {}, std::string(name), std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f});
}
void Input::releaseAll() { feed({Queued::Kind::ReleaseAll, 0, {}, {}}); }

void Input::onFrameStart(World&) {
  pressed_.clear();
  released_.clear();
  for (auto& [id, p] : pointers_) p.frameDelta = {0, 0};
  if (sink_) sink_->beginPointerFrame();
  // Handlers may feed more input (a script, a test): those events wait for the next frame.
  auto queue = std::move(queue_);
  // A moved-from vector has no guaranteed content; clearing it makes sure that the next frame's
  // queue starts empty.
  queue_.clear();
  if (replay_) {
    // Dropped events still count as taken, so a feeder waiting on taken() does not wait forever
    // during a replay.
    taken_ += queue.size();
    queue = replay_();
  }
  for (const auto& q : queue) {
    if (tap_) tap_(q);
    apply(q);
    // Counted after apply(), so a handler running inside an event does not yet see that event as
    // taken.
    if (!replay_) ++taken_;
  }
}

void Input::sendPointer(PointerEvent::Kind kind, int id, Vec2 position) {
  Pointer& p = pointers_[id];
  PointerEvent e{kind, id, position, position - p.position};
  // A pointer seen for the first time starts at (0, 0), and a touch may land far from its last
  // position; neither jump is movement.
  if (kind == PointerEvent::Kind::Down) e.delta = {0, 0};
  if (kind != PointerEvent::Kind::Down) p.frameDelta += e.delta;
  p.position = position;
  if (kind == PointerEvent::Kind::Down) {
    p.held = true;
    p.downOrder = nextDownOrder_++;
  } else if (kind == PointerEvent::Kind::Up) {
    p.held = false;
  }
  // Called last, so a handler that reads the input state already finds the new position and held
  // flag.
  if (sink_) sink_->pointerEvent(e);
}

void Input::apply(const Queued& q) {
  switch (q.kind) {
    case Queued::Kind::PointerDown:
      // A second down of a pointer that is already down is a move.
      sendPointer(pointerHeld(q.id) ? PointerEvent::Kind::Move : PointerEvent::Kind::Down, q.id, q.position);
      break;
    case Queued::Kind::PointerMove:
      // Only the mouse moves while up (hover); a touch exists only while down.
      if (pointerHeld(q.id) || q.id == kMouse) sendPointer(PointerEvent::Kind::Move, q.id, q.position);
      break;
    case Queued::Kind::PointerUp:
      if (pointerHeld(q.id)) sendPointer(PointerEvent::Kind::Up, q.id, q.position);
      break;
    case Queued::Kind::KeyDown:
      // Only a key that was not yet held counts as pressed, so keyboard repeat gives no further
      // presses. Down and up within one frame leave the key not held, but both pressed and
      // released.
      if (held_.insert(q.key).second) pressed_.insert(q.key);
      break;
    case Queued::Kind::KeyUp:
      if (held_.erase(q.key) > 0) released_.insert(q.key);
      break;
    case Queued::Kind::Axis: axes_[q.key] = q.value; break;
    case Queued::Kind::ReleaseAll:
      for (auto& [name, value] : axes_) value = 0;
      for (auto& k : held_) released_.insert(k);
      held_.clear();
      // heldPointers() returns a copy of the ids, so clearing held flags does not disturb the
      // loop. Each pointer goes up where it last was, with zero delta.
      for (int id : heldPointers()) sendPointer(PointerEvent::Kind::Up, id, pointers_[id].position);
      break;
  }
}

bool Input::key(std::string_view name) const { return held_.count(lowered(name)) > 0; }
bool Input::keyPressed(std::string_view name) const { return pressed_.count(lowered(name)) > 0; }
bool Input::keyReleased(std::string_view name) const { return released_.count(lowered(name)) > 0; }

int Input::primaryId() const {
  int best = -1;
  std::uint64_t order = 0;
  // The earliest press still held wins: with touch 1 down before touch 2, touch 1 is primary until
  // it lifts, then touch 2. With none held, the mouse is primary, so hovering still drives the
  // mouse axes.
  for (auto& [id, p] : pointers_)
    if (p.held && (best < 0 || p.downOrder < order)) {
      best = id;
      order = p.downOrder;
    }
  return best < 0 ? kMouse : best;
}

float Input::axis(std::string_view name) const {
  auto pressedF = [&](std::string_view a, std::string_view b) { return (key(a) || key(b)) ? 1.0f : 0.0f; };
  if (name == "Mouse X" || name == "Mouse Y") {
    auto it = pointers_.find(primaryId());
    if (it == pointers_.end()) return 0;
    // At the default 0.1, a move of 20 pixels right and 10 down reads as 2 on "Mouse X" and -1 on
    // "Mouse Y".
    const float s = kPointerSensitivity.get();
    // Screen y grows downwards; the axis is positive upwards.
    return name == "Mouse X" ? it->second.frameDelta.x * s : -it->second.frameDelta.y * s;
  }
  auto fed = [&](std::string_view n) {
    auto it = axes_.find(n);
    return it == axes_.end() ? 0.0f : it->second;
  };
  // The keys or the gamepad, whichever is pushed further (walking on foot with either).
  auto stronger = [](float a, float b) { return std::abs(b) > std::abs(a) ? b : a; };
  // Opposite keys cancel to 0, which lets the stick through. With "a" held and the stick at 0.4
  // the result is -1; on a tie in size the keys win.
  if (name == "Horizontal") return stronger(pressedF("right", "d") - pressedF("left", "a"), fed("Gamepad Steer"));
  if (name == "Vertical")
    return stronger(pressedF("up", "w") - pressedF("down", "s"),
                    stronger(fed("Gamepad Gas") - fed("Gamepad Brake"), -fed("Gamepad Stick Y")));
  return fed(name);
}

bool Input::primaryHeld() const {
  for (auto& [id, p] : pointers_)
    if (p.held) return true;
  return false;
}

Vec2 Input::primaryPosition() const { return pointerPosition(primaryId()); }

bool Input::pointerHeld(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.held;
}

Vec2 Input::pointerPosition(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? Vec2{0, 0} : it->second.position;
}

std::vector<int> Input::heldPointers() const {
  std::vector<int> out;
  for (auto& [id, p] : pointers_)
    if (p.held) out.push_back(id);
  return out;
}

}  // namespace hf
