/*
 * Turns a run into text and back, and runs both recording and playback. The recorder collects one
 * frame at a time from the input tap and its two frame hooks, then appends it to its replay.
 * text() writes the frames, shortening what repeats the frame before; parse() reads them line by
 * line and stops at the first bad record. The player counts the frames handed out: nextStep()
 * moves the count on, and the input source and onFrameEnd() read the frame just behind it, so
 * nextStep() has to come first in each frame.
 */
#include "engine/replay/Replay.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Ui.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/Walker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace hf {
namespace {

constexpr std::string_view kMagic = "haulfield-replay 1";

// A float widens to double without loss and narrows back unchanged in parse(), so one formatter
// serves both types.
std::string hexFloat(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

// A whole word as a finite number (decimal or hexadecimal floating point).
std::optional<double> number(std::string_view word) {
  if (word.empty() || word.size() > 64) return std::nullopt;
  // strtod reads up to a terminator, which a view into the file's text lacks, so the word is
  // copied first.
  const std::string w(word);
  char* end = nullptr;
  const double v = std::strtod(w.c_str(), &end);
  // The end test refuses trailing characters, as in `1x`. strtod also accepts `nan` and `inf`; a
  // NaN would slip through the range checks in parse(), because every `<` or `>` with it is false.
  if (end != w.c_str() + w.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Splits off the next space-separated word of `rest`.
std::string_view word(std::string_view& rest) {
  const auto start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const auto end = rest.find(' ');
  const auto w = rest.substr(0, end);
  // Drops one separator and leaves the rest as it is, so `h k  v` gives the key `k` and the value
  // ` v` with its leading space.
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return w;
}

bool printable(std::string_view s) {
  // Unsigned, so that UTF-8 bytes from 0x80 up pass; as negative signed chars they would fall
  // below 0x20.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Each byte is xored in and then multiplied through, so order counts: the same poses added in
// another order give another hash.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void f(float v) {
    if (v == 0) v = 0;  // -0 and 0 stand alike
    // Hashes the float's bits with no tolerance: a difference in the last bit changes the result.
    bytes(&v, sizeof v);
  }
};

// Compares without tolerance, because `c=` makes the reader copy the earlier frame's values and a
// near match would lose the difference.
bool sameControls(const std::vector<VehicleControls>& a, const std::vector<VehicleControls>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].steer != b[i].steer || a[i].throttle != b[i].throttle || a[i].brake != b[i].brake ||
        a[i].handbrake != b[i].handbrake)
      return false;
  return true;
}

// The file gives vehicles no id. Their place in find order is their identity, and playback hands
// controls out in that same order.
std::vector<VehicleControls> vehicleControls(World& world) {
  std::vector<VehicleControls> out;
  for (auto* v : world.findObjectsOfType<VehicleController>()) out.push_back(v->controls);
  return out;
}

}  // namespace

const std::string* Replay::field(std::string_view key) const {
  for (auto& [k, v] : header)
    if (k == key) return &v;
  return nullptr;
}

// Replaces the first entry of the key where it stands, keeping the header's order. text() writes
// both strings raw, so to read back a key must be free of spaces and a value of control
// characters.
void Replay::setField(std::string key, std::string value) {
  for (auto& [k, v] : header)
    if (k == key) {
      v = std::move(value);
      return;
    }
  header.emplace_back(std::move(key), std::move(value));
}

std::string Replay::text() const {
  std::string out(kMagic);
  out += '\n';
  for (auto& [k, v] : header) out += "h " + k + ' ' + v + '\n';
  const ReplayFrame* previous = nullptr;
  for (auto& f : frames) {
    // A frame like the one before it in its steps or controls says so in two bytes.
    if (previous && previous->realStep == f.realStep && previous->gameStep == f.gameStep)
      out += "f=\n";
    else
      out += "f " + hexFloat(f.realStep) + ' ' + hexFloat(f.gameStep) + '\n';
    if (f.screenWidth > 0) out += "s " + std::to_string(f.screenWidth) + ' ' + std::to_string(f.screenHeight) + '\n';
    for (auto& e : f.input)
      out += "i " + std::to_string(static_cast<int>(e.kind)) + ' ' + std::to_string(e.id) + ' ' +
             hexFloat(e.position.x) + ' ' + hexFloat(e.position.y) + ' ' + hexFloat(e.value) + ' ' + e.key + '\n';
    // A frame without vehicles writes no line in either branch and reads back with an empty list.
    if (previous && !f.controls.empty() && sameControls(previous->controls, f.controls)) {
      out += "c=\n";
    } else {
      for (auto& c : f.controls)
        out += "c " + hexFloat(c.steer) + ' ' + hexFloat(c.throttle) + ' ' + hexFloat(c.brake) + ' ' +
               (c.handbrake ? "1" : "0") + '\n';
    }
    previous = &f;
  }
  if (!endPoses.empty()) out += "end " + endPoses + '\n';
  return out;
}

