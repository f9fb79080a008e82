// levelcheck: checks level files and draws their maps.
//
//   levelcheck [--content-dir DIR] [--map OUTDIR] [--table]          every shipped level
//   levelcheck [--map OUTDIR] [--as MODE N] FILE...                   the files named
//
// One line per problem, "FILE: FIELD: WHAT"; the exit code is 1 when any file has a problem, 2 on a
// usage error.
#include "levelcheck/LevelChecks.h"
#include "levelcheck/LevelMap.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Target {
  std::string path;
  levels::Mode mode;
  int id;
};

// A shipped file's mode and Id from its place: .../<mode>/NN.json.
std::optional<Target> targetOf(const fs::path& path) {
  const auto mode = levels::modeFromName(path.parent_path().filename().string());
  const std::string stem = path.stem().string();
  if (!mode || stem.size() != 2 || !std::isdigit(static_cast<unsigned char>(stem[0])) ||
      !std::isdigit(static_cast<unsigned char>(stem[1])))
    return std::nullopt;
  const int id = std::stoi(stem);
  if (id < 1 || id > 15) return std::nullopt;
  return Target{path.string(), *mode, id};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Checks Haulfield level files and draws their maps"};
  std::string contentDir = HF_CONTENT_DIR_DEFAULT, mapDir;
  std::vector<std::string> files, as;
  bool table = false;
  app.add_option("--content-dir", contentDir, "the content folder whose levels/ are checked when no file is named");
  app.add_option("--map", mapDir, "write a top-down PNG map of each level into this folder");
  app.add_option("--as", as, "check the named files as level N of MODE (hill, offroad, city, bumpy)")->expected(2);
  app.add_flag("--table", table, "print each level's reward, route length and drive estimate");
  app.add_option("files", files, "level files (default: every shipped level)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  std::vector<Target> targets;
  if (!as.empty()) {
    const auto mode = levels::modeFromName(as[0]);
    int id = 0;
    try {
      id = std::stoi(as[1]);
    } catch (...) {
    }
    if (!mode || id < 1 || id > 15) {
      fmt::print(stderr, "levelcheck: --as takes a mode (hill, offroad, city, bumpy) and a level 1..15\n");
      return 2;
    }
    for (const auto& f : files) targets.push_back({f, *mode, id});
  } else if (!files.empty()) {
    for (const auto& f : files) {
      auto t = targetOf(f);
      if (!t) {
        fmt::print(stderr, "levelcheck: {}: not a level file's place (<mode>/NN.json); name it with --as MODE N\n", f);
        return 2;
      }
      targets.push_back(*t);
    }
  } else {
    for (levels::Mode mode : {levels::Mode::Hill, levels::Mode::Offroad, levels::Mode::City, levels::Mode::Bumpy})
      for (int id = 1; id <= 15; ++id) targets.push_back({levels::levelFilePath(contentDir, mode, id), mode, id});
  }
  if (!mapDir.empty()) {
    std::error_code ec;
    fs::create_directories(mapDir, ec);
  }

  // Each file is checked (and drawn) on its own, spread over the machine's cores; the lines come out
  // in the files' order.
  struct Outcome {
    std::string lines;
    int problems = 0;
  };
  std::vector<Outcome> outcomes(targets.size());
  auto examine = [&](std::size_t i) {
    const Target& t = targets[i];
    Outcome& o = outcomes[i];
    levels::LevelLayout level;
    bool parsed = false;
    const auto found = levelcheck::checkFile(t.path, t.mode, t.id, &level, &parsed);
    for (const auto& p : found) o.lines += fmt::format("{}: {}: {}\n", t.path, p.field, p.what);
    o.problems = static_cast<int>(found.size());
    if (!parsed) return;
    if (table) {
      const auto e = levelcheck::estimateDrive(level, t.mode, t.id);
      o.lines += fmt::format("{:<8} {:>2} {:>6} {:>5.0f}m {:>5.0f}m {:>8.0f}s {:>8}s {:>6.0f}%\n", levels::modeFolder(t.mode),
                             t.id, level.reward, e.approachMetres + e.reverseMetres + e.towMetres, e.towMetres, e.seconds,
                             e.countdown, e.countdown ? 100 * e.seconds / e.countdown : 0);
    }
    if (!mapDir.empty()) {
      const std::string out = fmt::format("{}/{}-{:02}.png", mapDir, levels::modeFolder(t.mode), t.id);
      std::string error;
      if (!levelcheck::writeMap(level, t.mode, t.id, out, &error)) {
        o.lines += fmt::format("{}: map: {}\n", t.path, error);
        ++o.problems;
      }
    }
  };
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next++) < targets.size();) examine(i);
  };
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> pool;
  for (std::size_t k = 1; k < std::min(workers, targets.size()); ++k) pool.emplace_back(worker);
  worker();
  for (auto& th : pool) th.join();

  int problems = 0, bad = 0;
  if (table) fmt::print("{:<8} {:>2} {:>6} {:>6} {:>6} {:>9} {:>9} {:>7}\n", "mode", "id", "reward", "route", "tow",
                        "estimate", "countdown", "share");
  for (const Outcome& o : outcomes) {
    fmt::print("{}", o.lines);
    problems += o.problems;
    bad += o.problems ? 1 : 0;
  }
  fmt::print("{} level files, {} with problems, {} problems\n", targets.size(), bad, problems);
  return problems == 0 ? 0 : 1;
}
