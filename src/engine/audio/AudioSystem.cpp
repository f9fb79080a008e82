#include "engine/audio/AudioSystem.h"

#include "engine/core/Log.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hf {

AudioSystem::AudioSystem(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::of(World& world) {
  if (auto* s = world.get<AudioSystem>()) return *s;
  return world.emplace<AudioSystem>();
}

AudioSystem::Voice* AudioSystem::findLocked(VoiceId id) {
  for (auto& v : voices_)
    if (v.id == id) return v.finished ? nullptr : &v;
  return nullptr;
}

const AudioSystem::Voice* AudioSystem::findLocked(VoiceId id) const {
  return const_cast<AudioSystem*>(this)->findLocked(id);
}

namespace {

// The null device pulls a long frame in blocks of this many frames.
constexpr int kNullBlock = 4096;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

AudioSystem::Spatial cleaned(AudioSystem::Spatial s) {
  if (!finite(s.position)) s.position = Vec3(0);
  s.minDistance = std::isfinite(s.minDistance) ? std::max(0.01f, s.minDistance) : 5.0f;
  s.maxDistance = std::isfinite(s.maxDistance) ? std::max(s.minDistance, s.maxDistance) : 150.0f;
  return s;
}

float cleanedCutoff(float hz) { return std::isfinite(hz) && hz > 0 ? hz : 0.0f; }

}  // namespace

float AudioSystem::rolloff(float d, float minDistance, float maxDistance) {
  if (!std::isfinite(d)) return 0;
  if (d <= minDistance) return 1;
  if (d >= maxDistance) return 0;
  // Inverse distance (-6 dB for each doubling past the near distance), faded to silence at the far
  // distance so that a sound does not stop with a step.
  const float t = (d - minDistance) / std::max(1e-3f, maxDistance - minDistance);
  return minDistance / d * (1 - t * t);
}

Vec2 AudioSystem::spatialGains(const Vec3& ear, const Vec3& right, const Spatial& s) {
  if (!finite(ear) || !finite(right) || !finite(s.position)) return Vec2(0);
  const Vec3 to = s.position - ear;
  const float d = glm::length(to);
  const float level = rolloff(d, s.minDistance, s.maxDistance);
  // -1 hard left .. 1 hard right; a sound nearer than a metre drifts back to the middle.
  float pan = 0;
  const float r2 = glm::dot(right, right);
  if (d > 1e-4f && r2 > 1e-8f) pan = glm::dot(to / d, right / std::sqrt(r2)) * std::min(1.0f, d);
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * float(std::numbers::pi) / 4;
  // cos² + sin² = 1: the same power wherever it stands; √2 so that the middle is 1 on each side.
  return Vec2(std::cos(angle), std::sin(angle)) * (std::numbers::sqrt2_v<float> * level);
}

AudioSystem::VoiceId AudioSystem::start(VoiceDesc desc) {
  if (!desc.generator && (!desc.clip || desc.clip->frames() == 0)) return 0;
  std::lock_guard lock(mutex_);
  // Finished voices are only dropped here and by the mixer, so ids stay readable until then.
  std::erase_if(voices_, [](const Voice& v) { return v.finished; });
  if (voices_.size() >= kMaxVoices) {
    if (!warnedFull_) log("Audio: {} voices are playing; further sounds are dropped", kMaxVoices);
    warnedFull_ = true;
    return 0;
  }
  Voice v;
  v.id = nextId_++;
  v.clip = desc.generator ? nullptr : std::move(desc.clip);
  v.generator = std::move(desc.generator);
  v.output = std::move(desc.output);
  v.spatial = cleaned(desc.spatial);
  v.lowPassHz = cleanedCutoff(desc.lowPassHz);
  v.volume = std::max(0.0f, std::isfinite(desc.volume) ? desc.volume : 0.0f);
  v.pitch = std::isfinite(desc.pitch) ? std::max(0.0f, desc.pitch) : 1.0f;
  v.loop = desc.loop;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioSystem::stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  if (auto* v = findLocked(id)) v->finished = true;
}

bool AudioSystem::playing(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return findLocked(id) != nullptr;
}

void AudioSystem::setVolume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (auto* v = findLocked(id)) v->volume = std::max(0.0f, std::isfinite(volume) ? volume : 0.0f);
}