bool Replay::save(const std::string& path, std::string* error) const {
  // Binary keeps each newline a single byte. Text mode on Windows would add a carriage return,
  // which parse() refuses as a control character.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  const std::string t = text();
  if (f) f.write(t.data(), static_cast<std::streamsize>(t.size()));
  if (!f) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::optional<Replay> Replay::load(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  f.seekg(0, std::ios::end);
  const auto size = f.tellg();
  // tellg() gives -1 on failure, so the sign is tested before the cast to unsigned. Testing the
  // size here also avoids allocating a buffer for an oversized file.
  if (size < 0 || static_cast<std::size_t>(size) > kMaxFileBytes) {
    if (error) *error = path + " is not a replay (larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB)";
    return std::nullopt;
  }
  f.seekg(0);
  std::string text(static_cast<std::size_t>(size), '\0');
  f.read(text.data(), size);
  std::string why;
  auto r = parse(text, &why);
  if (!r && error) *error = path + ": " + why;
  return r;
}

// A text without an end record is accepted and leaves endPoses empty, as for a run that was not
// finished.
std::optional<Replay> Replay::parse(std::string_view text, std::string* error) {
  Replay r;
  std::size_t lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::optional<Replay>{};
  };
  if (text.size() > kMaxFileBytes) return fail("larger than the bound of a replay");
  bool ended = false;
  while (!text.empty()) {
    ++lineNo;
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.size() > kMaxLineBytes) return fail("longer than " + std::to_string(kMaxLineBytes) + " bytes");
    if (!printable(line)) return fail("a control character");
    if (lineNo == 1) {
      if (line != kMagic) return fail("not a replay (expected '" + std::string(kMagic) + "')");
      continue;
    }
    // Stands before the test of `ended`, so blank lines may follow the end record.
    if (line.empty()) continue;
    if (ended) return fail("records after the end");
    std::string_view rest = line;
    const auto tag = word(rest);
    if (tag == "h") {
      const auto key = word(rest);
      if (key.empty()) return fail("a header line without a key");
      if (r.header.size() >= kMaxHeaderLines) return fail("too many header lines");
      r.header.emplace_back(std::string(key), std::string(rest));
    } else if (tag == "f=" || tag == "c=") {
      if (!rest.empty()) return fail("'" + std::string(tag) + "' stands alone on its line");
      // `f=` copies from the last frame, so one must exist. `c=` belongs to the last frame and
      // copies from the one before it, so it needs two.
      if (r.frames.size() < (tag == "f=" ? 1u : 2u)) return fail("'" + std::string(tag) + "' without a frame before it");
      if (tag == "f=") {
        if (r.frames.size() >= kMaxFrames) return fail("more frames than a replay may hold");
        ReplayFrame fr;
        fr.realStep = r.frames.back().realStep;
        fr.gameStep = r.frames.back().gameStep;
        r.frames.push_back(std::move(fr));
      } else {
        ReplayFrame& fr = r.frames.back();
        if (!fr.controls.empty()) return fail("'c=' after the frame's own controls");
        // The earlier list is already filled in, so a chain of `c=` lines carries the same values
        // on from frame to frame.
        fr.controls = r.frames[r.frames.size() - 2].controls;
      }
    } else if (tag == "f") {
      const auto real = number(word(rest));
      const auto game = number(word(rest));
      if (!real || !game || !rest.empty()) return fail("expected 'f REAL GAME'");
      if (*real < 0 || *real > 10 || *game < 0 || *game > 10) return fail("a time step outside 0..10 s");
      if (r.frames.size() >= kMaxFrames) return fail("more frames than a replay may hold");
      ReplayFrame fr;
      fr.realStep = *real;
      // The recorder stored a float, so narrowing restores exactly that value; onFrameEnd() relies
      // on this when it compares steps with `==`.
      fr.gameStep = static_cast<float>(*game);
      r.frames.push_back(std::move(fr));
    } else if (tag == "s" || tag == "i" || tag == "c") {
      if (r.frames.empty()) return fail("a frame record before the first frame");
      ReplayFrame& fr = r.frames.back();
      if (tag == "s") {
        // Declarators in one declaration are evaluated left to right, so the words are taken in
        // file order. As arguments of a single call their order would be unspecified.
        const auto w = number(word(rest)), h = number(word(rest));
        if (!w || !h || !rest.empty() || *w < 1 || *h < 1 || *w > 16384 || *h > 16384 || *w != std::floor(*w) ||
            *h != std::floor(*h))
          return fail("expected 's W H' with sizes 1..16384");
        fr.screenWidth = static_cast<int>(*w);
        fr.screenHeight = static_cast<int>(*h);
      } else if (tag == "i") {
        const auto kind = number(word(rest)), id = number(word(rest)), x = number(word(rest)),
                   y = number(word(rest)), value = number(word(rest));
        if (!kind || !id || !x || !y || !value) return fail("expected 'i KIND ID X Y VALUE NAME'");
        // A kind placed after ReleaseAll in the enum would be refused here until this bound moves.
        if (*kind < 0 || *kind > static_cast<int>(Input::Event::Kind::ReleaseAll) || *kind != std::floor(*kind))
          return fail("an unknown input kind");
        if (*id < 0 || *id > 1000 || *id != std::floor(*id)) return fail("a pointer id outside 0..1000");
        if (std::abs(*x) > 1e6 || std::abs(*y) > 1e6) return fail("a pointer position out of bounds");
        if (std::abs(*value) > 1) return fail("an axis value outside -1..1");
        if (rest.size() > 64) return fail("a key or axis name longer than 64 bytes");
        if (fr.input.size() >= kMaxEventsPerFrame) return fail("too many input events in one frame");
        Input::Event e;
        e.kind = static_cast<Input::Event::Kind>(static_cast<int>(*kind));
        e.id = static_cast<int>(*id);
        e.position = {static_cast<float>(*x), static_cast<float>(*y)};
        e.value = static_cast<float>(*value);
        // text() puts a space before the name even when it is empty; word() dropped that space
        // with the value, so the key comes out empty.
        e.key = std::string(rest);
        const bool keyEvent = e.kind == Input::Event::Kind::KeyDown || e.kind == Input::Event::Kind::KeyUp;
        if (keyEvent && !Input::isKeyName(e.key)) return fail("an unknown key '" + e.key + "'");
        fr.input.push_back(std::move(e));
      } else {
        const auto steer = number(word(rest)), throttle = number(word(rest)), brake = number(word(rest)),
                   hand = number(word(rest));
        if (!steer || !throttle || !brake || !hand || !rest.empty())
          return fail("expected 'c STEER THROTTLE BRAKE HANDBRAKE'");
        if (std::abs(*steer) > 1 || *throttle < 0 || *throttle > 1 || *brake < 0 || *brake > 1 ||
            (*hand != 0 && *hand != 1))
          return fail("controls out of their ranges");
        if (fr.controls.size() >= kMaxVehicles) return fail("more vehicles than a replay may hold");
        fr.controls.push_back({static_cast<float>(*steer), static_cast<float>(*throttle), static_cast<float>(*brake),
                               *hand == 1});
      }
    } else if (tag == "end") {
      const auto hash = word(rest);
      // The exact form poseHashText() prints, lowercase and zero padded, so that two hashes can be
      // compared as strings.
      if (hash.size() != 16 || hash.find_first_not_of("0123456789abcdef") != std::string_view::npos || !rest.empty())
        return fail("expected 'end' and 16 hexadecimal digits");
      r.endPoses = std::string(hash);
      ended = true;
    } else {
      return fail("an unknown record '" + std::string(tag) + "'");
    }
  }
  if (lineNo == 0) {
    if (error) *error = "empty";
    return std::nullopt;
  }
  return r;
}

