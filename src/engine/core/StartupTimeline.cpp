/*
 * Collects stage marks from any thread in one list under a mutex and formats them as offsets from
 * the earliest one.
 */
#include "engine/core/StartupTimeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace hf::startup {
namespace {

using Clock = std::chrono::steady_clock;

struct Mark {
  std::string stage;
  Clock::time_point at;
};

std::mutex g_mutex;
std::vector<Mark> g_marks;

}  // namespace

void mark(std::string_view stage) {
  // Read before the lock, so time spent waiting for the mutex does not count towards the stage.
  const auto now = Clock::now();
  std::lock_guard lock(g_mutex);
  for (const auto& m : g_marks)
    if (m.stage == stage) return;
  g_marks.push_back({std::string(stage), now});
}

std::string describe() {
  std::vector<Mark> marks;
  {
    std::lock_guard lock(g_mutex);
    // Copied so that sorting and formatting run without the lock.
    marks = g_marks;
  }
  if (marks.empty()) return {};
  // The list is in the order in which threads got the lock, which can differ from the order of
  // their times.
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.at < b.at; });
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::string text = fmt::format("Start-up: {} at {:.3f} ms (monotonic clock)", marks.front().stage,
                                 ms(marks.front().at.time_since_epoch()));
  for (std::size_t i = 1; i < marks.size(); ++i)
    text += fmt::format("{} {} +{:.1f} ms", i == 1 ? ";" : ",", marks[i].stage, ms(marks[i].at - marks.front().at));
  return text;
}

}  // namespace hf::startup
