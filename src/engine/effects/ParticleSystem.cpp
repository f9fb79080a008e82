/*
 * Runs a particle emitter: onUpdate() hands the frame's game time to simulate(), which moves and
 * ages the live particles, drops the expired ones and only then spawns what the emission rate
 * owes. spawn() draws a start and a direction in the emitter's local frame and stores them in
 * world space. Two flags hold the state: emitting_ falls when a non-looping cycle ends, playing_
 * once the last particle is gone as well. New particles are appended and removals keep the order,
 * so particles_ stays oldest first, which trimToMax() depends on.
 */
#include "engine/effects/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace hf {

ParticleSettings ParticleSettings::exhaustSmoke() {
  ParticleSettings s;
  s.emissionRate = 24;
  s.maxParticles = 40;
  s.lifetimeMin = 0.8f;
  s.lifetimeMax = 1.4f;
  s.speedMin = 0.8f;
  s.speedMax = 1.6f;
  s.sizeMin = 0.15f;
  s.sizeMax = 0.25f;
  s.endSizeFactor = 4;
  s.startColour = {0.35f, 0.35f, 0.35f, 0.55f};
  s.endColour = {0.6f, 0.6f, 0.6f, 0};
  // Warm smoke rises a little and slows in the air.
  s.gravity = {0, 0.4f, 0};
  s.drag = 0.8f;
  s.shape.angle = 12;
  s.shape.radius = 0.04f;
  return s;
}

ParticleSettings ParticleSettings::rain() {
  ParticleSettings s;
  s.emissionRate = 500;
  s.maxParticles = 800;
  // With no gravity or drag set, a drop falls 13.2 to 16.8 units in this time, and 500 a second
  // keeps about 600 alive, below the cap.
  s.lifetimeMin = s.lifetimeMax = 1.2f;
  s.speedMin = 11;
  s.speedMax = 14;
  s.sizeMin = 0.03f;
  s.sizeMax = 0.05f;
  s.startColour = {0.75f, 0.8f, 0.9f, 0.6f};
  s.endColour = {0.75f, 0.8f, 0.9f, 0.45f};
  s.stretch = 8;
  // A slab of sky 30 x 30 units above the emitter, falling straight down.
  s.shape.kind = EmitterShape::Kind::Box;
  s.shape.direction = {0, -1, 0};
  s.shape.size = {30, 0.5f, 30};
  return s;
}

ParticleSettings ParticleSettings::splash() {
  ParticleSettings s;
  s.emissionRate = 40;
  s.burst = 8;
  s.maxParticles = 60;
  s.lifetimeMin = 0.4f;
  s.lifetimeMax = 0.7f;
  s.speedMin = 2;
  s.speedMax = 3.5f;
  s.sizeMin = 0.08f;
  s.sizeMax = 0.18f;
  s.endSizeFactor = 1.6f;
  s.startColour = {0.85f, 0.92f, 1.0f, 0.8f};
  s.endColour = {0.85f, 0.92f, 1.0f, 0};
  s.gravity = {0, -9.81f, 0};
  s.shape.angle = 35;
  s.shape.radius = 0.2f;
  return s;
}

ParticleSystem::ParticleSystem(ParticleSettings s) : settings_(std::move(s)) {}

void ParticleSystem::play() {
  // A non-looping system whose cycle has ended while particles still live gets past this check and
  // starts a new cycle, burst included.
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  // Otherwise the first step would shift a local-space burst by movement made before it was born.
  lastOrigin_ = transform().position();
  if (settings_.burst > 0) emit(settings_.burst);
}

void ParticleSystem::stop(bool clearParticles) {
  playing_ = false;
  emitting_ = false;
  emitDebt_ = 0;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::setMaxParticles(int n) {
  settings_.maxParticles = std::max(0, n);
  trimToMax();
}

void ParticleSystem::trimToMax() {
  auto max = static_cast<std::size_t>(std::max(0, settings_.maxParticles));
  if (particles_.size() > max) particles_.erase(particles_.begin(), particles_.end() - static_cast<std::ptrdiff_t>(max));
}

void ParticleSystem::emit(int count) {
  Mat4 frame = transform().localToWorld();
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < settings_.maxParticles; ++i) spawn(frame);
}

