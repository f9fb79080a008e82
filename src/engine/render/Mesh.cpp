/*
 * Builds triangle meshes from formulas (boxes, round bodies, ramps, grids, flat squares) and
 * merges one mesh into another under a matrix. Each shape maker fills a fresh shared Mesh: flat
 * faces go through addQuad, round ones hand a profile of rings to revolve, and disc closes open
 * ends. These helpers append vertices first and then index them, so they can follow one another on
 * the same mesh. The winding of the shapes' triangles is settled by orientedTriangle from an
 * outward direction.
 */
#include "engine/render/Mesh.h"

#include <cmath>

namespace hf {
namespace {

constexpr float kPi = 3.14159265358979f;

std::uint32_t addVertex(Mesh& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

void orientedTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward);

// A flat quad with corners a-b-c-d around its edge; its faces are turned to point along n.
void addQuad(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n,
             const Vec2& uvScale = Vec2(1)) {
  // Four new vertices per quad, not shared with a neighbouring face, so that each face keeps its
  // own flat normal and its edges stay sharp.
  auto i = addVertex(m, a, n, Vec2(0, 0) * uvScale);
  addVertex(m, b, n, Vec2(1, 0) * uvScale);
  addVertex(m, c, n, Vec2(1, 1) * uvScale);
  addVertex(m, d, n, Vec2(0, 1) * uvScale);
  orientedTriangle(m, i, i + 1, i + 2, n);
  orientedTriangle(m, i, i + 2, i + 3, n);
}

// Orders a triangle so that its face normal points along `outward`.
void orientedTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
  const Vec3 n = glm::cross(m.vertices[b].position - m.vertices[a].position,
                            m.vertices[c].position - m.vertices[a].position);
  // The cross product's direction depends on the order of the corners; when it points against
  // `outward`, swapping the last two reverses it. A triangle without area gives 0 and keeps its
  // order.
  if (glm::dot(n, outward) >= 0) m.triangle(a, b, c);
  else m.triangle(a, c, b);
}

// A surface of revolution about Y from a profile of (radius, y, normal) rings.
struct Ring {
  float radius;
  float y;
  Vec2 normal;  // (radial, y)
  float v;
};
void revolve(Mesh& m, const std::vector<Ring>& rings, int segments) {
  // Taken before anything is added, so the indices below hold even when the mesh already has
  // vertices.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Ring& r : rings) {
    // One vertex more than there are segments: the last lies where the first does but has u = 1
    // instead of 0, so the texture doesn't run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / segments;
      const float ca = std::cos(a), sa = std::sin(a);
      addVertex(m, Vec3(r.radius * ca, r.y, r.radius * sa), glm::normalize(Vec3(r.normal.x * ca, r.normal.y, r.normal.x * sa)),
                Vec2(static_cast<float>(s) / segments, r.v));
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
    for (int s = 0; s < segments; ++s) {
      // With 16 segments the stride is 17, so k = 1, s = 3 and base 0 give i0 = 20, i1 = 21, i2 =
      // 37 and i3 = 38.
      const std::uint32_t i0 = base + static_cast<std::uint32_t>(k) * stride + s;
      const std::uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      // The normals of two opposite corners added together point out of the middle of the patch,
      // whichever way the profile runs.
      const Vec3 out = m.vertices[i0].normal + m.vertices[i3].normal;
      // A ring of radius 0 is a single point, so the triangle with an edge on it would have no
      // area and is left out; a cone's side keeps one triangle per segment.
      if (rings[k].radius > 0 || rings[k + 1].radius > 0) {
        if (rings[k].radius > 0) orientedTriangle(m, i0, i1, i3, out);
        if (rings[k + 1].radius > 0) orientedTriangle(m, i0, i3, i2, out);
      }
    }
  }
}

// A flat disc at height y facing `up` (+1 or -1).
void disc(Mesh& m, float radius, float y, float up, int segments) {
  const Vec3 n(0, up, 0);
  const auto c = addVertex(m, Vec3(0, y, 0), n, Vec2(0.5f));
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / segments;
    addVertex(m, Vec3(radius * std::cos(a), y, radius * std::sin(a)), n,
              Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
  }
  for (int s = 0; s < segments; ++s) orientedTriangle(m, c, c + 1 + s, c + 2 + s, n);
}

}  // namespace

// Leaves `revision` alone, so a caller that adds to a mesh already drawn must raise it itself.
void Mesh::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

Bounds Mesh::bounds() const {
  if (vertices.empty()) return {};
  Bounds b{vertices[0].position, vertices[0].position};
  for (const auto& v : vertices) b.include(v.position);
  return b;
}

void Mesh::append(const Mesh& other, const Mat4& m) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  // The inverse transpose keeps normals at right angles to their surface under uneven scale: with
  // a stretch of 2 along x, a normal (1, 1, 0) becomes (0.5, 1, 0) before it is brought back to
  // length 1.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (const auto& v : other.vertices) {
    Vec3 n = nm * v.normal;
    const float len = glm::length(n);
    vertices.push_back({Vec3(m * Vec4(v.position, 1)), len > 0 ? n / len : v.normal, v.uv});
  }
  // A mirroring matrix flips the winding; keep faces outward.
  const bool flip = glm::determinant(glm::mat3(m)) < 0;
  for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    if (flip) triangle(base + other.indices[i], base + other.indices[i + 2], base + other.indices[i + 1]);
    else triangle(base + other.indices[i], base + other.indices[i + 1], base + other.indices[i + 2]);
  }
}

