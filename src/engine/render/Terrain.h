#pragma once
// A heightfield landscape. Its data holds the heights and the texture layers; the look of a level
// swaps the layers' diffuse textures at run time. The terrain spans from its object's position
// to position + size (x, z), heights from 0 to size.y.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace hf {

struct TerrainLayer {
  TextureRef diffuseTexture;
  Vec2 tileSize{10, 10};  // metres covered by one repeat of the texture
};

class TerrainData {
 public:
  // `resolution` samples per side (at least 2); heights start flat at 0.
  explicit TerrainData(int resolution = 65, Vec3 size = Vec3(500, 50, 500));

  int resolution() const { return resolution_; }
  Vec3 size;  // metres
  // Up to four layers are blended by the weights below.
  std::vector<TerrainLayer> layers;
  // Counts changes of heights and weights (not of layer textures, which are read every frame).
  std::uint64_t revision = 0;

  // Normalised height 0..1 of a sample; (x, z) in 0..resolution-1.
  float height(int x, int z) const;
  void setHeight(int x, int z, float normalised);
  // Weight of layer 0..3 at a sample; weights are normalised when drawn.
  Vec4 weights(int x, int z) const;
  void setWeights(int x, int z, const Vec4& w);
  // Height in metres at a point in terrain space (metres from its corner), bilinear.
  float interpolatedHeight(float x, float z) const;
  // The triangles of the heightfield in terrain space (the weights travel separately).
  Mesh buildMesh() const;

 private:
  int resolution_;
  std::vector<float> heights_;
  std::vector<Vec4> weights_;
};

class Terrain : public Component {
 public:
  std::shared_ptr<TerrainData> terrainData;
  bool castShadows = false;

  // Height of the ground in world metres under a world point (the terrain is not rotated).
  float sampleHeight(const Vec3& worldPosition) const;
};

}  // namespace hf
