/*
 * Keeps a tree of volume groups whose gains multiply up to the root, and a table of names through
 * which a group's volume is set and read. Each volume is held both in decibels and as a linear
 * gain, so the mixing thread only loads and multiplies. Handing out a group goes through
 * shared_from_this, so the mixer must already be owned by a shared_ptr, as create() arranges.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace hf {

float dbToGain(float db) {
  // The negated comparison sends NaN to silence as well.
  if (!(db > kSilenceDb)) return 0.0f;
  return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

float gainToDb(float gain) {
  if (!(gain > 0.0f)) return kSilenceDb;
  return std::clamp(20.0f * std::log10(gain), kSilenceDb, kMaxDb);
}

AudioMixerGroup::AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
    : mixer_(mixer), name_(std::move(name)), parent_(parent) {}

bool AudioMixerGroup::setVolumeDb(float db) {
  if (std::isnan(db)) return false;
  db = std::clamp(db, kSilenceDb, kMaxDb);
  db_.store(db, std::memory_order_relaxed);
  // The two stores are separate, so a reader may see the new decibels beside the old gain for a
  // moment.
  gain_.store(dbToGain(db), std::memory_order_relaxed);
  return true;
}

float AudioMixerGroup::effectiveGain() const {
  float g = 1.0f;
  // A group at -6 dB under a master at -6 dB gives about 0.501 * 0.501 = 0.251; one silent
  // ancestor mutes the whole branch.
  for (const AudioMixerGroup* p = this; p; p = p->parent_) g *= p->gain_.load(std::memory_order_relaxed);
  return g;
}

std::shared_ptr<AudioMixer> AudioMixer::create(std::string name) {
  return std::make_shared<AudioMixer>(std::move(name));
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  groups_.push_back(std::make_unique<AudioMixerGroup>(*this, "Master", nullptr));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::share(AudioMixerGroup* g) {
  // Aliasing: whoever holds a group holds the mixer that owns it.
  return std::shared_ptr<AudioMixerGroup>(shared_from_this(), g);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::master() { return share(groups_.front().get()); }

std::shared_ptr<AudioMixerGroup> AudioMixer::addGroup(std::string name,
                                                      const std::shared_ptr<AudioMixerGroup>& parent) {
  // Parents are raw pointers, so a group of another mixer, which this one does not keep alive, is
  // replaced by the master.
  AudioMixerGroup* p = (parent && &parent->mixer() == this) ? parent.get() : groups_.front().get();
  groups_.push_back(std::make_unique<AudioMixerGroup>(*this, std::move(name), p));
  return share(groups_.back().get());
}

std::shared_ptr<AudioMixerGroup> AudioMixer::findGroup(std::string_view name) {
  for (auto& g : groups_)
    if (g->name() == name) return share(g.get());
  return nullptr;
}

void AudioMixer::expose(std::string parameter, const std::shared_ptr<AudioMixerGroup>& group) {
  if (!group || &group->mixer() != this) {
    log("Mixer {}: parameter \"{}\" needs a group of this mixer", name_, parameter);
    return;
  }
  // The raw pointer stays good: groups are never removed, and growing the vector moves only the
  // unique_ptrs.
  exposed_[std::move(parameter)] = group.get();
}

bool AudioMixer::setFloat(std::string_view parameter, float db) {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  return it->second->setVolumeDb(db);
}

bool AudioMixer::getFloat(std::string_view parameter, float& db) const {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  db = it->second->volumeDb();
  return true;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
  std::vector<std::string> out;
  for (auto& [n, g] : exposed_) out.push_back(n);
  return out;
}

}  // namespace hf
