#include "engine/render/DynamicResolution.h"

#include <algorithm>

namespace hf {

void DynamicResolution::frameTook(double seconds) {
  if (!(seconds >= 0)) return;  // not a time (NaN): ignored
  sum_ += seconds;
  longest_ = std::max(longest_, seconds);
  if (++frames_ < settings_.framesPerChange) return;
  const double mean = sum_ / frames_;
  // Over the time on average: fewer pixels. Well within it, and no frame over it: more again, by
  // half a step, so that it settles rather than swings.
  if (mean > settings_.budget)
    reduction_ += settings_.step;
  else if (mean < settings_.budget * settings_.headroom && longest_ <= settings_.budget)
    reduction_ = std::max(reduction_ - settings_.step * 0.5f, 0.0f);
  reduction_ = std::min(reduction_, range_);
  sum_ = 0;
  longest_ = 0;
  frames_ = 0;
}

float DynamicResolution::scale(float full) {
  range_ = std::max(full - settings_.floor, 0.0f);
  reduction_ = std::min(reduction_, range_);
  return full - reduction_;
}

void DynamicResolution::reset() {
  reduction_ = 0;
  sum_ = 0;
  longest_ = 0;
  frames_ = 0;
}

}  // namespace hf
