// The game in a window (needs a display: run it under xvfb-run): the time from spawning the process
// to its first frame shown (the boot screen, and the test track), and the peak memory of a few
// seconds on the test track beside that of a bare SDL2 + OpenGL window of the same size (gl_floor),
// which tells the game's own share from the graphics stack's.
//
//   xvfb-run -a -s '-screen 0 1280x720x24 -noreset' build/bench/game/bench_startup_window
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  pid_t pid = 0;
  int stderrFd = -1;
};

// Spawns the game (or another program) with its stderr on a pipe.
Run spawnGame(std::vector<std::string> args, const char* binary = HF_GAME_BINARY) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary));
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Run r;
  if (posix_spawn(&r.pid, binary, &actions, nullptr, argv.data(), environ) != 0) r.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  r.stderrFd = fds[0];
  return r;
}

// Reads the game's log until a line contains `mark`; false when the game ended first.
bool waitForLine(int fd, const std::string& mark) {
  std::string seen;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
    if (seen.find(mark) != std::string::npos) return true;
    if (seen.size() > 65536) seen.erase(0, seen.size() - 1024);
  }
}

// Drains the rest of the log and waits for the end; the peak resident memory in MB.
double finish(Run& r) {
  char buf[4096];
  while (read(r.stderrFd, buf, sizeof buf) > 0) {
  }
  close(r.stderrFd);
  int status = 0;
  rusage usage{};
  wait4(r.pid, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string dataDir() {
  return (std::filesystem::temp_directory_path() / ("hf-bench-window-" + std::to_string(getpid()))).string();
}

// Arg 0: the boot screen (a first run's consent panel); 1: the test track.
void BM_FirstFrameShown(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const std::string dir = dataDir();
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args{"--mute", "--data-dir", dir, "--frame-stats", "--seconds", "0.5"};
    if (state.range(0) == 1) args.insert(args.end(), {"--scene", "TestTrack"});
    Run r = spawnGame(args);
    if (!r.pid) {
      state.SkipWithError("cannot start the game");
      break;
    }
    const bool shown = waitForLine(r.stderrFd, "First frame shown");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    kill(r.pid, SIGTERM);
    finish(r);
    if (!shown) {
      state.SkipWithError("the game showed no frame");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
// The first runs also fill Mesa's shader cache; the figure is that of a player's usual start.
BENCHMARK(BM_FirstFrameShown)->ArgName("testtrack")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PeakMemoryOnTheTestTrack(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const std::string dir = dataDir();
  double peak = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    Run r = spawnGame({"--mute", "--data-dir", dir, "--scene", "TestTrack", "--seconds", "4"});
    if (!r.pid) {
      state.SkipWithError("cannot start the game");
      break;
    }
    peak = std::max(peak, finish(r));
  }
  state.counters["peak_MB"] = peak;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PeakMemoryOnTheTestTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeakMemoryOfABareGlWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    Run r = spawnGame({"1280x720", "4"}, HF_GL_FLOOR_BINARY);
    if (!r.pid) {
      state.SkipWithError("cannot start gl_floor");
      break;
    }
    peak = std::max(peak, finish(r));
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_PeakMemoryOfABareGlWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
