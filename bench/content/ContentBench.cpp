// The level checker over the sixty shipped levels: the program as a designer or CI runs it, maps
// included (the target: under 2 s), and in-process on one core, checking alone and with the maps.
//   bench_content [--content-dir DIR]   (before Google Benchmark's own flags)
#include "levelcheck/LevelChecks.h"
#include "levelcheck/LevelMap.h"
#include "scenes/LevelGround.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string g_contentDir = HF_CONTENT_DIR_DEFAULT;

struct Shipped {
  std::string path;
  levels::Mode mode;
  int id;
};

std::vector<Shipped> shipped() {
  std::vector<Shipped> out;
  for (levels::Mode mode : {levels::Mode::Hill, levels::Mode::Offroad, levels::Mode::City, levels::Mode::Bumpy})
    for (int id = 1; id <= 15; ++id) out.push_back({levels::levelFilePath(g_contentDir, mode, id), mode, id});
  return out;
}

fs::path scratch(const char* what) {
  const fs::path dir = fs::temp_directory_path() / (std::string("hf-bench-") + what + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// `levelcheck --table --map DIR` over every shipped level, as a process: the designer's figure.
void BM_LevelcheckWithMaps(benchmark::State& state) {
  const fs::path maps = scratch("maps");
  const std::string command = std::string(HF_LEVELCHECK_BINARY) + " --table --content-dir '" + g_contentDir +
                              "' --map '" + maps.string() + "' > /dev/null";
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    if (rc != 0) {
      state.SkipWithError("levelcheck found problems or failed");
      break;
    }
  }
  fs::remove_all(maps);
}

// The rules alone over the sixty files, one after another.
void BM_CheckSixtyOnOneCore(benchmark::State& state) {
  const auto files = shipped();
  for (auto _ : state) {
    std::size_t problems = 0;
    for (const auto& f : files) problems += levelcheck::checkFile(f.path, f.mode, f.id).size();
    benchmark::DoNotOptimize(problems);
  }
}

// The rules and the maps over the sixty files, one after another, each level's ground built once
// for both as the program does.
void BM_CheckAndMapSixtyOnOneCore(benchmark::State& state) {
  const auto files = shipped();
  const fs::path maps = scratch("maps1");
  for (auto _ : state) {
    for (const auto& f : files) {
      const auto level = levelcheck::readLevelFile(f.path, nullptr);
      if (!level) continue;
      const auto ground = scenes::buildLevelGround(*level, f.mode, f.id);
      benchmark::DoNotOptimize(levelcheck::checkLevel(*level, f.mode, f.id, ground.get()).size());
      levelcheck::writeMap(*level, f.mode, f.id, (maps / (std::to_string(f.id) + ".png")).string(), nullptr, ground.get());
    }
  }
  fs::remove_all(maps);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--content-dir") == 0 && i + 1 < argc)
      g_contentDir = argv[++i];
    else
      rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::RegisterBenchmark("LevelcheckWithMaps", BM_LevelcheckWithMaps)
      ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CheckSixtyOnOneCore", BM_CheckSixtyOnOneCore)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CheckAndMapSixtyOnOneCore", BM_CheckAndMapSixtyOnOneCore)
      ->Iterations(2)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
