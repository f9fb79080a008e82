/*
 * Writes each message as one line to stderr, to an optional file and to an optional list in memory
 * that can be searched. The three share one state behind one mutex, so lines from several threads
 * do not mix and settings can change while others log. Stderr is on from the start; the file and
 * the list have to be switched on.
 */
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
// Built on first use, so it is ready even for a message logged while other static objects are
// being constructed.
LogState& state() {
  static LogState s;
  return s;
}

// Line breaks inside a message are written as \n and \r, so a message stays one line whatever
// text it carries (a server's error, a name from a hand-edited file).
std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}
}  // namespace

void Log::line(std::string_view message) {
  std::string flat;
  if (message.find_first_of("\r\n") != std::string_view::npos) flat = oneLine(message);
  // flat is empty only when the message had no line break, since each break adds two characters;
  // the message is then used without a copy.
  const std::string_view text = flat.empty() ? message : std::string_view(flat);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.toStderr) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(text.data(), 1, text.size(), s.file);
    std::fputc('\n', s.file);
    // Flushed after each line, so the file already holds it if the process dies soon after.
    std::fflush(s.file);
  }
  if (s.capture) s.lines.emplace_back(text);
}

bool Log::setFile(const std::string& path) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The old file is closed first, so a failed open leaves no log file in use.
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
  // Turning capture off keeps the lines gathered so far.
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

// Takes no lock here: count locks the mutex, which one thread must not lock twice.
bool Log::contains(std::string_view needle) { return count(needle) > 0; }

int Log::count(std::string_view needle) {
  std::lock_guard lock(state().mutex);
  // Counts lines, not occurrences: a line holding the text twice adds one.
  int n = 0;
  for (auto& l : state().lines)
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace hf
