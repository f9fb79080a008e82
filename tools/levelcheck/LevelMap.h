#pragma once
// A level's top-down map as a PNG, for designers: the ground shaded by height, the road, the three
// parts of the route, the markers, the load and its hitch zone, gates, the bay, hazards, buildings and
// traffic, with a legend and the drive estimate beside it.
#include "levelcheck/LevelChecks.h"
#include "scenes/LevelFile.h"

#include <string>

namespace levelcheck {

// Writes the map to `path`; false with the reason in `error` when it cannot be written. `ground`, when
// given, is the level's ground as the scene builds it (else the map builds it).
bool writeMap(const levels::LevelLayout& level, levels::Mode mode, int id, const std::string& path,
              std::string* error = nullptr, const scenes::LevelGround* ground = nullptr);

}  // namespace levelcheck
