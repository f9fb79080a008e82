#pragma once
// The game as a child process for the windowed start-up benchmarks: spawned with its log on a pipe,
// the log read as it comes (the reader blocks, so it takes no CPU from the game while it waits), and
// the game's own start-up timeline (`--frame-stats` prints it after the first frame) put on the
// benchmark's clock, which is the same monotonic clock.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

class GameProcess {
 public:
  // Spawns `binary` with `args`, its stderr on a pipe and its stdout on /dev/null.
  GameProcess(const std::string& binary, std::vector<std::string> args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    started_ = Clock::now();
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    fd_ = fds[0];
  }
  ~GameProcess() { finish(); }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool running() const { return pid_ != 0; }
  Clock::time_point started() const { return started_; }

  // Reads the log until a whole line contains `mark`; that line, or empty when the game ended first.
  std::string waitForLine(const std::string& mark) {
    for (;;) {
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.find(mark) != std::string::npos) return line;
      }
      char buf[4096];
      const ssize_t n = fd_ >= 0 ? read(fd_, buf, sizeof buf) : -1;
      if (n <= 0) return {};
      pending_.append(buf, static_cast<std::size_t>(n));
    }
  }

  // Stops the game (SIGTERM, as a player's window manager would), drains its log and waits for it;
  // the peak resident memory in MB.
  double finish(bool stop = true) {
    if (!pid_) return 0;
    if (stop) kill(pid_, SIGTERM);
    char buf[4096];
    while (fd_ >= 0 && read(fd_, buf, sizeof buf) > 0) {
    }
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    pid_ = 0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
  }

 private:
  pid_t pid_ = 0;
  int fd_ = -1;
  Clock::time_point started_;
  std::string pending_;
};

// The stages of "Start-up: main at 812345.678 ms (monotonic clock); settings +0.4 ms, ..." as
// milliseconds after `spawned`, in the order given ("main" first: exec, loading and linking).
inline std::vector<std::pair<std::string, double>> startupStages(const std::string& line, Clock::time_point spawned) {
  std::vector<std::pair<std::string, double>> stages;
  const std::string head = "Start-up: ";
  const auto at = line.find(" at ");
  const auto semi = line.find("; ");
  if (line.rfind(head, 0) != 0 || at == std::string::npos) return stages;
  const double mainAt = std::atof(line.c_str() + at + 4);
  const double spawnedAt = std::chrono::duration<double, std::milli>(spawned.time_since_epoch()).count();
  stages.emplace_back(line.substr(head.size(), at - head.size()), mainAt - spawnedAt);
  for (std::size_t pos = semi == std::string::npos ? line.size() : semi + 2; pos < line.size();) {
    const auto comma = std::min(line.find(", ", pos), line.size());
    const std::string part = line.substr(pos, comma - pos);
    const auto plus = part.rfind(" +");
    if (plus != std::string::npos)
      stages.emplace_back(part.substr(0, plus), mainAt - spawnedAt + std::atof(part.c_str() + plus + 2));
    pos = comma + 2;
  }
  return stages;
}

// Medians of each stage over the runs, as benchmark counters named after the stages.
class StageMedians {
 public:
  void add(const std::vector<std::pair<std::string, double>>& stages) {
    for (const auto& [name, ms] : stages) {
      if (!values_.count(name)) order_.push_back(name);
      values_[name].push_back(ms);
    }
  }
  template <class Counters>
  void report(Counters& counters) const {
    for (std::size_t i = 0; i < order_.size(); ++i) {
      std::vector<double> v = values_.at(order_[i]);
      std::sort(v.begin(), v.end());
      std::string key;
      for (char c : order_[i]) key += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
      // Numbered, so that the console lists the stages in the order they end.
      counters[(i < 10 ? "t0" : "t") + std::to_string(i) + "_" + key] = v[v.size() / 2];
    }
  }

 private:
  std::vector<std::string> order_;
  std::map<std::string, std::vector<double>> values_;
};

}  // namespace bench
