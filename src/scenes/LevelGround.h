#pragma once
// The ground of a level: the heights that its terrain, its roads and everything standing on it agree
// on. Built from the level file's terrain shape (hills, slopes, roughness), then levelled under the
// road across its width and flat under the pads where the tractor must stand still (the load and its
// hitch zone, the parking bay), so that hitching and parking never fight a slope.
#include "scenes/LevelFile.h"

#include <memory>
#include <vector>

namespace scenes {

struct FlatPad {
  float x, z, heading, width, length;  // a zone, metres and degrees
};

class LevelGround {
 public:
  // `seed` varies the roughness from level to level.
  LevelGround(const levels::LevelLayout& layout, const std::vector<FlatPad>& pads, unsigned seed);

  int resolution() const { return res_; }
  float size() const { return size_; }
  float minHeight() const { return minH_; }
  float maxHeight() const { return maxH_; }
  // Metres; sample (i, j) lies at x = -size/2 + i * cell, z = -size/2 + j * cell.
  const std::vector<float>& heights() const { return heights_; }
  // Height of the ground at a world point (bilinear between samples, as the collider has it).
  float height(float x, float z) const;

 private:
  float shape(float x, float z) const;  // hills, slopes and roughness, before any levelling
  const levels::LevelLayout& layout_;
  unsigned seed_;
  int res_ = 2;
  float size_ = 400, cell_ = 1;
  float minH_ = 0, maxH_ = 0;
  std::vector<float> heights_;
};

// The ground a level is played on, the same for the scene and the level checker's map: the file's
// shape, flat under the load with its hitch zone and under the bay, its roughness seeded by the level.
std::unique_ptr<LevelGround> buildLevelGround(const levels::LevelLayout& layout, levels::Mode mode, int levelId);

}  // namespace scenes