void ParticleSystem::spawn(const Mat4& frame) {
  const auto& s = settings_;
  const auto& sh = s.shape;
  Vec3 dir = glm::length(sh.direction) > 0 ? glm::normalize(sh.direction) : kUp;
  // Two axes across the direction of flight, for the cone's spread and opening.
  Vec3 helper = std::abs(dir.y) < 0.9f ? kUp : kRight;
  Vec3 a = glm::normalize(glm::cross(dir, helper));
  Vec3 b = glm::cross(dir, a);

  Vec3 localPos{0, 0, 0};
  Vec3 localDir = dir;
  if (sh.kind == EmitterShape::Kind::Cone) {
    float turn = Random::rangeFloat(0, 6.2831853f);
    // The square root spreads the starts evenly over the disc: a draw of 0.25 gives half the
    // radius, which encloses a quarter of the area.
    float r = sh.radius * std::sqrt(Random::value());
    localPos = (a * std::cos(turn) + b * std::sin(turn)) * r;
    float tilt = glm::radians(sh.angle) * std::sqrt(Random::value());
    float spin = Random::rangeFloat(0, 6.2831853f);
    localDir = glm::normalize(dir * std::cos(tilt) + (a * std::cos(spin) + b * std::sin(spin)) * std::sin(tilt));
  } else {
    localPos = {Random::rangeFloat(-0.5f, 0.5f) * sh.size.x, Random::rangeFloat(-0.5f, 0.5f) * sh.size.y,
                Random::rangeFloat(-0.5f, 0.5f) * sh.size.z};
  }

  Particle p;
  p.position = Vec3(frame * Vec4(localPos, 1));
  // A w of 0 leaves out the translation; normalising then keeps the object's scale from changing
  // the speed.
  Vec3 worldDir = Vec3(frame * Vec4(localDir, 0));
  float len = glm::length(worldDir);
  worldDir = len > 0 ? worldDir / len : kUp;
  p.velocity = worldDir * Random::rangeFloat(s.speedMin, s.speedMax);
  // simulate() divides by the lifetime, so it must stay above zero.
  p.lifetime = std::max(0.001f, Random::rangeFloat(s.lifetimeMin, s.lifetimeMax));
  p.startSize = Random::rangeFloat(s.sizeMin, s.sizeMax);
  p.size = p.startSize;
  p.colour = s.startColour;
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  // A zero step also leaves lastOrigin_ alone, so movement during a pause is applied on the next
  // real step.
  if (dt <= 0) return;
  const auto& s = settings_;

  // Particles that move with the emitter follow its displacement since the last step.
  Vec3 origin = transform().position();
  if (!s.worldSpace) {
    Vec3 shift = origin - lastOrigin_;
    for (auto& p : particles_) p.position += shift;
  }
  lastOrigin_ = origin;

  // A drag of 0.8 over 0.02 s keeps 0.984 of the velocity; the floor stops a long step from
  // reversing it.
  float keep = std::max(0.0f, 1.0f - s.drag * dt);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + s.gravity * dt) * keep;
    p.position += p.velocity * dt;
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    p.size = p.startSize * lerp(1.0f, s.endSizeFactor, t);
    p.colour = s.startColour + (s.endColour - s.startColour) * t;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (playing_ && emitting_) {
    cycleTime_ += dt;
    float emitTime = dt;
    if (!s.looping && cycleTime_ >= s.duration) {
      // With a duration of 5, a 0.03 s step that ends at 5.01 emits for 0.02 s.
      emitTime = std::max(0.0f, dt - (cycleTime_ - s.duration));
      emitting_ = false;
    } else if (s.looping && s.duration > 0 && cycleTime_ >= s.duration) {
      cycleTime_ = std::fmod(cycleTime_, s.duration);
    }
    // At 24 a second and 60 steps a second each step owes 0.4, so the third reaches 1.2, spawns
    // one and carries 0.2 over.
    emitDebt_ += std::max(0.0f, s.emissionRate) * emitTime;
    int due = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(due);
    int room = std::max(0, s.maxParticles - static_cast<int>(particles_.size()));
    // A full system does not save up particles for later.
    if (due > room) {
      due = room;
      emitDebt_ = 0;
    }
    if (due > 0) {
      Mat4 frame = transform().localToWorld();
      for (int i = 0; i < due; ++i) spawn(frame);
    }
  }
  // A finished cycle stays playing until its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::collectBillboards(std::vector<Billboard>& out) const {
  for (const auto& p : particles_) out.push_back({p.position, p.size, p.colour, 0, settings_.stretch});
}

void ParticleSystem::onEnable() {
  lastOrigin_ = transform().position();
  if (settings_.playOnAwake) play();
}

// Lowering both flags here lets play() begin a fresh cycle on the next enable instead of returning
// early.
void ParticleSystem::onDisable() { stop(true); }

void ParticleSystem::onUpdate() { simulate(world().time().deltaTime); }

}  // namespace hf
