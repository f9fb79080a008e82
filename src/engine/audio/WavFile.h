#pragma once
// Sound to a file: 16-bit PCM WAV, the form every player and measuring tool reads.
#include <string>
#include <vector>

namespace hf {

// Writes interleaved samples in [-1, 1] (beyond is clipped, NaN written as 0). False, with one log
// line, when the file cannot be written or the arguments make no sound file.
bool writeWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate);

}  // namespace hf
