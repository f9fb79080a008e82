#pragma once
// A sound held in memory as float PCM, shared read-only between the game and the mixing thread.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hf {

struct AudioClip {
  std::string name;
  int sampleRate = 48000;  // frames per second
  int channels = 1;        // 1 mono, 2 interleaved stereo
  std::vector<float> samples;

  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  // Seconds.
  double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// A clip from samples; channels other than 1 or 2 and rates below 1 are refused (null).
AudioClipPtr makeClip(std::string name, std::vector<float> samples, int channels = 1, int sampleRate = 48000);

}  // namespace hf
