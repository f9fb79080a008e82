/*
 * Collects frame times in seconds and turns them into percentiles, a frame rate and a text file.
 * New times go to the end of one list, and the index where the warm-up ended is noted once; the
 * summary and the file both split the list there. Until a frame ends after the warm-up, the
 * summary stays all zeros.
 */
#include "engine/core/FrameStats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace hf {

double percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  q = std::clamp(q, 0.0, 1.0);
  // Nearest rank: the smallest value that at least a fraction q of the values do not exceed.
  const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
  // Ranks count from 1: for 10 values and q 0.95 the rank is ceil(9.5) = 10, so index 9. With q 0
  // the rank is 0 and the smallest value is taken.
  const std::size_t index = rank == 0 ? 0 : rank - 1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

void FrameStats::add(double seconds, double runSeconds) {
  if (!std::isfinite(seconds) || seconds < 0) return;
  // A frame ending exactly at the limit is still warm-up: with a limit of 1.0 and frames ending at
  // 0.6, 1.0 and 1.3, firstCounted_ becomes 2.
  if (!warmedUp_ && runSeconds > warmUp_) {
    warmedUp_ = true;
    firstCounted_ = seconds_.size();  // the first frame that ends after the warm-up
  }
  seconds_.push_back(seconds);
}

FrameSummary FrameStats::summary() const {
  FrameSummary s;
  if (!warmedUp_ || firstCounted_ >= seconds_.size()) return s;
  std::vector<double> ms;
  ms.reserve(seconds_.size() - firstCounted_);
  double total = 0;
  for (std::size_t i = firstCounted_; i < seconds_.size(); ++i) {
    ms.push_back(seconds_[i] * 1000.0);
    total += seconds_[i];
  }
  s.frames = ms.size();
  s.medianMs = percentile(ms, 0.5);
  s.p95Ms = percentile(ms, 0.95);
  s.p99Ms = percentile(ms, 0.99);
  // Frames over total time, not a mean of rates: 10, 10 and 40 ms give 3 / 0.06 = 50.
  s.fps = total > 0 ? static_cast<double>(s.frames) / total : 0;
  return s;
}

std::string FrameStats::describe(const FrameSummary& s) {
  if (s.frames == 0) return "frames 0 (none after the first second of the run)";
  return fmt::format("frames {}, median {:.2f} ms, 95th {:.2f} ms, 99th {:.2f} ms, {:.1f} fps", s.frames, s.medianMs,
                     s.p95Ms, s.p99Ms, s.fps);
}

bool FrameStats::writeFile(const std::string& path) const {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "w"), &std::fclose);
  if (!f) return false;
  std::fputs("# frame time ms (warm-up frames marked w)\n", f.get());
  for (std::size_t i = 0; i < seconds_.size(); ++i)
    std::fprintf(f.get(), "%.3f%s\n", seconds_[i] * 1000.0, warmedUp_ && i >= firstCounted_ ? "" : " w");
  // Flushing here brings out write errors that buffering could delay until the close, whose result
  // is dropped.
  return std::fflush(f.get()) == 0 && !std::ferror(f.get());
}

}  // namespace hf
