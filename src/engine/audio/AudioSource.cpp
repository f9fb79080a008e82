/*
 * Turns a component's settings into voices of the world's AudioSystem and keeps only their ids:
 * one main voice and a list of one-shots. Setters store the value for later starts and pass it on
 * to what is already sounding. Only play() and playOneShot() create the system; the rest look it
 * up and have nothing to pass on without one. Ids of voices that ended by themselves linger here,
 * so whether something still sounds is asked of the system.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace hf {

// Queries and stops never create the system: nothing can be playing without one.
AudioSystem* AudioSource::system() const { return world().get<AudioSystem>(); }

bool AudioSource::mayPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  log("AudioSource on {}: {} skipped, the source is disabled", gameObject().name(), what);
  return false;
}

void AudioSource::prune() const {
  if (oneShots_.empty()) return;
  auto* sys = system();
  // Without a system every entry goes. The list is mutable so that the const count can drop ended
  // voices too.
  std::erase_if(oneShots_, [&](const OneShot& o) { return !sys || !sys->playing(o.id); });
}

void AudioSource::setVolume(float v) {
  volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  auto* sys = system();
  if (!sys) return;
  if (voice_) sys->setVolume(voice_, volume_);
  // The scale is kept apart from the volume so it survives changes: a one-shot at scale 0.5 plays
  // at 0.4 under volume 0.8, and at 0.25 once the volume is 0.5.
  for (auto& o : oneShots_) sys->setVolume(o.id, volume_ * o.scale);
}

void AudioSource::setPitch(float p) {
  pitch_ = std::isfinite(p) ? std::max(0.0f, p) : 1.0f;
  // One-shots keep the pitch they started with. At pitch 0 a clip stands still but still counts as
  // playing.
  if (auto* sys = system(); sys && voice_) sys->setPitch(voice_, pitch_);
}

void AudioSource::setLoop(bool on) {
  loop_ = on;
  if (auto* sys = system(); sys && voice_) sys->setLoop(voice_, loop_);
}

void AudioSource::setOutput(std::shared_ptr<AudioMixerGroup> group) {
  output_ = std::move(group);
  auto* sys = system();
  if (!sys) return;
  if (voice_) sys->setOutput(voice_, output_);
  for (auto& o : oneShots_) sys->setOutput(o.id, output_);
}

AudioSystem::Spatial AudioSource::spatialNow() const {
  return {spatial_, transform().position(), minDistance_, maxDistance_};
}

AudioSystem::VoiceDesc AudioSource::desc(AudioClipPtr clip, float volume, bool loop) const {
  AudioSystem::VoiceDesc d;
  d.clip = std::move(clip);
  d.volume = volume;
  d.pitch = pitch_;
  d.loop = loop;
  d.output = output_;
  d.spatial = spatialNow();
  d.lowPassHz = lowPass_;
  return d;
}

void AudioSource::setSpatial(bool on, float minDistance, float maxDistance) {
  spatial_ = on;
  if (std::isfinite(minDistance) && minDistance > 0) minDistance_ = minDistance;
  // Runs after the near distance is settled: a call with 200 and 150 ends with 200 for both.
  if (std::isfinite(maxDistance)) maxDistance_ = std::max(minDistance_, maxDistance);
  auto* sys = system();
  if (!sys) return;
  const auto s = spatialNow();
  if (voice_) sys->setSpatial(voice_, s);
  for (auto& o : oneShots_) sys->setSpatial(o.id, s);
}

void AudioSource::setLowPass(float hz) {
  lowPass_ = std::isfinite(hz) && hz > 0 ? hz : 0.0f;
  auto* sys = system();
  if (!sys) return;
  if (voice_) sys->setLowPass(voice_, lowPass_);
  for (auto& o : oneShots_) sys->setLowPass(o.id, lowPass_);
}

void AudioSource::play() {
  if (!mayPlay("play")) return;
  auto& sys = AudioSystem::of(world());
  // Stopped before its id is overwritten; otherwise the old voice would sound on with nothing here
  // able to reach it.
  if (voice_) sys.stop(voice_);
  auto d = desc(clip_, volume_, loop_);
  d.generator = generator_;
  // The id is 0 when there is nothing to play or no voice is free, which reads as no main voice
  // everywhere else.
  voice_ = sys.start(std::move(d));
}

void AudioSource::stop() {
  auto* sys = system();
  if (!sys) return;
  if (voice_) sys->stop(voice_);
  voice_ = 0;
  for (auto& o : oneShots_) sys->stop(o.id);
  oneShots_.clear();
}

void AudioSource::playOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) {
    log("AudioSource on {}: playOneShot without a clip", gameObject().name());
    return;
  }
  if (!mayPlay("playOneShot")) return;
  prune();
  const float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
  // Leaves the generator out, so a one-shot plays its clip even on a source that has one.
  auto id = AudioSystem::of(world()).start(desc(clip, volume_ * scale, false));
  if (id) oneShots_.push_back({id, scale});
}

bool AudioSource::isPlaying() const {
  auto* sys = system();
  // A nonzero id alone proves nothing, since it is not cleared when the clip runs out.
  return sys && voice_ && sys->playing(voice_);
}

int AudioSource::playingOneShots() const {
  prune();
  return int(oneShots_.size());
}

double AudioSource::time() const {
  auto* sys = system();
  return sys && voice_ ? sys->position(voice_) : 0.0;
}

void AudioSource::onEnable() {
  if (playOnAwake && (clip_ || generator_)) play();
}

void AudioSource::onLateUpdate() {
  // Skipping non-positional sources loses nothing, as setSpatial() sends the current position when
  // it switches them on.
  if (!spatial_ || (!voice_ && oneShots_.empty())) return;
  auto* sys = system();
  if (!sys) return;
  const Vec3 p = transform().position();
  if (voice_) sys->setPosition(voice_, p);
  for (auto& o : oneShots_) sys->setPosition(o.id, p);
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

}  // namespace hf