std::uint64_t poseHash(World& world) {
  Fnv h;
  auto add = [&](GameObject* o) {
    h.bytes(o->name().data(), o->name().size());
    const Vec3 p = o->transform().position();
    const Quat q = o->transform().rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h.f(v);
  };
  // Bodies come before walkers, and an object with both components is added twice. Changing this
  // order changes the hash of the same state.
  for (auto* b : world.findObjectsOfType<RigidBody>()) add(&b->gameObject());
  for (auto* w : world.findObjectsOfType<Walker>()) add(&w->gameObject());
  return h.h;
}

std::string poseHashText(World& world) {
  char buf[32];
  // Pads with zeros to the 16 digits parse() demands: 0xff prints as 00000000000000ff.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(poseHash(world)));
  return buf;
}

// --- recording

ReplayRecorder::ReplayRecorder(World& world) : input_(&Input::of(world)) {
  input_->setTakenTap([this](const Input::Event& e) { frame_.input.push_back(e); });
}

// The tap captures `this`, so it has to be cleared before the recorder goes, while the input is
// still alive.
ReplayRecorder::~ReplayRecorder() { input_->setTakenTap({}); }

void ReplayRecorder::onFrameStart(World& world) {
  // The tap has not heard this frame's events yet (input may come before or after us): keep them.
  const Screen& s = screen(world);
  // The last size starts at 0 by 0, so the first frame with a real size records it and later ones
  // record changes alone.
  if (s.width != lastWidth_ || s.height != lastHeight_) {
    frame_.screenWidth = lastWidth_ = s.width;
    frame_.screenHeight = lastHeight_ = s.height;
  }
}

