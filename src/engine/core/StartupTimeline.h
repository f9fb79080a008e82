#pragma once
// The stages of the process's start, each marked with the time it ended, for `--frame-stats` and the
// start-up benchmarks: where the time before the first frame goes. Marks may come from any thread.
#include <string>
#include <string_view>

namespace hf::startup {

// Notes that `stage` ended now (the first mark of a stage counts; later ones are ignored).
void mark(std::string_view stage);
// "Start-up: main at 812345.678 ms (monotonic clock); settings +0.4 ms, store +1.9 ms, ..." with each
// stage's end after main's start, in the order they ended; empty before the first mark.
std::string describe();

}  // namespace hf::startup
