#pragma once
// Recorded runs: every frame's real and game time step, the input the frame took (keys, pointer
// events, analogue axes) and the controls of each vehicle at the frame's end. A recorder listens at
// the input boundary while the game runs; a player gives a world exactly those frames back, on a
// virtual clock, so that the run ends in the same state (the same pose hash).
//
// The file is text, one record a line, numbers of the steps and positions in hexadecimal floating
// point so that they read back to the same bits:
//   haulfield-replay 1
//   h KEY VALUE                 the caller's header (what was run, hashes); VALUE is the rest of the line
//   f REAL GAME                 a frame: the step given to the loop, the game seconds it advanced
//   s W H                       the screen's size from this frame on (pixels)
//   i KIND ID X Y VALUE NAME    an input event of the frame (Input::Event; NAME is the rest of the line)
//   c STEER THROTTLE BRAKE HANDBRAKE   one vehicle's controls at the frame's end, in find order
//   f= | c=                     a frame with the steps of the one before | the controls of the one before
//   end POSEHASH                the pose hash after the last frame
// A replay is outside input: parse() refuses anything out of its bounds with one line.
#include "engine/core/World.h"
#include "engine/ui/Input.h"
#include "engine/vehicle/VehicleControls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hf {

struct ReplayFrame {
  double realStep = 0;  // seconds given to World::step
  float gameStep = 0;   // game seconds the frame advanced (checked on playback)
  int screenWidth = 0, screenHeight = 0;  // > 0: the screen's size changed to this before the frame
  std::vector<Input::Event> input;
  std::vector<VehicleControls> controls;  // each active vehicle controller at the frame's end
};

struct Replay {
  // Bounds of what a replay file may hold.
  static constexpr std::size_t kMaxFileBytes = 256u << 20;
  static constexpr std::size_t kMaxLineBytes = 1024;
  static constexpr std::size_t kMaxFrames = 4'000'000;  // over 18 hours at 60 frames a second
  static constexpr std::size_t kMaxEventsPerFrame = 4096;
  static constexpr std::size_t kMaxVehicles = 64;
  static constexpr std::size_t kMaxHeaderLines = 4096;

  std::vector<std::pair<std::string, std::string>> header;
  std::vector<ReplayFrame> frames;
  std::string endPoses;  // poseHashText() after the last frame; empty when the run was not finished

  // The first header value of `key`, or null.
  const std::string* field(std::string_view key) const;
  void setField(std::string key, std::string value);

  std::string text() const;
  bool save(const std::string& path, std::string* error) const;
  static std::optional<Replay> parse(std::string_view text, std::string* error);
  static std::optional<Replay> load(const std::string& path, std::string* error);
};

// A hash of where everything simulated stands: every active object with a rigid body or a walker,
// its name, world position and rotation, in creation order. Two runs that end alike print the same.
std::uint64_t poseHash(World& world);
std::string poseHashText(World& world);  // 16 hexadecimal digits

// Records the world's frames from now on (provide it to the world; it removes its input tap when
// it goes).
class ReplayRecorder : public Subsystem {
 public:
  explicit ReplayRecorder(World& world);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  Replay& replay() { return replay_; }
  // Ends the recording: the pose hash of the world as it stands.
  void finish(World& world);

  void onFrameStart(World& world) override;
  void onFrameEnd(World& world) override;

 private:
  Input* input_;
  Replay replay_;
  ReplayFrame frame_;
  int lastWidth_ = 0, lastHeight_ = 0;
};

// Plays a replay's frames into the world: the loop asks nextStep() for each frame's step; the frame
// takes the recorded input instead of the devices', and each vehicle's controls are set to the
// recorded ones at the frame's end.
class ReplayPlayer : public Subsystem {
 public:
  ReplayPlayer(World& world, Replay replay);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  bool finished() const { return next_ >= replay_.frames.size(); }
  // The real step of the next frame (call once before each World::step).
  double nextStep();
  const Replay& replay() const { return replay_; }
  // The first frame whose game step or vehicle count did not match the recording (1-based), or 0.
  std::size_t firstMismatch() const { return mismatch_; }

  void onFrameEnd(World& world) override;

 private:
  World& world_;
  Input* input_;
  Replay replay_;
  std::size_t next_ = 0;     // frames handed out
  std::size_t mismatch_ = 0;
};

}  // namespace hf
