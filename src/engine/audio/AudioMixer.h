#pragma once
// A mixer asset: a tree of groups under "Master", each with a volume in decibels, and exposed
// parameters that name a group's volume so that game code can set and read it by name.
// Groups and parameters are authored on the main thread; volumes may then be changed at any time
// while the mixing thread reads them.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

// Attenuation at or below this is silence (gain 0).
inline constexpr float kSilenceDb = -80.0f;
// The loudest a group may be made.
inline constexpr float kMaxDb = 20.0f;

// 10^(dB/20); 0 at or below kSilenceDb.
float dbToGain(float db);
// 20·log10(gain), kSilenceDb for a gain of 0 or below (or anything quieter than it).
float gainToDb(float gain);

class AudioMixer;

class AudioMixerGroup {
 public:
  AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent);
  AudioMixerGroup(const AudioMixerGroup&) = delete;
  AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

  const std::string& name() const { return name_; }
  AudioMixer& mixer() const { return mixer_; }
  AudioMixerGroup* parent() const { return parent_; }

  float volumeDb() const { return db_.load(std::memory_order_relaxed); }
  // Clamped to [kSilenceDb, kMaxDb]; NaN is refused (false).
  bool setVolumeDb(float db);
  // The product of this group's gain and its parents' (what a sample routed here is multiplied by).
  float effectiveGain() const;

 private:
  AudioMixer& mixer_;
  std::string name_;
  AudioMixerGroup* parent_;
  std::atomic<float> db_{0.0f};
  std::atomic<float> gain_{1.0f};
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
 public:
  // A mixer with its "Master" group. Groups handed out keep the mixer alive.
  static std::shared_ptr<AudioMixer> create(std::string name);
  explicit AudioMixer(std::string name);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& name() const { return name_; }
  std::shared_ptr<AudioMixerGroup> master();
  // A new group below `parent` (the master when null or of another mixer).
  std::shared_ptr<AudioMixerGroup> addGroup(std::string name, const std::shared_ptr<AudioMixerGroup>& parent = {});
  // First group of that name, master included; null when there is none.
  std::shared_ptr<AudioMixerGroup> findGroup(std::string_view name);

  // Publishes `group`'s volume under `parameter`; a second exposure of the name moves it.
  void expose(std::string parameter, const std::shared_ptr<AudioMixerGroup>& group);
  // Sets an exposed parameter in dB (clamped as a group volume). False: no such parameter, or NaN.
  bool setFloat(std::string_view parameter, float db);
  // Reads an exposed parameter in dB. False (and `db` untouched) when there is none of that name.
  bool getFloat(std::string_view parameter, float& db) const;
  std::vector<std::string> exposedParameters() const;

 private:
  std::shared_ptr<AudioMixerGroup> share(AudioMixerGroup* g);
  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, AudioMixerGroup*, std::less<>> exposed_;
};

}  // namespace hf
