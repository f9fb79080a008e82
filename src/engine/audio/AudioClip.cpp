#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

namespace hf {

AudioClipPtr makeClip(std::string name, std::vector<float> samples, int channels, int sampleRate) {
  if ((channels != 1 && channels != 2) || sampleRate < 1) {
    log("Audio clip \"{}\" refused: {} channels at {} Hz", name, channels, sampleRate);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = channels;
  clip->sampleRate = sampleRate;
  // A partial last frame of a stereo clip would be read past its end.
  samples.resize(samples.size() - samples.size() % channels);
  clip->samples = std::move(samples);
  return clip;
}

}  // namespace hf
