#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace hf {
namespace {
struct LogState {
  std::mutex mutex;
  FILE* file = nullptr;
  bool toStderr = true;
  bool capture = false;
  std::vector<std::string> lines;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void Log::line(std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.toStderr) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(text.data(), 1, text.size(), s.file);
    std::fputc('\n', s.file);
    std::fflush(s.file);
  }
  if (s.capture) s.lines.emplace_back(text);
}

bool Log::setFile(const std::string& path) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void Log::setStderr(bool on) {
  std::lock_guard lock(state().mutex);
  state().toStderr = on;
}

void Log::setCapture(bool on) {
  std::lock_guard lock(state().mutex);
  state().capture = on;
}

std::vector<std::string> Log::captured() {
  std::lock_guard lock(state().mutex);
  return state().lines;
}

void Log::clearCaptured() {
  std::lock_guard lock(state().mutex);
  state().lines.clear();
}

bool Log::contains(std::string_view needle) { return count(needle) > 0; }

int Log::count(std::string_view needle) {
  std::lock_guard lock(state().mutex);
  int n = 0;
  for (auto& l : state().lines)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace hf
