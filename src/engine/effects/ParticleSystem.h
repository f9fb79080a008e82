#pragma once
// A billboard particle emitter (exhaust smoke, rain, tyre splashes), simulated in game time.
//
// The system keeps its live particles as plain data; the renderer draws each one, through
// collectBillboards(), as a camera-facing square of `size` world units in `colour` (alpha included).
// Emission draws from hf::Random, so a run with a fixed seed is repeated exactly. Live particles never
// outnumber `maxParticles()`.
#include "engine/core/Math.h"
#include "engine/render/Billboards.h"

#include <cstddef>
#include <vector>

namespace hf {

struct Particle {
  Vec3 position{0, 0, 0};  // world units
  Vec3 velocity{0, 0, 0};  // world units per second
  float size = 0;          // edge of the billboard, world units
  Vec4 colour{1, 1, 1, 1};  // RGBA, 0..1
  float age = 0;            // seconds since birth
  float lifetime = 1;       // seconds it lives
  float startSize = 0;      // size at birth, world units
};

// Where new particles start and which way they fly, in the emitter's local frame.
struct EmitterShape {
  enum class Kind { Cone, Box };
  Kind kind = Kind::Cone;
  Vec3 direction{0, 1, 0};  // local direction of flight (normalised at emission)
  float angle = 15;         // cone: half-angle of the spread, degrees
  float radius = 0.05f;     // cone: radius of the opening, world units
  Vec3 size{1, 1, 1};       // box: edge lengths, world units, centred on the emitter
};

struct ParticleSettings {
  bool looping = true;
  float duration = 5;        // seconds of emission for one cycle (a non-looping system ends after it)
  bool playOnAwake = true;   // plays whenever its object becomes active
  float emissionRate = 10;   // particles per second
  int burst = 0;             // particles emitted at once when playing starts
  int maxParticles = 100;
  float lifetimeMin = 1, lifetimeMax = 1;  // seconds
  float speedMin = 1, speedMax = 1;        // world units per second
  float sizeMin = 0.2f, sizeMax = 0.2f;    // world units at birth
  float endSizeFactor = 1;                 // size at death as a multiple of the size at birth
  Vec4 startColour{1, 1, 1, 1};
  Vec4 endColour{1, 1, 1, 1};              // colour at death; blended linearly over the lifetime
  Vec3 gravity{0, 0, 0};                   // world acceleration, units per second squared
  float drag = 0;                          // fraction of speed lost per second
  bool worldSpace = true;  // false: particles move with the emitter
  float stretch = 1;       // drawn height over width (rain streaks)
  EmitterShape shape;

  // The game's looks, tuned on the test track.
  static ParticleSettings exhaustSmoke();
  static ParticleSettings rain();
  static ParticleSettings splash();
};

class ParticleSystem : public BillboardSource {
 public:
  ParticleSystem() = default;
  explicit ParticleSystem(ParticleSettings s);

  ParticleSettings& settings() { return settings_; }
  const ParticleSettings& settings() const { return settings_; }

  // Starts emitting (from the start of a cycle when it was not playing).
  void play();
  // Stops emitting; live particles fade out over their lifetime unless `clear` is set.
  void stop(bool clear = false);
  void clear() { particles_.clear(); }
  // Emits `count` particles at once (bounded by the maximum).
  void emit(int count);
  // True from play() until stop(), or until a non-looping cycle has ended and its particles are gone.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }

  int maxParticles() const { return settings_.maxParticles; }
  // Lowering the maximum removes the oldest particles beyond it at once.
  void setMaxParticles(int n);

  // Live particles, oldest first.
  const std::vector<Particle>& particles() const { return particles_; }
  std::size_t particleCount() const { return particles_.size(); }
  void collectBillboards(std::vector<Billboard>& out) const override;

  // Advances the simulation by `dt` game seconds (called each frame with the frame's game time).
  void simulate(float dt);

  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  void spawn(const Mat4& frame);
  void trimToMax();

  ParticleSettings settings_;
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;   // seconds into the current cycle
  float emitDebt_ = 0;    // fractional particles owed by the emission rate
  Vec3 lastOrigin_{0, 0, 0};
};

}  // namespace hf