MeshRef Mesh::box(const Vec3& size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  const Vec3 h = size * 0.5f;
  // Each face: corners in the order that makes the face normal point outward.
  addQuad(*m, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {0, 0, 1});      // +Z
  addQuad(*m, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, {0, 0, -1});  // -Z
  addQuad(*m, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, {1, 0, 0});      // +X
  addQuad(*m, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {-1, 0, 0});  // -X
  addQuad(*m, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {0, 1, 0});      // +Y
  addQuad(*m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {0, -1, 0});  // -Y
  return m;
}

MeshRef Mesh::cylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  revolve(*m, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
  disc(*m, radius, h, 1, segments);
  disc(*m, radius, -h, -1, segments);
  return m;
}

MeshRef Mesh::sphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<Ring> profile;
  for (int r = 0; r <= rings; ++r) {
    const float t = kPi * static_cast<float>(r) / rings - kPi / 2;  // -90° .. 90°
    profile.push_back({radius * std::cos(t), radius * std::sin(t), {std::cos(t), std::sin(t)},
                       static_cast<float>(r) / rings});
  }
  revolve(*m, profile, segments);
  return m;
}

MeshRef Mesh::cone(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cone";
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  // At right angles to the slanted side, which runs by (-radius, height) from base to tip; radius
  // 0.5 and height 1 give about (0.89, 0.45).
  const Vec2 n = glm::normalize(Vec2(height, radius));
  revolve(*m, {{radius, -h, n, 0}, {0, h, n, 1}}, segments);
  disc(*m, radius, -h, -1, segments);
  return m;
}

MeshRef Mesh::plane(float width, float depth, int divisions) {
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  divisions = std::max(divisions, 1);
  const auto row = static_cast<std::uint32_t>(divisions + 1);
  for (int z = 0; z <= divisions; ++z)
    for (int x = 0; x <= divisions; ++x) {
      const float u = static_cast<float>(x) / divisions, v = static_cast<float>(z) / divisions;
      addVertex(*m, Vec3((u - 0.5f) * width, 0, (v - 0.5f) * depth), kUp, Vec2(u, v));
    }
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(divisions); ++z)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(divisions); ++x) {
      const std::uint32_t i = z * row + x;
      orientedTriangle(*m, i, i + row, i + row + 1, kUp);
      orientedTriangle(*m, i, i + row + 1, i + 1, kUp);
    }
  return m;
}

MeshRef Mesh::capsule(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "Capsule";
  segments = std::max(segments, 3);
  // Half the straight part between the caps: radius 0.5 and height 2 give 0.5. A height below two
  // radii gives 0, and the shape is then a sphere taller than asked.
  const float half = std::max(height * 0.5f - radius, 0.0f);
  const int caps = std::max(segments / 4, 2);
  std::vector<Ring> profile;
  for (int r = 0; r <= caps; ++r) {
    const float t = (kPi / 2) * static_cast<float>(r) / caps - kPi / 2;
    profile.push_back({radius * std::cos(t), -half + radius * std::sin(t), {std::cos(t), std::sin(t)}, 0});
  }
  // Starts with a full-width ring again, as the lower cap ended with one; the band between the two
  // is the straight wall.
  for (int r = 0; r <= caps; ++r) {
    const float t = (kPi / 2) * static_cast<float>(r) / caps;
    profile.push_back({radius * std::cos(t), half + radius * std::sin(t), {std::cos(t), std::sin(t)}, 1});
  }
  // Replaces the provisional v with one that rises evenly with height; at the default size, y =
  // 0.5 gives (0.5 + 1) / 2 = 0.75.
  for (auto& p : profile) p.v = (p.y + half + radius) / (2 * (half + radius));
  revolve(*m, profile, segments);
  return m;
}

MeshRef Mesh::wedge(const Vec3& size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Wedge";
  const Vec3 h = size * 0.5f;
  const Vec3 a{-h.x, -h.y, -h.z}, b{h.x, -h.y, -h.z}, c{h.x, h.y, -h.z}, d{-h.x, h.y, -h.z};
  const Vec3 e{-h.x, -h.y, h.z}, f{h.x, -h.y, h.z};
  // At right angles to the ramp, which falls by size.y while it runs size.z: the dot product with
  // (0, -size.y, size.z) is 0.
  const Vec3 slope = glm::normalize(Vec3(0, size.z, size.y));
  addQuad(*m, b, c, d, a, {0, 0, -1});           // back, full height
  addQuad(*m, d, c, f, e, slope);                // sloping top
  addQuad(*m, a, e, f, b, {0, -1, 0});           // base
  // The two triangular sides.
  auto side = [&](const Vec3& p, const Vec3& q, const Vec3& r, const Vec3& n) {
    auto i = addVertex(*m, p, n, {0, 0});
    addVertex(*m, q, n, {1, 0});
    addVertex(*m, r, n, {0, 1});
    orientedTriangle(*m, i, i + 1, i + 2, n);
  };
  side(b, f, c, {1, 0, 0});
  side(a, e, d, {-1, 0, 0});
  return m;
}

MeshRef Mesh::quad() {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  addQuad(*m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
  // uv: v grows upwards in the quad, as in textures read bottom up.
  m->vertices[0].uv = {0, 0};
  // addQuad laid u along the first edge, but here that edge runs up the left side, so this corner
  // and the last one trade their values.
  m->vertices[1].uv = {0, 1};
  m->vertices[2].uv = {1, 1};
  m->vertices[3].uv = {1, 0};
  return m;
}

}  // namespace hf
