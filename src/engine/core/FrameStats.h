#pragma once
// Frame times of a run, for the player's `--frame-stats` report and for benchmarks: every frame is
// recorded, those of the first second of the run (start-up, first uploads) are left out of the summary.
#include <cstddef>
#include <string>
#include <vector>

namespace hf {

struct FrameSummary {
  std::size_t frames = 0;  // frames counted (after the warm-up)
  double medianMs = 0;
  double p95Ms = 0;
  double p99Ms = 0;
  double fps = 0;          // frames counted over the time they took
};

class FrameStats {
 public:
  // Frames that end within `warmUpSeconds` of the run's start are recorded but not summarised.
  explicit FrameStats(double warmUpSeconds = 1.0) : warmUp_(warmUpSeconds) {}

  // One frame that took `seconds` (swap to swap in a window) and ended `runSeconds` into the run (on
  // the run's own clock, virtual in a headless run). Negative or non-finite times are skipped.
  void add(double seconds, double runSeconds);
  std::size_t recorded() const { return seconds_.size(); }
  FrameSummary summary() const;
  // "frames 1234, median 12.3 ms, 95th 14.1 ms, 99th 18.0 ms, 81.3 fps"
  static std::string describe(const FrameSummary& s);
  // Every frame time in milliseconds, one a line (warm-up frames too, marked), for plotting;
  // false when the file cannot be written.
  bool writeFile(const std::string& path) const;

 private:
  double warmUp_;
  std::size_t firstCounted_ = 0;  // index of the first frame after the warm-up
  bool warmedUp_ = false;
  std::vector<double> seconds_;
};

// The value at fraction `q` (0..1) of sorted `values`, nearest rank; 0 when empty.
double percentile(std::vector<double> values, double q);

}  // namespace hf
