#pragma once
// One plain line per message, to stderr and the log file. Tests capture the lines.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace hf {

class Log {
 public:
  // Writes one line (a trailing newline is added; line breaks inside are written as \n and \r).
  static void line(std::string_view text);
  // Also append every line to this file (empty path: stop). Returns false when it cannot be opened.
  static bool setFile(const std::string& path);
  static void setStderr(bool on);
  // Capture keeps every line in memory until cleared; tests read it.
  static void setCapture(bool on);
  static std::vector<std::string> captured();
  static void clearCaptured();
  static bool contains(std::string_view needle);
  static int count(std::string_view needle);
};

template <class... Args>
void log(fmt::format_string<Args...> f, Args&&... args) {
  Log::line(fmt::format(f, std::forward<Args>(args)...));
}
inline void log(std::string_view text) { Log::line(text); }

}  // namespace hf
