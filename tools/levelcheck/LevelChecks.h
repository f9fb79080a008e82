#pragma once
// The level checker's rules: what makes a level file one that loads, can be finished, and leaves a
// careful player time to spare. Each problem names the field and what is wrong with it.
#include "scenes/LevelFile.h"

#include <optional>
#include <string>
#include <vector>

namespace scenes {
class LevelGround;
}

namespace levelcheck {

struct Problem {
  std::string field;  // "gates[1]", "route.tow", "parkingBay.width", ...
  std::string what;
};

// A careful player's time from the engine start (when the countdown starts) to the bay, seconds.
struct DriveEstimate {
  float approachMetres = 0, reverseMetres = 0, towMetres = 0;
  float seconds = 0;
  int countdown = 0;  // the level's countdown in the catalog, seconds
};

// The share of the countdown a careful drive may take at most: the rest is the player's margin.
inline constexpr float kMostOfCountdown = 0.75f;

DriveEstimate estimateDrive(const levels::LevelLayout& level, levels::Mode mode, int id);

// Every rule over a parsed level; empty when the level is sound. `ground`, when given, is the level's
// ground as the scene builds it (else the check builds it).
std::vector<Problem> checkLevel(const levels::LevelLayout& level, levels::Mode mode, int id,
                                const scenes::LevelGround* ground = nullptr);

// Reads and parses one file: its layout, or nothing and the one problem that keeps it from parsing.
std::optional<levels::LevelLayout> readLevelFile(const std::string& path, Problem* problem);

// Reads and checks one file; a file that does not parse gives its one schema problem. `level`, when
// given, receives the parsed layout (defaults when it did not parse); `parsed` tells which.
std::vector<Problem> checkFile(const std::string& path, levels::Mode mode, int id,
                               levels::LevelLayout* level = nullptr, bool* parsed = nullptr);

// The figures of a level that its mode's curve of difficulty follows.
struct LevelFigures {
  int reward = 0;
  float towMetres = 0;
  int gates = 0;
  int hazards = 0;  // hurdles, water, mud, bumps, traffic and a landslide
  float mass = 0;
  float zoneWidth = 0, bayWidth = 0;
  float share = 0;  // of the countdown a careful drive takes
  levels::LoadKind load = levels::LoadKind::Flatbed;
  levels::PointList tow;  // the tow route, whose shape no other level of the mode shares
};
LevelFigures figuresOf(const levels::LevelLayout& level, levels::Mode mode, int id);

// A mode's levels 1..15 in order grow harder: longer tows, more gates and hazards, heavier loads,
// tighter hitch zones and bays, less time to spare, better pay, and every load is towed somewhere;
// no two levels share the shape of their tow route. Fields are "curve.<figure>".
std::vector<Problem> checkCurve(const std::vector<LevelFigures>& mode);

// What the four modes pay (each the fifteen levels' figures in order; the modes in the order of
// levels::Mode) against the
// tractors' prices: most of one mode buys the second tractor, about two modes the third as well.
std::vector<Problem> checkRewards(const std::vector<std::vector<LevelFigures>>& modes);

}  // namespace levelcheck