void ReplayRecorder::onFrameEnd(World& world) {
  frame_.realStep = world.time().realDeltaTime;
  frame_.gameStep = world.time().deltaTime;
  frame_.controls = vehicleControls(world);
  // Frames past the bound are dropped, since parse() would refuse a file that held them.
  if (replay_.frames.size() < Replay::kMaxFrames) replay_.frames.push_back(std::move(frame_));
  // Moving a frame leaves its plain numbers in place. Without this reset an old screen size would
  // be written again with each frame, and events of a dropped frame would pile up.
  frame_ = {};
}

void ReplayRecorder::finish(World& world) { replay_.endPoses = poseHashText(world); }

// --- playback

ReplayPlayer::ReplayPlayer(World& world, Replay replay)
    : world_(world), input_(&Input::of(world)), replay_(std::move(replay)) {
  input_->setReplaySource([this]() -> std::vector<Input::Event> {
    // The current frame is next_ - 1. Before the first nextStep() there is none, so the world gets
    // no events.
    if (next_ == 0 || next_ > replay_.frames.size()) return {};
    const ReplayFrame& f = replay_.frames[next_ - 1];
    // The interface lays out for the recorded screen, so that a recorded press lands on the same
    // button headless too.
    if (f.screenWidth > 0)
      Ui::of(world_).setScreenSize({static_cast<float>(f.screenWidth), static_cast<float>(f.screenHeight)});
    return f.input;
  });
}

ReplayPlayer::~ReplayPlayer() { input_->setReplaySource({}); }

double ReplayPlayer::nextStep() {
  // A recorded step may also be 0, so the caller has to ask finished() to tell the end from such a
  // frame.
  if (finished()) return 0;
  return replay_.frames[next_++].realStep;
}

void ReplayPlayer::onFrameEnd(World& world) {
  if (next_ == 0 || next_ > replay_.frames.size()) return;
  const ReplayFrame& f = replay_.frames[next_ - 1];
  auto vehicles = world.findObjectsOfType<VehicleController>();
  const bool same = vehicles.size() == f.controls.size() && world.time().deltaTime == f.gameStep;
  if (!same && mismatch_ == 0) {
    // nextStep() has already counted this frame, so next_ is its 1-based number. Later mismatches
    // are not logged, and playback goes on.
    mismatch_ = next_;
    log("Replay: frame {} no longer matches the recording ({} vehicles and a step of {} s, recorded {} and {} s)",
        next_, vehicles.size(), world.time().deltaTime, f.controls.size(), f.gameStep);
  }
  // Covers the shorter list: with three vehicles and two recorded, the third keeps its own
  // controls.
  for (std::size_t i = 0; i < vehicles.size() && i < f.controls.size(); ++i) vehicles[i]->controls = f.controls[i];
}

}  // namespace hf
