/*
 * Checks the arguments, then streams a 44-byte header and the samples through put, with every size
 * known beforehand.
 */
#include "engine/audio/WavFile.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace hf {
namespace {

// WAV fields are little-endian whatever the machine.
void put(std::ofstream& f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<float>& x, int channels, int sampleRate) {
  const std::size_t bytes = x.size() * 2;
  if (channels < 1 || channels > 8 || sampleRate < 1 || bytes > 0xffffffffu - 36) {
    log("WAV {}: cannot hold {} samples of {} channels at {} Hz", path, x.size(), channels, sampleRate);
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    log("WAV {}: cannot be written", path);
    return false;
  }
  f.write("RIFF", 4);
  // Counts what follows this field: 4 bytes of WAVE, 24 of format chunk, 8 of data chunk head,
  // then the samples.
  put(f, std::uint32_t(36 + bytes), 4);
  f.write("WAVEfmt ", 8);
  put(f, 16, 4);  // the format chunk's size
  put(f, 1, 2);   // integer PCM
  put(f, std::uint32_t(channels), 2);
  put(f, std::uint32_t(sampleRate), 4);
  put(f, std::uint32_t(sampleRate * channels * 2), 4);  // bytes a second
  put(f, std::uint32_t(channels * 2), 2);               // bytes a frame
  put(f, 16, 2);
  f.write("data", 4);
  put(f, std::uint32_t(bytes), 4);
  for (float s : x) {
    // Infinity becomes silence too, not full scale; clamp alone would pass NaN on to lround.
    const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    // Scaling by 32767 keeps +1 within 16 bits; -1 becomes -32767, written as bytes 01 80 hex.
    put(f, std::uint32_t(std::uint16_t(std::int16_t(std::lround(c * 32767.0f)))), 2);
  }
  // Forces buffered bytes out, so a late write error shows in the check below.
  f.flush();
  if (!f) {
    log("WAV {}: writing failed", path);
    return false;
  }
  return true;
}

}  // namespace hf