void AudioSystem::setPitch(VoiceId id, float pitch) {
  std::lock_guard lock(mutex_);
  if (auto* v = findLocked(id)) v->pitch = std::isfinite(pitch) ? std::max(0.0f, pitch) : 1.0f;
}

void AudioSystem::setLoop(VoiceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (auto* v = findLocked(id)) v->loop = loop;
}

void AudioSystem::setOutput(VoiceId id, std::shared_ptr<AudioMixerGroup> output) {
  std::lock_guard lock(mutex_);
  if (auto* v = findLocked(id)) v->output = std::move(output);
}

void AudioSystem::setSpatial(VoiceId id, const Spatial& spatial) {
  std::lock_guard lock(mutex_);
  if (auto* v = findLocked(id)) v->spatial = cleaned(spatial);
}

void AudioSystem::setPosition(VoiceId id, const Vec3& position) {
  if (!finite(position)) return;
  std::lock_guard lock(mutex_);
  if (auto* v = findLocked(id)) v->spatial.position = position;
}

void AudioSystem::setLowPass(VoiceId id, float hz) {
  std::lock_guard lock(mutex_);
  if (auto* v = findLocked(id)) v->lowPassHz = cleanedCutoff(hz);
}

void AudioSystem::setListener(const Vec3& position, const Vec3& right) {
  if (!finite(position) || !finite(right)) return;
  std::lock_guard lock(mutex_);
  ear_ = position;
  earRight_ = right;
}

Vec3 AudioSystem::listenerPosition() const {
  std::lock_guard lock(mutex_);
  return ear_;
}

double AudioSystem::position(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = findLocked(id);
  if (!v) return 0.0;
  return v->position / (v->clip ? v->clip->sampleRate : sampleRate_);
}

std::size_t AudioSystem::voiceCount() const {
  std::lock_guard lock(mutex_);
  return std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.finished; });
}

int AudioSystem::readLocked(Voice& v, int frames, int& channels, bool write) {
  if (v.generator) {
    channels = 1;
    if (write) {
      block_.assign(std::size_t(frames), 0.0f);
      v.generator->render(block_.data(), frames, sampleRate_);
    }
    v.position += frames;
    return frames;
  }
  const AudioClip& c = *v.clip;
  const float* s = c.samples.data();
  const std::size_t n = c.frames();
  const double step = double(c.sampleRate) / sampleRate_ * v.pitch;
  channels = c.channels == 2 ? 2 : 1;
  if (write) block_.resize(std::size_t(frames) * std::size_t(channels));
  float* b = block_.data();
  double pos = v.position;
  int f = 0;
  for (; f < frames; ++f) {
    if (pos >= double(n)) {
      if (!v.loop || step <= 0) {
        v.finished = true;
        break;
      }
      pos = std::fmod(pos, double(n));
    }
    if (!write) {
      pos += step;
      continue;
    }
    // Linear interpolation between this frame and the next (the first again when looping).
    const std::size_t i = std::size_t(pos);
    const float t = float(pos - double(i));
    std::size_t j = i + 1;
    if (j >= n) j = v.loop ? 0 : i;
    if (channels == 2) {
      b[2 * f] = s[2 * i] + (s[2 * j] - s[2 * i]) * t;
      b[2 * f + 1] = s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * t;
    } else {
      b[f] = s[i] + (s[j] - s[i]) * t;
    }
    pos += step;
  }
  // A voice that reached its last frame in this block is over now, not at the next pull.
  if (!v.loop && pos >= double(n)) v.finished = true;
  v.position = pos;
  return f;
}

