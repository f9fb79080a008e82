// Whole-process cost of `haulfield --headless --seconds 10`: wall time from spawn to exit and the
// peak resident memory of the game process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

// Each iteration runs the game once as a child process on an emptied data directory, times it by
// hand from spawn to exit, and keeps the highest memory peak of the runs.
extern char** environ;

namespace {

void BM_HeadlessTenSeconds(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("hf-bench-start-" + std::to_string(getpid()));
  const std::string dataDir = dir.string();
  double peakKb = 0;
  for (auto _ : state) {
    // Every run starts without the files of the one before, and the removal falls outside the
    // timed span.
    std::filesystem::remove_all(dir);
    const char* argv[] = {HF_GAME_BINARY, "--headless", "--seconds", "10", "--data-dir", dataDir.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, HF_GAME_BINARY, &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start the game");
      break;
    }
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and fills in the usage of that one process, so the peak excludes
    // the benchmark itself.
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the game did not exit cleanly");
    peakKb = std::max(peakKb, static_cast<double>(usage.ru_maxrss));
  }
  // Linux gives ru_maxrss in kilobytes, so 204800 is reported as 200.
  state.counters["peak_MB"] = peakKb / 1024.0;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessTenSeconds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
