#include "engine/audio/AudioSystem.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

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

AudioSystem::VoiceId AudioSystem::start(VoiceDesc desc) {
  if (!desc.clip || desc.clip->frames() == 0) return 0;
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
  v.clip = std::move(desc.clip);
  v.output = std::move(desc.output);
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

double AudioSystem::position(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = findLocked(id);
  return v ? v->position / v->clip->sampleRate : 0.0;
}

std::size_t AudioSystem::voiceCount() const {
  std::lock_guard lock(mutex_);
  return std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.finished; });
}

void AudioSystem::mixVoiceLocked(Voice& v, float* out, int frames) {
  const AudioClip& c = *v.clip;
  const float* s = c.samples.data();
  const std::size_t n = c.frames();
  const double step = double(c.sampleRate) / sampleRate_ * v.pitch;
  const float gain = v.volume * (v.output ? v.output->effectiveGain() : 1.0f);
  const bool stereo = c.channels == 2;
  double pos = v.position;
  for (int f = 0; f < frames; ++f) {
    if (pos >= double(n)) {
      if (!v.loop || step <= 0) {
        v.finished = true;
        break;
      }
      pos = std::fmod(pos, double(n));
    }
    // Linear interpolation between this frame and the next (the first again when looping).
    const std::size_t i = std::size_t(pos);
    const float t = float(pos - double(i));
    std::size_t j = i + 1;
    if (j >= n) j = v.loop ? 0 : i;
    if (gain > 0.0f) {
      if (stereo) {
        out[2 * f] += gain * (s[2 * i] + (s[2 * j] - s[2 * i]) * t);
        out[2 * f + 1] += gain * (s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * t);
      } else {
        const float x = gain * (s[i] + (s[j] - s[i]) * t);
        out[2 * f] += x;
        out[2 * f + 1] += x;
      }
    }
    pos += step;
  }
  // A voice that reached its last frame in this block is over now, not at the next pull.
  if (!v.loop && pos >= double(n)) v.finished = true;
  v.position = pos;
}

void AudioSystem::mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::fill(out, out + 2 * std::size_t(frames), 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (!v.finished) mixVoiceLocked(v, out, frames);
  // A sum beyond full scale is clipped rather than wrapped by the device.
  for (std::size_t i = 0; i < 2 * std::size_t(frames); ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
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

float AudioSystem::lastPeak() const {
  std::lock_guard lock(mutex_);
  return lastPeak_;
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
  // Pulled in blocks so a long frame does not grow the scratch stream without bound.
  constexpr int kBlock = 4096;
  float peak = 0;
  scratch_.resize(2 * kBlock);
  for (long long done = 0; done < frames; done += kBlock) {
    const int n = int(std::min<long long>(kBlock, frames - done));
    mix(scratch_.data(), n);
    for (int i = 0; i < 2 * n; ++i) peak = std::max(peak, std::abs(scratch_[i]));
  }
  std::lock_guard lock(mutex_);
  lastPeak_ = peak;
}

}  // namespace hf