void AudioSystem::placeLocked(Voice& v, int channels, int frames, float* out) {
  const float gain = v.volume * (v.output ? v.output->effectiveGain() : 1.0f);
  const Vec2 pan = v.spatial.on ? spatialGains(ear_, earRight_, v.spatial) : Vec2(1);
  if (v.panL < 0) {
    v.panL = pan.x;
    v.panR = pan.y;
  }
  const float l0 = v.panL, r0 = v.panR;
  v.panL = pan.x;
  v.panR = pan.y;
  if (frames <= 0) return;
  const float* b = block_.data();
  const bool filter = v.lowPassHz > 0 && v.lowPassHz < 0.45f * float(sampleRate_);
  const float a = filter ? 1.0f - std::exp(-2.0f * float(std::numbers::pi) * v.lowPassHz / float(sampleRate_)) : 1.0f;
  // The filter keeps running while the voice is silent, so that it starts again from where it is.
  const float inv = 1.0f / float(frames);
  for (int f = 0; f < frames; ++f) {
    float xl = channels == 2 ? b[2 * f] : b[f];
    float xr = channels == 2 ? b[2 * f + 1] : xl;
    if (filter) {
      v.lowL += a * (xl - v.lowL);
      v.lowR += a * (xr - v.lowR);
      xl = v.lowL;
      xr = v.lowR;
    }
    if (gain <= 0.0f) continue;
    // The pan glides from the last block's gains to this one's.
    const float u = float(f + 1) * inv;
    out[2 * f] += gain * (l0 + (pan.x - l0) * u) * xl;
    out[2 * f + 1] += gain * (r0 + (pan.y - r0) * u) * xr;
  }
}

void AudioSystem::mixVoiceLocked(Voice& v, float* out, int frames) {
  int channels = 1;
  const int made = readLocked(v, frames, channels);
  placeLocked(v, channels, made, out);
}

void AudioSystem::advance(int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  advanceLocked(frames);
}

void AudioSystem::advanceLocked(int frames) {
  for (auto& v : voices_) {
    if (v.finished) continue;
    int channels = 1;
    readLocked(v, frames, channels, false);
    // Heard again later, its pan starts where it then is instead of gliding from long ago.
    v.panL = v.panR = -1;
  }
}

