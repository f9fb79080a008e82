#pragma once
// Triangle meshes generated in code. Every model of the game is composed of these shapes.
// Winding: seen from outside, a triangle's (b - a) x (c - a) points along its outward normal.
#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hf {

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
};

class Mesh;
using MeshRef = std::shared_ptr<Mesh>;

class Mesh {
 public:
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  // Bumped by whoever edits the vertices after the mesh was first drawn.
  std::uint64_t revision = 0;

  std::size_t triangleCount() const { return indices.size() / 3; }
  Bounds bounds() const;
  // Adds a triangle of existing vertices.
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // Adds another mesh moved by `m` (normals turned with it).
  void append(const Mesh& other, const Mat4& m);

  // Shapes centred on the origin unless said otherwise; sizes in metres, +Y up.
  static MeshRef box(const Vec3& size = Vec3(1));
  // Axis along Y, from -height/2 to +height/2.
  static MeshRef cylinder(float radius = 0.5f, float height = 1, int segments = 16);
  static MeshRef sphere(float radius = 0.5f, int segments = 16, int rings = 12);
  // Base at -height/2, tip at +height/2.
  static MeshRef cone(float radius = 0.5f, float height = 1, int segments = 16);
  // Flat in XZ facing +Y, `divisions` squares per side.
  static MeshRef plane(float width = 10, float depth = 10, int divisions = 1);
  // Axis along Y; the total height includes the two half spheres.
  static MeshRef capsule(float radius = 0.5f, float height = 2, int segments = 16);
  // A ramp: full height at -Z, sloping down to nothing at +Z; base on y = -size.y/2.
  static MeshRef wedge(const Vec3& size = Vec3(1));
  // A camera-facing square of side 1 in XY, facing -Z (the quad of billboards and interface images).
  static MeshRef quad();
};

}  // namespace hf
