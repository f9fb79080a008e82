// levelcheck: checks level files and draws their maps.
//
//   levelcheck [--content-dir DIR] [--map OUTDIR] [--table]          every shipped level
//   levelcheck [--map OUTDIR] [--table] [--as MODE N] FILE...         the files named
//
// One line per problem, "FILE: FIELD: WHAT"; the shipped levels are also checked mode by mode (the
// curve of difficulty, "DIR/levels/MODE: curve.FIGURE: WHAT") and together (the rewards against the
// tractors' prices). The exit code is 1 when anything has a problem, 2 on a usage error.
#include "levelcheck/LevelChecks.h"
#include "levelcheck/LevelMap.h"
#include "scenes/LevelGround.h"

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
    std::optional<levelcheck::LevelFigures> figures;
  };
  std::vector<Outcome> outcomes(targets.size());
  auto examine = [&](std::size_t i) {
    const Target& t = targets[i];
    Outcome& o = outcomes[i];
    levelcheck::Problem unread;
    const auto read = levelcheck::readLevelFile(t.path, &unread);
    if (!read) {
      o.lines += fmt::format("{}: {}: {}\n", t.path, unread.field, unread.what);
      o.problems = 1;
      return;
    }
    const levels::LevelLayout& level = *read;
    // The ground as the scene builds it, once for the rules and the map.
    const auto ground = scenes::buildLevelGround(level, t.mode, t.id);
    const auto found = levelcheck::checkLevel(level, t.mode, t.id, ground.get());
    for (const auto& p : found) o.lines += fmt::format("{}: {}: {}\n", t.path, p.field, p.what);
    o.problems = static_cast<int>(found.size());
    o.figures = levelcheck::figuresOf(level, t.mode, t.id);
    if (table) {
      const auto e = levelcheck::estimateDrive(level, t.mode, t.id);
      const auto& f = *o.figures;
      o.lines += fmt::format("{:<8} {:>2} {:<8} {:>5.0f} {:>4.1f} {:>4.1f} {:>5} {:>7} {:>6} {:>5.0f}m {:>5.0f}m {:>7.0f}s "
                             "{:>8}s {:>5.0f}%\n",
                             levels::modeFolder(t.mode), t.id, levels::loadKindName(level.load.kind), f.mass,
                             f.zoneWidth, f.bayWidth, f.gates, f.hazards, level.reward,
                             e.approachMetres + e.reverseMetres + e.towMetres, e.towMetres, e.seconds, e.countdown,
                             100 * (1 - f.share));
    }
    if (!mapDir.empty()) {
      const std::string out = fmt::format("{}/{}-{:02}.png", mapDir, levels::modeFolder(t.mode), t.id);
      std::string error;
      if (!levelcheck::writeMap(level, t.mode, t.id, out, &error, ground.get())) {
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
  if (table)
    fmt::print("{:<8} {:>2} {:<8} {:>5} {:>4} {:>4} {:>5} {:>7} {:>6} {:>6} {:>6} {:>8} {:>9} {:>6}\n", "mode", "id", "load",
               "kg", "zone", "bay", "gates", "hazards", "reward", "route", "tow", "estimate", "countdown", "spare");
  for (const Outcome& o : outcomes) {
    fmt::print("{}", o.lines);
    problems += o.problems;
    bad += o.problems ? 1 : 0;
  }
  // The shipped set, mode by mode and as a whole (when every file of it parsed).
  if (files.empty()) {
    std::vector<std::vector<levelcheck::LevelFigures>> modes(4);
    for (std::size_t i = 0; i < targets.size(); ++i)
      if (outcomes[i].figures) modes[static_cast<std::size_t>(targets[i].mode)].push_back(*outcomes[i].figures);
    const bool whole = std::all_of(modes.begin(), modes.end(), [](const auto& m) { return m.size() == 15; });
    auto report = [&](const std::string& where, const std::vector<levelcheck::Problem>& found) {
      for (const auto& p : found) fmt::print("{}: {}: {}\n", where, p.field, p.what);
      problems += static_cast<int>(found.size());
    };
    if (whole) {
      for (std::size_t m = 0; m < modes.size(); ++m)
        report((fs::path(contentDir) / "levels" / levels::modeFolder(static_cast<levels::Mode>(m))).string(),
               levelcheck::checkCurve(modes[m]));
      report((fs::path(contentDir) / "levels").string(), levelcheck::checkRewards(modes));
    }
  }
  fmt::print("{} level files, {} with problems, {} problems\n", targets.size(), bad, problems);
  return problems == 0 ? 0 : 1;
}