void AudioSystem::limitLocked(float* out, int frames) {
  const std::size_t samples = 2 * std::size_t(frames);
  float peak = 0;
  for (std::size_t i = 0; i < samples; ++i)
    if (std::isfinite(out[i])) peak = std::max(peak, std::abs(out[i]));
  const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
  const float from = limiterGain_;
  const float released =
      from + (1 - from) * float(1 - std::exp(-double(frames) / (kLimiterReleaseSeconds * sampleRate_)));
  const float to = std::min(needed, released);
  limiterGain_ = to;
  if (from < 1 || to < 1) {
    // Down within the attack, up across the whole block: a glide, so the gain itself never clicks.
    const int ramp = to < from ? std::min(frames, kLimiterAttackFrames) : frames;
    for (int f = 0; f < frames; ++f) {
      const float g = f < ramp ? from + (to - from) * float(f + 1) / float(ramp) : to;
      out[2 * f] *= g;
      out[2 * f + 1] *= g;
    }
  }
  // What the attack lets past is clipped rather than wrapped by the device.
  for (std::size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioSystem::mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::fill(out, out + 2 * std::size_t(frames), 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (!v.finished) mixVoiceLocked(v, out, frames);
  limitLocked(out, frames);
  if (recording_) {
    const std::size_t room = recordLimit_ - std::min(recordLimit_, recorded_.size());
    const std::size_t n = std::min(room, 2 * std::size_t(frames));
    recorded_.insert(recorded_.end(), out, out + n);
    if (n < 2 * std::size_t(frames)) {
      recording_ = false;
      log("Audio: the recording is full ({} s); the rest is not kept", recordLimit_ / 2 / std::size_t(sampleRate_));
    }
  }
}

void AudioSystem::startRecording(double maxSeconds) {
  std::lock_guard lock(mutex_);
  recording_ = true;
  recorded_.clear();
  recordLimit_ = 2 * std::size_t(std::max(0.0, std::isfinite(maxSeconds) ? maxSeconds : 0.0) * sampleRate_);
}

std::vector<float> AudioSystem::recording() const {
  std::lock_guard lock(mutex_);
  return recorded_;
}

void AudioSystem::attachDevice() {
  std::lock_guard lock(mutex_);
  ++devices_;
}

void AudioSystem::detachDevice() {
  std::lock_guard lock(mutex_);
  devices_ = std::max(0, devices_ - 1);
}

bool AudioSystem::deviceAttached() const {
  std::lock_guard lock(mutex_);
  return devices_ > 0;
}

void AudioSystem::setMetering(bool on) {
  std::lock_guard lock(mutex_);
  metering_ = on;
  if (!on) lastPeak_ = 0;
}

float AudioSystem::lastPeak() const {
  std::lock_guard lock(mutex_);
  return lastPeak_;
}

void AudioSystem::onLateFrame(World& world) {
  {
    // The ear is looked for only while something positional plays.
    std::lock_guard lock(mutex_);
    if (std::none_of(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.finished && v.spatial.on; })) return;
  }
  // The ear found last is kept while it stays active; a new search (every object of the scene)
  // runs four times a second, so that a view drawn over it takes over within a quarter second.
  const double now = world.time().realtimeSinceStartup;
  Component* ear = earSource_.get();
  if (!ear || !ear->isActiveAndEnabled() || now >= nextEarSearch_) {
    ear = findEar(world);
    earSource_ = ear;
    nextEarSearch_ = now + 0.25;
  }
  if (ear) setListener(ear->transform().position(), ear->transform().right());
}

Component* AudioSystem::findEar(World& world) {
  // An active listener component wins; otherwise the camera whose picture fills the screen last
  // (an on-foot or hitch view drawn over the follow camera), else the main camera.
  for (AudioListener* l : world.findObjectsOfType<AudioListener>())
    if (l->isActiveAndEnabled()) return l;
  Camera* seen = nullptr;
  float depth = 0;
  for (Camera* c : world.findObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    const bool full = c->rect.x <= 0 && c->rect.y <= 0 && c->rect.x + c->rect.z >= 1 && c->rect.y + c->rect.w >= 1;
    const bool paints = c->clearFlags != CameraClear::Depth && c->clearFlags != CameraClear::Nothing;
    if (full && paints && (!seen || c->depth >= depth)) {
      seen = c;
      depth = c->depth;
    }
  }
  return seen ? seen : Camera::main();
}

void AudioSystem::onFrameEnd(World& world) {
  const double now = world.time().realtimeSinceStartup;
  if (pulledUntil_ < 0 || deviceAttached()) {
    pulledUntil_ = now;
    return;
  }
  // Whole frames of the real time that passed, carrying the fraction to the next frame.
  const double want = (now - pulledUntil_) * sampleRate_ + frameRemainder_;
  pulledUntil_ = now;
  const auto frames = static_cast<long long>(std::floor(want));
  frameRemainder_ = want - double(frames);
  if (frames <= 0) return;
  {
    std::lock_guard lock(mutex_);
    if (!recording_ && !metering_) {
      // Nobody listens: the voices move on without their samples being made.
      for (long long done = 0; done < frames; done += kNullBlock) advanceLocked(int(std::min<long long>(kNullBlock, frames - done)));
      return;
    }
  }
  // Pulled in blocks so a long frame does not grow the scratch stream without bound.
  float peak = 0;
  scratch_.resize(2 * kNullBlock);
  for (long long done = 0; done < frames; done += kNullBlock) {
    const int n = int(std::min<long long>(kNullBlock, frames - done));
    mix(scratch_.data(), n);
    for (int i = 0; i < 2 * n; ++i) peak = std::max(peak, std::abs(scratch_[i]));
  }
  std::lock_guard lock(mutex_);
  lastPeak_ = metering_ ? peak : 0.0f;
}

}  // namespace hf
