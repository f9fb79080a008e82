#include <epoxy/gl.h>

#include "engine/backend/GlRenderer.h"

#include "engine/backend/GlShaders.h"
#include "engine/backend/PicturesAhead.h"
#include "engine/backend/RasterThreads.h"
#include "engine/backend/UiPainter.h"
#include "engine/backend/Window.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/StartupTimeline.h"
#include "engine/render/Billboards.h"
#include "engine/render/Camera.h"
#include "engine/render/DynamicResolution.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"
#include "engine/ui/Image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hf {
namespace {

// Static geometry is merged per material within squares of this side, metres, so that culling
// still drops the parts out of view. Shadow casters use smaller squares: the shadow map covers only
// the ground near the camera, and vertices outside it would be processed for nothing.
constexpr float kBatchCell = 40;
constexpr float kShadowCell = 32;
// Moving meshes this small (vertices) are moved on the CPU each frame and drawn together per material.
constexpr std::size_t kDynamicBatchVertices = 1024;
// Terrain chunks, grid squares per side.
constexpr int kTerrainChunk = 16;
constexpr int kMaxPointLights = 8;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_INT;
  std::uint64_t revision = 0;
  std::weak_ptr<Mesh> source;
  bool used = false;
};

struct GpuTexture {
  GLuint id = 0;
  std::uint64_t revision = 0;
  std::weak_ptr<const Picture> source;
  bool used = false;
};

struct GpuTerrain {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_INT;
  // Squares of the heightfield drawn on their own, so that those out of view cost nothing.
  struct Chunk {
    GLsizei first = 0, count = 0;              // indices
    GLsizei coarseFirst = 0, coarseCount = 0;  // every other grid line: a quarter of the triangles
    Bounds bounds;                             // terrain space, metres
  };
  std::vector<Chunk> chunks;
  std::uint64_t revision = ~0ull;
  std::weak_ptr<TerrainData> source;
  bool used = false;
};

struct StaticBatch {
  MaterialRef material;  // none for shadow casters
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLuint cbo = 0;        // per-vertex colours of plain materials merged into one draw
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_INT;
  Bounds bounds;
  // Bytes the buffers hold, so that a draw refilled every frame reuses its storage.
  GLsizeiptr vboBytes = 0, iboBytes = 0, cboBytes = 0;
};

// Four shares of 0..1 in a byte each (a quarter of four floats, here and in the GPU's copy): baked
// material colours, terrain layer weights.
using Rgba8 = std::array<std::uint8_t, 4>;
Rgba8 packColour(const Vec4& c) {
  Rgba8 out{};
  for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
  return out;
}

// Geometry merged for one draw, in world space; with `colours` when plain-coloured materials share it.
struct Merge {
  Mesh mesh;
  std::vector<Rgba8> colours;
  void add(const Mesh& m, const Mat4& to, const Vec4* colour) {
    mesh.append(m, to);
    if (colour) colours.resize(mesh.vertices.size(), packColour(*colour));
  }
  // Adds the triangles of `world` (a mesh already moved into place) that start at the indices `firsts`.
  void addTriangles(const Mesh& world, const std::vector<std::uint32_t>& firsts, const Vec4* colour) {
    std::unordered_map<std::uint32_t, std::uint32_t> at;
    for (const std::uint32_t t : firsts) {
      std::uint32_t corner[3];
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t src = world.indices[t + k];
        const auto [it, fresh] = at.try_emplace(src, static_cast<std::uint32_t>(mesh.vertices.size()));
        if (fresh) mesh.vertices.push_back(world.vertices[src]);
        corner[k] = it->second;
      }
      mesh.triangle(corner[0], corner[1], corner[2]);
    }
    if (colour) colours.resize(mesh.vertices.size(), packColour(*colour));
  }
  // Empties it but keeps the memory, for the merges made anew every frame.
  void clear() {
    mesh.vertices.clear();
    mesh.indices.clear();
    colours.clear();
  }
};

// A material that only brings its colour (lit, opaque, no texture, no glow, each channel within
// 0..1 as a byte holds it) can be baked into vertices.
bool plainColour(const Material& m) {
  const TextureRef t = m.mainTexture();
  return m.shader == ShaderKind::Lit && (!t || !t->picture || t->picture->empty()) && m.emission == Vec3(0) &&
         m.color.a >= 0.999f && glm::all(glm::lessThanEqual(m.color, Vec4(1))) &&
         glm::all(glm::greaterThanEqual(m.color, Vec4(0)));
}

struct StaticKey {
  const MeshRenderer* renderer;
  const Mesh* mesh;
  std::uint64_t revision;
  const Material* material;
  std::uint64_t materialRevision;  // baked colours follow the material,
  Vec4 colour;                     // also when its colour field is written directly
  bool operator==(const StaticKey&) const = default;
};

struct Frustum {
  std::array<Vec4, 6> planes;
  explicit Frustum(const Mat4& m) {
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  }
  bool sees(const Bounds& b) const {
    for (const Vec4& p : planes) {
      const Vec3 n(p);
      const Vec3 far(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
      if (glm::dot(n, far) + p.w < 0) return false;
    }
    return true;
  }
};

struct SceneUniforms {
  GLint model, normalMatrix, viewProj, lightViewProj, nearLightViewProj, nearScale, color, emission, texScale, mainTex, layers[4], layerTile, layerCount, shadowMap,
      textured, shadowStrength, shadowTexel, sunDir, sunColor, ambient, cameraPos, fogColor, fogRange,
      pointPos, pointColor, pointDir, layerMean;
  void locate(GLuint p) {
    auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
    model = u("uModel");
    normalMatrix = u("uNormalMatrix");
    viewProj = u("uViewProj");
    lightViewProj = u("uLightViewProj");
    nearLightViewProj = u("uNearLightViewProj");
    nearScale = u("uNearScale");
    color = u("uColor");
    emission = u("uEmission");
    texScale = u("uTexScale");
    mainTex = u("uMainTex");
    layers[0] = u("uLayer0");
    layers[1] = u("uLayer1");
    layers[2] = u("uLayer2");
    layers[3] = u("uLayer3");
    layerTile = u("uLayerTile");
    layerMean = u("uLayerMean");
    layerCount = u("uLayerCount");
    shadowMap = u("uShadowMap");
    textured = u("uTextured");
    shadowStrength = u("uShadowStrength");
    shadowTexel = u("uShadowTexel");
    sunDir = u("uSunDir");
    sunColor = u("uSunColor");
    ambient = u("uAmbient");
    cameraPos = u("uCameraPos");
    fogColor = u("uFogColor");
    fogRange = u("uFogRange");
    pointPos = u("uPointPos");
    pointColor = u("uPointColor");
    pointDir = u("uPointDir");
  }
};

struct Program {
  GLuint id = 0;
  SceneUniforms u{};
  void setModel(const Mat4& m) const {
    glUniformMatrix4fv(u.model, 1, GL_FALSE, &m[0][0]);
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, &n[0][0]);
  }
};

// Texture units of the scene programs.
enum Unit : GLint { kUnitMain = 0, kUnitShadow = 1, kUnitLayer0 = 2 };

float distanceSquaredToBox(const Vec3& p, const Bounds& b) {
  const Vec3 d = glm::max(glm::max(b.min - p, p - b.max), Vec3(0));
  return glm::dot(d, d);
}

// Opaque draws go near to far, so that the depth test spares the shading of hidden pixels. A draw is
// placed by its nearest point plus half its size: the ground and other wide surfaces, which the
// camera is always near but which lie behind what stands on them, go after the things in front.
float drawOrder(const Vec3& eye, const Bounds& b) {
  return std::sqrt(distanceSquaredToBox(eye, b)) + 0.5f * glm::length(b.max - b.min);
}

float luma(const Vec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// One layout for every scene vertex buffer: position, normal, uv (and terrain weights in a second buffer).
void setupVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // Meshes without weights read layer 0 only; draws without baked colours read white.
  glVertexAttrib4f(3, 1, 0, 0, 0);
  glVertexAttrib4f(4, 1, 1, 1, 1);
}

// Indices as the GPU keeps them: two bytes each when the vertices they number are at most 65536
// (half the memory, here and in the driver's copy), else four.
struct IndexData {
  std::vector<std::uint16_t> shorts;
  const void* data = nullptr;
  GLsizeiptr bytes = 0;
  GLenum type = GL_UNSIGNED_INT;
  IndexData(const std::vector<std::uint32_t>& idx, std::size_t vertices) {
    if (vertices <= 65536) {
      shorts.assign(idx.begin(), idx.end());
      data = shorts.data();
      bytes = static_cast<GLsizeiptr>(shorts.size() * sizeof(std::uint16_t));
      type = GL_UNSIGNED_SHORT;
    } else {
      data = idx.data();
      bytes = static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t));
    }
  }
};

GLsizeiptr indexBytes(GLenum type) { return type == GL_UNSIGNED_SHORT ? 2 : 4; }

// Uploads a mesh's geometry; returns the type its indices are drawn with.
GLenum uploadGeometry(GLuint& vao, GLuint& vbo, GLuint& ibo, const std::vector<Vertex>& v,
                      const std::vector<std::uint32_t>& idx) {
  if (!vao) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
  }
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  const IndexData indices(idx, v.size());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.bytes, indices.data, GL_STATIC_DRAW);
  setupVertexLayout();
  glBindVertexArray(0);
  return indices.type;
}

// Fills a buffer, reusing its storage when the data fits (no reallocation for per-frame draws).
void fill(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
  glBindBuffer(target, buffer);
  if (bytes <= capacity && bytes > 0) {
    glBufferSubData(target, 0, bytes, data);
  } else {
    glBufferData(target, bytes, data, GL_DYNAMIC_DRAW);
    capacity = bytes;
  }
}

// A merged draw: its geometry, and its colour stream at attribute 4 when it has one. Shadow casters
// (`positionsOnly`) keep only their positions, all that the shadow map reads.
void uploadBatch(StaticBatch& b, const Merge& m, bool positionsOnly = false) {
  const bool fresh = b.vao == 0;
  if (fresh) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
  }
  glBindVertexArray(b.vao);
  if (positionsOnly) {
    std::vector<Vec3> positions;
    positions.reserve(m.mesh.vertices.size());
    for (const Vertex& v : m.mesh.vertices) positions.push_back(v.position);
    fill(GL_ARRAY_BUFFER, b.vbo, b.vboBytes, positions.data(), static_cast<GLsizeiptr>(positions.size() * sizeof(Vec3)));
    if (fresh) {
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    }
  } else {
    fill(GL_ARRAY_BUFFER, b.vbo, b.vboBytes, m.mesh.vertices.data(),
         static_cast<GLsizeiptr>(m.mesh.vertices.size() * sizeof(Vertex)));
    if (fresh) setupVertexLayout();
  }
  const IndexData indices(m.mesh.indices, m.mesh.vertices.size());
  fill(GL_ELEMENT_ARRAY_BUFFER, b.ibo, b.iboBytes, indices.data, indices.bytes);
  b.indexType = indices.type;
  b.indexCount = static_cast<GLsizei>(m.mesh.indices.size());
  b.bounds = m.mesh.bounds();
  if (m.colours.empty()) {
    glDisableVertexAttribArray(4);
  } else {
    if (!b.cbo) glGenBuffers(1, &b.cbo);
    fill(GL_ARRAY_BUFFER, b.cbo, b.cboBytes, m.colours.data(), static_cast<GLsizeiptr>(m.colours.size() * sizeof(Rgba8)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Rgba8), nullptr);
  }
  glBindVertexArray(0);
}

void deleteBatch(StaticBatch& b) {
  if (b.vao) glDeleteVertexArrays(1, &b.vao);
  GLuint buffers[] = {b.vbo, b.ibo, b.cbo};
  for (GLuint x : buffers)
    if (x) glDeleteBuffers(1, &x);
  b.vao = b.vbo = b.ibo = b.cbo = 0;
  b.vboBytes = b.iboBytes = b.cboBytes = 0;
}

void deleteGeometry(GLuint& vao, GLuint& vbo, GLuint& ibo) {
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (ibo) glDeleteBuffers(1, &ibo);
  vao = vbo = ibo = 0;
}

}  // namespace

struct GlRenderer::Impl {
  std::unique_ptr<Window> ownedWindow;
  Window& window;
  bool ready = false;
  bool software = false;  // a software rasteriser shades the pixels
  int cores = 0;          // the process may use
  RenderStats stats;

  // Scene programs by (pass, lamps lighting the draw, shadow taps, shadow cascades, lit per vertex),
  // compiled on first use. Unlit surfaces draw with the lit program (see drawCamera), so that a
  // scene builds one program less: each costs the driver about a megabyte.
  enum class Pass { Lit, Unlit, Terrain };
  std::map<std::tuple<Pass, int, int, int, bool>, Program> programs;
  bool programsFailed = false;
  int sceneProgramsBuilt = 0;
  // The shadow map's and the particles' programs, built when a frame first needs them.
  GLuint shadowProgram = 0, billboardProgram = 0, upscaleProgram = 0;
  bool upscaleProgramTried = false;
  GLint upscaleScale = -1, upscalePicture = -1;
  bool shadowProgramTried = false, billboardProgramTried = false;
  // The sky's two forms (full, and the grid of the lowest quality), compiled on first use.
  GLuint skyPrograms[2] = {0, 0};
  static constexpr int kSkyGridCells = 16 * 12;
  GLint shadowModel = -1, shadowLightViewProj = -1;
  GLuint emptyVao = 0;
  GLuint whiteTexture = 0;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Picture*, GpuTexture> textures;
  std::unordered_map<const TerrainData*, GpuTerrain> terrains;
  struct MeanColour {
    std::weak_ptr<const Picture> source;
    std::uint64_t revision = 0;
    Vec4 colour{1};
  };
  std::unordered_map<const Picture*, MeanColour> meanColours;
  GLuint nearestSampler_ = 0;
  GLuint lowSamplers_[2] = {0, 0};

  std::vector<StaticKey> staticKeys;
  std::vector<StaticBatch> batches;
  // Shadow casters need no material: every static caster of a cell in one draw.
  std::vector<StaticBatch> shadowBatches;
  // Small moving meshes merged per material this frame, and all of them for the shadow pass.
  std::vector<StaticBatch> dynamicBatches;
  StaticBatch dynamicShadows;
  std::vector<MeshRenderer*> unbatchedDynamics;
  std::map<const Material*, std::pair<MaterialRef, Merge>> dynamicGroups;
  Merge dynamicCasters;
  // Stands for the plain-coloured materials whose colours are baked into a merged draw.
  MaterialRef plainMaterial = makeMaterial("Plain colours", Vec4(1));
  std::vector<std::pair<float, const StaticBatch*>> visible;

  // Shadow map: its cascades side by side, each shadowSize a side.
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0, shadowCascades = 0;
  bool shadowFiltered = true;

  // The 3D scene when it is scaled or multisampled; otherwise it is drawn straight into the window.
  // Each full-screen copy costs a software rasteriser about as much as shading the scene once. A
  // scene drawn smaller is a texture (sceneTexture, instead of the colour renderbuffer), stretched
  // over the window by a triangle; it is made at the level's own size, and a dynamic resolution
  // draws into the lower-left part of it.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, sceneTexture = 0;
  int sceneW = 0, sceneH = 0, sceneSamples = -1;
  DynamicResolution dynamic;
  int dynamicFor[3] = {-1, 0, 0};  // the quality level and window size its timings were taken at
  // Where the frame ends: the window's back buffer (0), or a target of our own on a window that has
  // no real surface. Its size at the last frame.
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  int frameW = 0, frameH = 0;
  bool keptAwake = false;  // SDL starts with the screen saver allowed
  bool firstFrameDrawn = false;

  GLuint billboardVao = 0, billboardVbo = 0;
  std::vector<float> billboardScratch;
  std::vector<Billboard> billboards;

  std::unique_ptr<UiPainter> ui;
  // What the first frame's interface was given ready (see GlRenderer::prepareFirstFrame); let go
  // after that frame.
  std::unique_ptr<FirstFrameAhead> ahead;


  struct Capture {
    std::string path;
    std::function<void(bool)> done;
  };
  std::vector<Capture> captures;

  explicit Impl(std::unique_ptr<Window> w) : ownedWindow(std::move(w)), window(*ownedWindow) {}

  bool build() {
    // The variant that the default quality draws sunlit surfaces with (the menu's and every
    // level's) proves that the scene source compiles on this driver; the others are built when a
    // frame first draws with them, with the shadow taps and lamps it needs.
    const QualityLevel q = qualityLevel(Screen{}.drawnQualityLevel());
    bool ok = program(Pass::Lit, 0, sunShadowTaps(q, LightShadows::Soft), sunShadowCascades(q), q.vertexLighting).id != 0;
    if (!ok) return false;
    glGenVertexArrays(1, &emptyVao);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &billboardVao);
    glGenBuffers(1, &billboardVbo);
    glBindVertexArray(billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
    constexpr GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    ui = std::make_unique<UiPainter>();
    return ui->ready();
  }

  ~Impl() {
    window.makeCurrent();
    for (auto& [k, m] : meshes) deleteGeometry(m.vao, m.vbo, m.ibo);
    for (auto& [k, t] : terrains) deleteGeometry(t.vao, t.vbo, t.ibo);
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
    clearBatches();
    clearDynamicBatches();
    ui.reset();
    for (auto& [k, p] : programs)
      if (p.id) glDeleteProgram(p.id);
    GLuint progs[] = {shadowProgram, skyPrograms[0], skyPrograms[1], billboardProgram, upscaleProgram};
    for (GLuint p : progs)
      if (p) glDeleteProgram(p);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (billboardVao) glDeleteVertexArrays(1, &billboardVao);
    if (billboardVbo) glDeleteBuffers(1, &billboardVbo);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    if (nearestSampler_) glDeleteSamplers(1, &nearestSampler_);
    for (GLuint x : lowSamplers_)
      if (x) glDeleteSamplers(1, &x);
    destroyTargets();
    if (frameFbo) {
      glDeleteFramebuffers(1, &frameFbo);
      glDeleteRenderbuffers(1, &frameColor);
      glDeleteRenderbuffers(1, &frameDepth);
    }
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
  }

  // --- caches

  GLuint shadowProg() {
    if (!std::exchange(shadowProgramTried, true)) {
      const std::string v = "#version 330 core\n";
      shadowProgram = gl::buildProgram("shadow", v + gl::kShadowVertex, v + gl::kShadowFragment);
      shadowModel = glGetUniformLocation(shadowProgram, "uModel");
      shadowLightViewProj = glGetUniformLocation(shadowProgram, "uLightViewProj");
    }
    return shadowProgram;
  }

  // Stretches the scene's picture (its lower-left part, uScale of it) over the window.
  GLuint upscaleProg() {
    if (!std::exchange(upscaleProgramTried, true)) {
      const std::string v = "#version 330 core\n";
      upscaleProgram = gl::buildProgram("upscale", v + gl::kUpscaleVertex, v + gl::kUpscaleFragment);
      upscaleScale = glGetUniformLocation(upscaleProgram, "uScale");
      upscalePicture = glGetUniformLocation(upscaleProgram, "uPicture");
    }
    return upscaleProgram;
  }

  GLuint billboardProg() {
    if (!std::exchange(billboardProgramTried, true)) {
      const std::string v = "#version 330 core\n";
      billboardProgram = gl::buildProgram("billboard", v + gl::kBillboardVertex, v + gl::kBillboardFragment);
    }
    return billboardProgram;
  }

  const Program& program(Pass kind, int lamps, int taps, int cascades, bool vertexLight) {
    if (kind == Pass::Unlit) kind = Pass::Lit;
    if (taps == 0) cascades = 1;
    auto [it, fresh] = programs.try_emplace(std::make_tuple(kind, lamps, taps, cascades, vertexLight));
    if (!fresh) return it->second;
    std::string head = fmt::format("#version 330 core\n#define SHADOW_TAPS {}\n#define SHADOW_CASCADES {}\n#define LAMPS {}\n",
                                   taps, cascades, lamps);
    if (vertexLight) head += "#define VERTEX_LIGHT\n";
    if (kind == Pass::Terrain) head += "#define TERRAIN\n";
    Program& p = it->second;
    p.id = gl::buildProgram("scene", head + gl::kSceneVertex, head + gl::kSceneFragment);
    ++sceneProgramsBuilt;
    if (p.id) p.u.locate(p.id);
    else programsFailed = true;
    return p;
  }

  // Repeating textures read at their nearest texel of the nearest mipmap: a quarter of the texel
  // reads of the usual filter, for the lowest quality.
  GLuint nearestSampler() {
    if (!nearestSampler_) {
      glGenSamplers(1, &nearestSampler_);
      glSamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
      glSamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glSamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glSamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    return nearestSampler_;
  }

  // The lowest quality's sampling of mipmapped surface textures: the nearest texel of the nearest
  // mipmap when far (a quarter of the texel reads), blended when near, so that close surfaces stay
  // smooth. By wrap: clamped, repeating.
  GLuint lowSampler(bool repeat) {
    GLuint& sampler = lowSamplers_[repeat ? 1 : 0];
    if (!sampler) {
      glGenSamplers(1, &sampler);
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
    }
    return sampler;
  }

  // The average colour of a picture, worked out once per revision.
  Vec4 meanColour(const std::shared_ptr<const Picture>& pic) {
    if (!pic || pic->empty()) return Vec4(1);
    auto& m = meanColours[pic.get()];
    if (m.source.lock() == pic && m.revision == pic->revision) return m.colour;
    Vec4 sum(0);
    if (pic->format != PixelFormat::Rgba8 || !pic->ensurePixels()) return Vec4(1);
    const std::size_t n = std::min(pic->rgba.size() / 4, static_cast<std::size_t>(pic->width) * pic->height);
    for (std::size_t i = 0; i < n; ++i)
      sum += Vec4(pic->rgba[i * 4], pic->rgba[i * 4 + 1], pic->rgba[i * 4 + 2], pic->rgba[i * 4 + 3]);
    m = {pic, pic->revision, n ? sum / (255.0f * static_cast<float>(n)) : Vec4(1)};
    return m.colour;
  }

  GLuint texture(const TextureRef& t) {
    if (!t) return whiteTexture;
    return picture(t->picture, t->repeat, t->smooth, true);
  }

  // The GL texture of a picture, uploaded when it is new or changed; `scene` for the textures of
  // the 3D scene, the interface's pictures otherwise.
  GLuint picture(const std::shared_ptr<const Picture>& pic, bool repeat, bool smooth, bool scene) {
    if (!pic || pic->empty()) return whiteTexture;
    if (auto it = textures.find(pic.get());
        it != textures.end() && it->second.id && it->second.revision == pic->revision && !it->second.source.expired()) {
      it->second.used = true;
      return it->second.id;
    }
    if (!pic->ensurePixels()) return whiteTexture;
    GpuTexture& g = textures[pic.get()];
    g.used = true;
    if (!g.id) glGenTextures(1, &g.id);
    g.source = pic;
    g.revision = pic->revision;
    const Picture& p = *pic;
    // Mipmaps are made for four channels; alpha pictures are drawn at their size.
    if (p.format == PixelFormat::Alpha8) smooth = false;
    // The levels, made beside the window for the first frame's interface, or here.
    TextureLevels levels = ahead ? ahead->takeLevels(pic, smooth) : TextureLevels{};
    if (!levels.empty()) ++stats.texturesMadeAhead;
    else levels = textureLevels(p, smooth);
    ++stats.texturesUploaded;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (p.format == PixelFormat::Alpha8) {
      // One byte a texel, read as white with that alpha.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.width, p.height, 0, GL_RED, GL_UNSIGNED_BYTE, levels[0].data());
      const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[0].data());
    }
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (smooth) {
      for (std::size_t l = 1; l < levels.size(); ++l) {
        const int level = static_cast<int>(l);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, levelSize(p.width, level), levelSize(p.height, level), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, levels[l].data());
      }
      // Bilinear within the nearest mipmap: half the texel reads of trilinear, on a software rasteriser.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // A picture that can be painted again keeps no copy beside the GPU's; a scene texture's average
    // colour (the lowest quality's terrain tint) is taken first, while the pixels are here. The
    // interface never asks for one.
    if (pic->repaint) {
      if (scene) meanColour(pic);
      pic->releasePixels();
    }
    return g.id;
  }

  GpuMesh* mesh(const MeshRef& m) {
    if (!m || m->indices.empty()) return nullptr;
    GpuMesh& g = meshes[m.get()];
    g.used = true;
    if (g.vao && g.revision == m->revision && !g.source.expired()) return &g;
    g.indexType = uploadGeometry(g.vao, g.vbo, g.ibo, m->vertices, m->indices);
    g.indexCount = static_cast<GLsizei>(m->indices.size());
    g.revision = m->revision;
    g.source = m;
    return &g;
  }

  GpuTerrain* terrainMesh(const std::shared_ptr<TerrainData>& d) {
    GpuTerrain& g = terrains[d.get()];
    g.used = true;
    if (g.vao && g.revision == d->revision && !g.source.expired()) return &g;
    Mesh m = d->buildMesh();
    // Regroup the triangles (six indices per grid square, row by row) into chunks of kTerrainChunk
    // squares a side; after them, each chunk again over every other grid line, for the lowest quality.
    const int quads = d->resolution() - 1;
    const auto row = static_cast<std::uint32_t>(quads + 1);
    std::vector<std::uint32_t> ordered;
    ordered.reserve(m.indices.size() + m.indices.size() / 3);
    g.chunks.clear();
    for (int cz = 0; cz < quads; cz += kTerrainChunk)
      for (int cx = 0; cx < quads; cx += kTerrainChunk) {
        GpuTerrain::Chunk c;
        c.first = static_cast<GLsizei>(ordered.size());
        c.bounds = {m.vertices[static_cast<std::size_t>(cz) * (quads + 1) + cx].position,
                    m.vertices[static_cast<std::size_t>(cz) * (quads + 1) + cx].position};
        for (int z = cz; z < std::min(cz + kTerrainChunk, quads); ++z)
          for (int x = cx; x < std::min(cx + kTerrainChunk, quads); ++x) {
            const std::size_t q = (static_cast<std::size_t>(z) * quads + x) * 6;
            for (std::size_t k = 0; k < 6; ++k) {
              ordered.push_back(m.indices[q + k]);
              c.bounds.include(m.vertices[m.indices[q + k]].position);
            }
          }
        c.count = static_cast<GLsizei>(ordered.size()) - c.first;
        g.chunks.push_back(c);
      }
    {
      std::size_t k = 0;
      for (int cz = 0; cz < quads; cz += kTerrainChunk)
        for (int cx = 0; cx < quads; cx += kTerrainChunk) {
          GpuTerrain::Chunk& c = g.chunks[k++];
          c.coarseFirst = static_cast<GLsizei>(ordered.size());
          const int zEnd = std::min(cz + kTerrainChunk, quads), xEnd = std::min(cx + kTerrainChunk, quads);
          for (int z = cz; z < zEnd; z += 2)
            for (int x = cx; x < xEnd; x += 2) {
              // A square of two grid steps, or one at the terrain's far edge.
              const auto z1 = static_cast<std::uint32_t>(std::min(z + 2, zEnd)), x1 = static_cast<std::uint32_t>(std::min(x + 2, xEnd));
              const std::uint32_t a = static_cast<std::uint32_t>(z) * row + static_cast<std::uint32_t>(x);
              const std::uint32_t b = z1 * row + static_cast<std::uint32_t>(x), cc = z1 * row + x1,
                                  e = static_cast<std::uint32_t>(z) * row + x1;
              ordered.insert(ordered.end(), {a, b, cc, a, cc, e});
            }
          c.coarseCount = static_cast<GLsizei>(ordered.size()) - c.coarseFirst;
        }
    }
    m.indices = std::move(ordered);
    g.indexType = uploadGeometry(g.vao, g.vbo, g.ibo, m.vertices, m.indices);
    // The layer weights travel in a buffer of their own at attribute 3.
    // A byte a weight: the shaders only use their shares, so all of them are scaled alike to fit
    // 0..1 (negative ones count as none), which leaves every blend as it was.
    float largest = 1;
    for (int z = 0; z < d->resolution(); ++z)
      for (int x = 0; x < d->resolution(); ++x) {
        const Vec4 v = d->weights(x, z);
        largest = std::max({largest, v.x, v.y, v.z, v.w});
      }
    std::vector<Rgba8> w;
    w.reserve(m.vertices.size());
    for (int z = 0; z < d->resolution(); ++z)
      for (int x = 0; x < d->resolution(); ++x) w.push_back(packColour(glm::max(d->weights(x, z), Vec4(0)) / largest));
    GLuint wbo = 0;
    glGenBuffers(1, &wbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, wbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(w.size() * sizeof(Rgba8)), w.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Rgba8), nullptr);
    glBindVertexArray(0);
    // The VAO keeps the buffer alive until the VAO goes.
    glDeleteBuffers(1, &wbo);
    g.indexCount = static_cast<GLsizei>(m.indices.size());
    g.revision = d->revision;
    g.source = d;
    return &g;
  }

  // Drops GPU copies of meshes, pictures and terrains that were not drawn this frame and are gone.
  void collectGarbage() {
    auto sweep = [](auto& map, auto destroy) {
      for (auto it = map.begin(); it != map.end();) {
        if (!it->second.used && it->second.source.expired()) {
          destroy(it->second);
          it = map.erase(it);
        } else {
          it->second.used = false;
          ++it;
        }
      }
    };
    sweep(meshes, [](GpuMesh& m) { deleteGeometry(m.vao, m.vbo, m.ibo); });
    sweep(terrains, [](GpuTerrain& t) { deleteGeometry(t.vao, t.vbo, t.ibo); });
    sweep(textures, [](GpuTexture& t) { glDeleteTextures(1, &t.id); });
  }

  void clearBatches() {
    for (auto* list : {&batches, &shadowBatches})
      for (auto& b : *list) deleteBatch(b);
    batches.clear();
    shadowBatches.clear();
  }

  void clearDynamicBatches() {
    for (auto& b : dynamicBatches) deleteBatch(b);
    dynamicBatches.clear();
    deleteBatch(dynamicShadows);
  }

  // Merges the small moving meshes of this frame: plain colours into one draw, the others by
  // material, and every caster into one shadow draw (buffers are reused from frame to frame).
  void updateDynamicBatches(const std::vector<MeshRenderer*>& dynamics) {
    unbatchedDynamics.clear();
    auto& groups = dynamicGroups;
    auto& casters = dynamicCasters;
    for (auto& [k, g] : groups) g.second.clear();
    casters.clear();
    for (MeshRenderer* r : dynamics) {
      if (r->mesh->vertices.size() > kDynamicBatchVertices) {
        unbatchedDynamics.push_back(r);
        continue;
      }
      const Mat4 m = r->transform().localToWorld();
      const bool plain = plainColour(*r->material);
      auto& g = groups[plain ? nullptr : r->material.get()];
      g.first = plain ? plainMaterial : r->material;
      g.second.add(*r->mesh, m, plain ? &r->material->color : nullptr);
      if (r->castShadows) casters.add(*r->mesh, m, nullptr);
    }
    // Materials no longer in use drop out of the scratch space.
    std::erase_if(groups, [](const auto& g) { return g.second.second.mesh.indices.empty(); });
    std::size_t i = 0;
    for (auto& [key, g] : groups) {
      if (i == dynamicBatches.size()) dynamicBatches.emplace_back();
      StaticBatch& b = dynamicBatches[i++];
      b.material = g.first;
      uploadBatch(b, g.second);
    }
    for (std::size_t k = i; k < dynamicBatches.size(); ++k) deleteBatch(dynamicBatches[k]);
    dynamicBatches.resize(i);
    dynamicShadows.indexCount = 0;
    if (!casters.mesh.indices.empty()) uploadBatch(dynamicShadows, casters, true);
  }

  // Rebuilds the merged static draws when the set of static renderers shown has changed: per
  // square of ground, plain colours in one draw and each other material in one.
  void updateStaticBatches(const std::vector<MeshRenderer*>& statics) {
    std::vector<StaticKey> keys;
    keys.reserve(statics.size());
    for (auto* r : statics)
      keys.push_back({r, r->mesh.get(), r->mesh->revision, r->material.get(), r->material->revision(), r->material->color});
    if (keys == staticKeys) return;
    staticKeys = std::move(keys);
    clearBatches();
    std::map<std::tuple<const Material*, int, int>, std::pair<MaterialRef, Merge>> groups;
    std::map<std::pair<int, int>, Merge> casters;
    auto cell = [](float v, float size) { return static_cast<int>(std::floor(v / size)); };
    // A mesh wider than a square (the ground, a street) is cut along the squares, by the middle of
    // each triangle: the parts out of view are not drawn, and a lamp lights only the parts it reaches.
    Mesh world;
    std::map<std::pair<int, int>, std::vector<std::uint32_t>> parts;
    auto split = [&](float size) {
      parts.clear();
      for (std::uint32_t t = 0; t + 2 < world.indices.size(); t += 3) {
        const Vec3 mid = (world.vertices[world.indices[t]].position + world.vertices[world.indices[t + 1]].position +
                          world.vertices[world.indices[t + 2]].position) / 3.0f;
        parts[{cell(mid.x, size), cell(mid.z, size)}].push_back(t);
      }
    };
    for (auto* r : statics) {
      const Bounds bounds = r->worldBounds();
      const Vec3 c = bounds.center();
      const bool plain = plainColour(*r->material);
      const Material* key = plain ? nullptr : r->material.get();
      const Vec4* colour = plain ? &r->material->color : nullptr;
      auto group = [&](int x, int z) -> Merge& {
        auto& g = groups[std::make_tuple(key, x, z)];
        g.first = plain ? plainMaterial : r->material;
        return g.second;
      };
      const Mat4 m = r->transform().localToWorld();
      const Vec3 extent = bounds.max - bounds.min;
      if (std::max(extent.x, extent.z) <= kBatchCell) {
        group(cell(c.x, kBatchCell), cell(c.z, kBatchCell)).add(*r->mesh, m, colour);
        if (r->castShadows) casters[{cell(c.x, kShadowCell), cell(c.z, kShadowCell)}].add(*r->mesh, m, nullptr);
        continue;
      }
      world.vertices.clear();
      world.indices.clear();
      world.append(*r->mesh, m);
      split(kBatchCell);
      for (const auto& [at, firsts] : parts) group(at.first, at.second).addTriangles(world, firsts, colour);
      if (!r->castShadows) continue;
      split(kShadowCell);
      for (const auto& [at, firsts] : parts) casters[at].addTriangles(world, firsts, nullptr);
    }
    for (auto& [k, g] : groups) {
      if (g.second.mesh.indices.empty()) continue;
      batches.emplace_back().material = g.first;
      uploadBatch(batches.back(), g.second);
    }
    for (auto& [k, m] : casters) {
      if (m.mesh.indices.empty()) continue;
      uploadBatch(shadowBatches.emplace_back(), m, true);
    }
  }

  // --- render targets

  void destroyTargets() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    GLuint rbs[] = {sceneColor, sceneDepth};
    for (GLuint r : rbs)
      if (r) glDeleteRenderbuffers(1, &r);
    if (sceneTexture) glDeleteTextures(1, &sceneTexture);
    sceneFbo = sceneColor = sceneDepth = sceneTexture = 0;
    sceneW = sceneH = 0;
    sceneSamples = -1;
  }

  static void makeTarget(GLuint& fbo, GLuint& color, GLuint& depth, int w, int h, int samples) {
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }

  GLuint frameTarget(int w, int h) {
    if (!window.offscreen()) return 0;
    if (!frameFbo || w != frameW || h != frameH) {
      if (frameFbo) {
        glDeleteFramebuffers(1, &frameFbo);
        glDeleteRenderbuffers(1, &frameColor);
        glDeleteRenderbuffers(1, &frameDepth);
      }
      makeTarget(frameFbo, frameColor, frameDepth, w, h, 0);
    }
    return frameFbo;
  }

  // The scene's own target of sw x sh pixels, or the frame's when it is drawn at full size without
  // multisampling.
  GLuint sceneTarget(GLuint frame, int w, int h, int sw, int sh, int samples) {
    if (samples == 0 && sw == w && sh == h) {
      destroyTargets();
      return frame;
    }
    if (sw != sceneW || sh != sceneH || samples != sceneSamples) {
      destroyTargets();
      makeTarget(sceneFbo, sceneColor, sceneDepth, sw, sh, samples);
      if (samples == 0) {
        glGenTextures(1, &sceneTexture);
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sw, sh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
        glDeleteRenderbuffers(1, &sceneColor);
        sceneColor = 0;
      }
      sceneW = sw;
      sceneH = sh;
      sceneSamples = samples;
    }
    return sceneFbo;
  }

  // Stretches the lower-left dw x dh pixels of the scene's target over the window's w x h. A
  // triangle sampling the scene's texture costs a software rasteriser less than a framebuffer blit
  // (which it runs as a draw of its own); a multisampled scene is resolved by the blit.
  void upscale(GLuint frame, int dw, int dh, int w, int h, bool smooth) {
    if (!sceneTexture || !upscaleProg()) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame);
      glBlitFramebuffer(0, 0, dw, dh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, (dw == w && dh == h) || !smooth ? GL_NEAREST : GL_LINEAR);
      return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(upscaleProgram);
    glUniform2f(upscaleScale, static_cast<float>(dw) / static_cast<float>(sceneW), static_cast<float>(dh) / static_cast<float>(sceneH));
    glUniform1i(upscalePicture, kUnitMain);
    glActiveTexture(GL_TEXTURE0 + kUnitMain);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  void ensureShadowMap(int size, int cascades, bool filtered) {
    if (size == shadowSize && cascades == shadowCascades && filtered == shadowFiltered) return;
    shadowFiltered = filtered;
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    if (!shadowTex) glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // 16 bits of depth are millimetres over the map's depth range, and half the memory of 24.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size * cascades, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowSize = size;
    shadowCascades = cascades;
  }

  // --- one frame

  struct Sun {
    Vec3 direction{0.3f, -0.8f, 0.5f};
    Vec3 color{0};
    LightShadows shadows = LightShadows::None;
    float strength = 0;
    bool present = false;
  };

  struct FrameScene {
    std::vector<MeshRenderer*> statics, dynamics, transparents;
    std::vector<Terrain*> terrains;
    std::vector<BillboardSource*> particles;
    std::vector<Light*> lamps;
    Sun sun;
    Mat4 lightViewProj{1};      // the shadow map of the whole shadow distance
    Mat4 nearLightViewProj{1};  // with two cascades, that of the ground nearest the camera
    float nearScale = 1;        // the near cascade's side over the whole distance's
    int shadowTaps = 0;
    int shadowCascades = 1;
    float shadowTexel = 0;
    bool vertexLight = false;
    Vec3 ambient{0};
    Vec4 fogColor{0};
    const RenderSettings* settings = nullptr;
    const Camera* shadowCamera = nullptr;  // the one whose view the shadow map covers
  };

  void collect(World& world, FrameScene& s) {
    for (MeshRenderer* r : world.findObjectsOfType<MeshRenderer>()) {
      if (!r->enabled() || !r->mesh || !r->material || r->mesh->indices.empty()) continue;
      // Zero scale hides an object, as it does for the interface.
      const Vec3 sc = r->transform().lossyScale();
      if (sc.x == 0 || sc.y == 0 || sc.z == 0) continue;
      if (r->material->shader == ShaderKind::Transparent || r->material->color.a < 0.999f) s.transparents.push_back(r);
      else if (r->isStatic) s.statics.push_back(r);
      else s.dynamics.push_back(r);
    }
    for (Terrain* t : world.findObjectsOfType<Terrain>())
      if (t->enabled() && t->terrainData) s.terrains.push_back(t);
    for (BillboardSource* p : world.findObjectsOfType<BillboardSource>())
      if (p->enabled()) s.particles.push_back(p);
    float best = -1;
    for (Light* l : world.findObjectsOfType<Light>()) {
      if (!l->enabled() || l->intensity <= 0) {
        // A dark sun still decides the sky's sun position.
        if (l->enabled() && l->type == LightType::Directional && !s.sun.present) s.sun.direction = l->direction();
        continue;
      }
      if (l->type == LightType::Directional) {
        if (l->intensity > best) {
          best = l->intensity;
          s.sun.present = true;
          s.sun.direction = glm::normalize(l->direction());
          s.sun.color = l->color * l->intensity;
          s.sun.shadows = l->shadows;
          s.sun.strength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
        }
      } else {
        s.lamps.push_back(l);
      }
    }
    s.settings = &RenderSettings::of(world);
    s.fogColor = s.settings->effectiveFogColor();
    // Ambient follows the brightness of the sky, so night scenes are dark without a sun.
    float skyLight = 1;
    if (s.settings->skybox && s.settings->skybox->shader == ShaderKind::Sky)
      skyLight = std::clamp(luma(s.settings->skybox->getColor("_HorizonColor")) / 0.75f, 0.12f, 1.2f);
    s.ambient = s.settings->ambientLight * skyLight;
  }

  void bindMaterial(const Program& p, const Material& m, bool lowTextures) {
    glUniform4fv(p.u.color, 1, &m.color[0]);
    glUniform3fv(p.u.emission, 1, &m.emission[0]);
    glUniform2fv(p.u.texScale, 1, &m.textureScale[0]);
    const TextureRef tex = m.mainTexture();
    const bool textured = tex && tex->picture && !tex->picture->empty();
    glUniform1i(p.u.textured, textured ? 1 : 0);
    if (textured) {
      glActiveTexture(GL_TEXTURE0 + kUnitMain);
      glBindTexture(GL_TEXTURE_2D, texture(tex));
      // Only mipmapped textures: a sampler asking for mipmaps leaves a texture without them unusable.
      glBindSampler(kUnitMain, lowTextures && tex->smooth ? lowSampler(tex->repeat) : 0);
    }
  }

  void setFrameUniforms(const Program& p, const FrameScene& s, const Camera& cam, const Mat4& viewProj) {
    const auto& u = p.u;
    glUseProgram(p.id);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, &s.lightViewProj[0][0]);
    glUniformMatrix4fv(u.nearLightViewProj, 1, GL_FALSE, &s.nearLightViewProj[0][0]);
    glUniform1f(u.nearScale, s.nearScale);
    glUniform1i(u.mainTex, kUnitMain);
    glUniform1i(u.shadowMap, kUnitShadow);
    for (int i = 0; i < 4; ++i) glUniform1i(u.layers[i], kUnitLayer0 + i);
    glUniform1f(u.shadowStrength, s.sun.strength);
    glUniform1f(u.shadowTexel, s.shadowTexel);
    glUniform3fv(u.sunDir, 1, &s.sun.direction[0]);
    glUniform3fv(u.sunColor, 1, &s.sun.color[0]);
    const Vec3 ambient = glm::max(s.ambient, cam.ambientFloor);
    glUniform3fv(u.ambient, 1, &ambient[0]);
    const Vec3 camPos = cam.transform().position();
    glUniform3fv(u.cameraPos, 1, &camPos[0]);
    glUniform4fv(u.fogColor, 1, &s.fogColor[0]);
    const Vec2 fog = s.settings->fog ? Vec2(cam.farClipPlane * s.settings->fogStart, cam.farClipPlane) : Vec2(0);
    glUniform2fv(u.fogRange, 1, &fog[0]);
  }

  // The lamps whose light can reach what the camera sees (their range overlaps its view), nearest
  // the camera first; each draw then gets those that reach its bounds.
  struct Lamp {
    Vec4 position;  // xyz, w range
    Vec4 colour;    // rgb times intensity, w cos of the half cone (-2: a point light)
    Vec3 direction;
  };
  std::vector<Lamp> cameraLamps;

  void gatherLamps(const FrameScene& s, const Frustum& view, const Vec3& eye) {
    cameraLamps.clear();
    std::vector<std::pair<float, const Light*>> seen;
    for (const Light* l : s.lamps) {
      const Vec3 at = l->transform().position();
      const float range = std::max(l->range, 0.01f);
      if (view.sees({at - Vec3(range), at + Vec3(range)})) seen.push_back({glm::distance(at, eye), l});
    }
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, l] : seen) {
      const float cone = l->type == LightType::Spot ? std::cos(glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f)) : -2.0f;
      cameraLamps.push_back({Vec4(l->transform().position(), std::max(l->range, 0.01f)), Vec4(l->color * l->intensity, cone),
                             glm::normalize(l->direction())});
    }
  }

  // Puts the lamps that reach a draw of `bounds` (a lamp adds nothing past its range) in lampPos,
  // lampColour and lampDir, at most kMaxPointLights of them. Returns the lamp count of the program to
  // draw with: theirs rounded up to 4 or 8 past two (the slots past the lamps found light nothing),
  // so that a few programs serve every draw.
  std::array<Vec4, kMaxPointLights> lampPos{}, lampColour{};
  std::array<Vec3, kMaxPointLights> lampDir{};
  int lampsFor(const Bounds& bounds) {
    int n = 0;
    for (const Lamp& l : cameraLamps) {
      if (n == kMaxPointLights) break;
      if (distanceSquaredToBox(Vec3(l.position), bounds) >= l.position.w * l.position.w) continue;
      lampPos[n] = l.position;
      lampColour[n] = l.colour;
      lampDir[n] = l.direction;
      ++n;
    }
    const int slots = n <= 2 ? n : n <= 4 ? 4 : kMaxPointLights;
    for (int i = n; i < slots; ++i) {
      lampPos[i] = Vec4(0, -1e6f, 0, 0.01f);
      lampColour[i] = Vec4(0, 0, 0, -2);
      lampDir[i] = kForward;
    }
    return slots;
  }

  void uploadLamps(const Program& p, int slots) {
    if (slots <= 0) return;
    glUniform4fv(p.u.pointPos, slots, &lampPos[0][0]);
    glUniform4fv(p.u.pointColor, slots, &lampColour[0][0]);
    glUniform3fv(p.u.pointDir, slots, &lampDir[0][0]);
  }

  void draw(GLuint vao, GLsizei count, GLenum indexType, bool shadowPass = false, GLsizei first = 0) {
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, count, indexType,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * static_cast<std::uintptr_t>(indexBytes(indexType))));
    ++stats.drawCalls;
    if (shadowPass) {
      ++stats.shadowDrawCalls;
      stats.shadowTriangles += static_cast<std::size_t>(count / 3);
    } else {
      stats.triangles += static_cast<std::size_t>(count / 3);
    }
  }

  // The light's view and projection for a square of `radius` around the ground ahead of `cam`, its
  // depth `depthRange` deep (the same for every cascade), moved in whole texels of a map `size` wide
  // so that the edges do not crawl as the camera moves.
  static Mat4 shadowViewProj(const Camera& cam, const Vec3& dir, float radius, float depthRange, int size) {
    const Vec3 centre = cam.transform().position() + cam.transform().forward() * radius;
    const Vec3 up = std::abs(dir.y) > 0.99f ? kForward : kUp;
    Mat4 view = glm::lookAtLH(centre - dir * depthRange * 0.5f, centre, up);
    const float texel = 2 * radius / static_cast<float>(size);
    const Vec4 o = view * Vec4(centre, 1);
    const Vec2 snap(std::round(o.x / texel) * texel - o.x, std::round(o.y / texel) * texel - o.y);
    view = glm::translate(Mat4(1), Vec3(snap, 0)) * view;
    return glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depthRange) * view;
  }

  // The filter's taps a side and the cascades of a sun's shadows at quality `q`.
  static int sunShadowTaps(const QualityLevel& q, LightShadows kind) {
    return kind == LightShadows::Soft ? std::max(q.shadowTaps, 1) : 1;
  }
  static int sunShadowCascades(const QualityLevel& q) { return std::clamp(q.shadowCascades, 1, 2); }

  void shadowPass(FrameScene& s, const QualityLevel& q, const Camera* mainCam) {
    s.shadowTaps = 0;
    s.shadowCascades = 1;
    if (!s.sun.present || s.sun.shadows == LightShadows::None || !mainCam || q.shadowMapSize <= 0) return;
    const int cascades = sunShadowCascades(q);
    ensureShadowMap(q.shadowMapSize, cascades, q.filteredShadows);
    // The first map covers a square of shadowDistance around the ground ahead of the camera; a
    // second one the half of it nearest the camera, at twice the density.
    const float radius = std::min(q.shadowDistance, mainCam->farClipPlane) * 0.5f;
    const float depthRange = radius * 4;
    s.nearScale = cascades > 1 ? 0.5f : 1.0f;
    s.lightViewProj = shadowViewProj(*mainCam, s.sun.direction, radius, depthRange, q.shadowMapSize);
    if (cascades > 1)
      s.nearLightViewProj = shadowViewProj(*mainCam, s.sun.direction, radius * s.nearScale, depthRange, q.shadowMapSize);
    s.shadowTaps = sunShadowTaps(q, s.sun.shadows);
    s.shadowCascades = cascades;
    s.shadowTexel = 1.0f / static_cast<float>(q.shadowMapSize);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, q.shadowMapSize * cascades, q.shadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    // A program that does not build (logged) leaves the map clear: nothing is shadowed.
    if (!shadowProg()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadowProgram);
    for (int c = 0; c < cascades; ++c) {
      const Mat4& viewProj = c == 0 ? s.lightViewProj : s.nearLightViewProj;
      glViewport(q.shadowMapSize * c, 0, q.shadowMapSize, q.shadowMapSize);
      drawShadowCasters(s, q, viewProj);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // What casts a shadow into the map of `viewProj` (bound as the viewport).
  void drawShadowCasters(const FrameScene& s, const QualityLevel& q, const Mat4& viewProj) {
    glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, &viewProj[0][0]);
    const Frustum f(viewProj);
    const Mat4 identity(1);
    glUniformMatrix4fv(shadowModel, 1, GL_FALSE, &identity[0][0]);
    if (q.staticShadows)
      for (const auto& b : shadowBatches)
        if (f.sees(b.bounds)) draw(b.vao, b.indexCount, b.indexType, true);
    if (dynamicShadows.indexCount > 0 && f.sees(dynamicShadows.bounds))
      draw(dynamicShadows.vao, dynamicShadows.indexCount, dynamicShadows.indexType, true);
    for (MeshRenderer* r : unbatchedDynamics) {
      if (!r->castShadows || !f.sees(r->worldBounds())) continue;
      if (GpuMesh* g = mesh(r->mesh)) {
        const Mat4 m = r->transform().localToWorld();
        glUniformMatrix4fv(shadowModel, 1, GL_FALSE, &m[0][0]);
        draw(g->vao, g->indexCount, g->indexType, true);
      }
    }
    for (Terrain* t : s.terrains) {
      if (!t->castShadows || !q.staticShadows) continue;
      GpuTerrain* g = terrainMesh(t->terrainData);
      const Vec3 origin = t->transform().position();
      const Mat4 m = glm::translate(Mat4(1), origin);
      glUniformMatrix4fv(shadowModel, 1, GL_FALSE, &m[0][0]);
      for (const auto& c : g->chunks)
        if (f.sees({c.bounds.min + origin, c.bounds.max + origin})) draw(g->vao, c.count, g->indexType, true, c.first);
    }
  }

  void drawSky(const FrameScene& s, const Mat4& viewProj) {
    const Material& sky = *s.settings->skybox;
    const SkyLook look = skyLookOf(sky);
    const bool grid = s.vertexLight;
    GLuint& skyProgram = skyPrograms[grid ? 1 : 0];
    if (!skyProgram) {
      const std::string head = grid ? "#version 330 core\n#define SKY_GRID\n" : "#version 330 core\n";
      skyProgram = gl::buildProgram("sky", head + gl::kSkyVertex, head + gl::kSkyFragment);
      if (!skyProgram) return;
    }
    glUseProgram(skyProgram);
    const Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(glGetUniformLocation(skyProgram, "uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    glUniform4fv(glGetUniformLocation(skyProgram, "uTop"), 1, &look.top[0]);
    glUniform4fv(glGetUniformLocation(skyProgram, "uHorizon"), 1, &look.horizon[0]);
    glUniform4fv(glGetUniformLocation(skyProgram, "uGround"), 1, &look.ground[0]);
    glUniform4fv(glGetUniformLocation(skyProgram, "uSun"), 1, &look.sun[0]);
    glUniform1f(glGetUniformLocation(skyProgram, "uSunSize"), look.sunSize);
    // The sun disc sits where the scene's sun shines from.
    const Vec3 toSun = -glm::normalize(s.sun.present || glm::length(s.sun.direction) > 0 ? s.sun.direction : look.sunDirection);
    glUniform3fv(glGetUniformLocation(skyProgram, "uToSun"), 1, &toSun[0]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, grid ? kSkyGridCells * 6 : 3);
    ++stats.drawCalls;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }

  void drawCamera(FrameScene& s, Camera& cam, int vx, int vy, int vw, int vh) {
    // The shadow map covers the view of the camera it was made for; at the lowest quality another
    // camera (an inset map from above) skips the look-up, which would find little there.
    const bool shadowed = !s.vertexLight || &cam == s.shadowCamera;
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    const bool hasSky = s.settings->skybox && s.settings->skybox->shader == ShaderKind::Sky;
    switch (cam.clearFlags) {
      case CameraClear::Sky:
      case CameraClear::SolidColor: {
        const Vec4 c = cam.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      }
      case CameraClear::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
      case CameraClear::Nothing: break;
    }
    const Mat4 viewProj = cam.projectionMatrix(static_cast<float>(vw) / static_cast<float>(std::max(vh, 1))) *
                          cam.viewMatrix();

    const Frustum f(viewProj);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The game's frame is left-handed: outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0 + kUnitShadow);
    glBindTexture(GL_TEXTURE_2D, shadowTex);

    // The programs of this view: one per pass and number of lamps, given the camera's uniforms the
    // first time a draw needs it. Unlit surfaces draw with the lit program without lamps, its sun
    // turned off and a white ambient light (so that each pixel is its colour, its glow and the fog).
    const Mat4 identity(1);
    const Vec3 eye = cam.transform().position();
    gatherLamps(s, f, eye);
    std::vector<const Program*> prepared;
    const Program* current = nullptr;
    const Program* lightsOff = nullptr;  // the program holding the unlit light
    auto use = [&](Pass kind, int lamps) -> const Program* {
      const bool unlit = kind == Pass::Unlit;
      const Program& p = program(kind, lamps, shadowed ? s.shadowTaps : 0, s.shadowCascades, s.vertexLight);
      if (!p.id) return nullptr;
      if (std::find(prepared.begin(), prepared.end(), &p) == prepared.end()) {
        setFrameUniforms(p, s, cam, viewProj);
        prepared.push_back(&p);
        if (lightsOff == &p) lightsOff = nullptr;
      } else if (current != &p) {
        glUseProgram(p.id);
      }
      if (unlit != (lightsOff == &p)) {
        const Vec3 ambient = unlit ? Vec3(1) : s.ambient, sun = unlit ? Vec3(0) : s.sun.color;
        glUniform3fv(p.u.ambient, 1, &ambient[0]);
        glUniform3fv(p.u.sunColor, 1, &sun[0]);
        lightsOff = unlit ? &p : nullptr;
      }
      current = &p;
      return &p;
    };
    // Lamps, program, material and pose of one mesh draw.
    auto drawMesh = [&](Pass kind, const Material& material, const Bounds& bounds, const Mat4& model, GLuint vao,
                        GLsizei count, GLenum indexType) {
      const int lamps = kind == Pass::Unlit ? 0 : lampsFor(bounds);
      const Program* p = use(kind, lamps);
      if (!p) return;
      uploadLamps(*p, lamps);
      bindMaterial(*p, material, s.vertexLight);
      p->setModel(model);
      draw(vao, count, indexType);
    };

    // Opaque meshes, lit or unlit.
    for (const Pass pass : {Pass::Lit, Pass::Unlit}) {
      const ShaderKind kind = pass == Pass::Lit ? ShaderKind::Lit : ShaderKind::Unlit;
      visible.clear();
      for (const auto* list : {&batches, &dynamicBatches})
        for (const auto& b : *list)
          if (b.material->shader == kind && f.sees(b.bounds))
            visible.push_back({drawOrder(eye, b.bounds), &b});
      std::sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [d, b] : visible) drawMesh(pass, *b->material, b->bounds, identity, b->vao, b->indexCount, b->indexType);
      for (MeshRenderer* r : unbatchedDynamics) {
        const Bounds bounds = r->worldBounds();
        if (r->material->shader != kind || !f.sees(bounds)) continue;
        if (GpuMesh* g = mesh(r->mesh))
          drawMesh(pass, *r->material, bounds, r->transform().localToWorld(), g->vao, g->indexCount, g->indexType);
      }
    }
    if (programsFailed) return;

    // Terrain with its layer textures.
    for (Terrain* t : s.terrains) {
      const auto& layers = t->terrainData->layers;
      std::array<Vec2, 4> tiles{};
      for (int i = 0; i < 4; ++i) {
        const TerrainLayer* l = i < static_cast<int>(layers.size()) ? &layers[i] : nullptr;
        glActiveTexture(GL_TEXTURE0 + kUnitLayer0 + i);
        glBindTexture(GL_TEXTURE_2D, l ? texture(l->diffuseTexture) : whiteTexture);
        tiles[i] = l ? glm::max(l->tileSize, Vec2(0.01f)) : Vec2(1);
      }
      // The lowest quality samples the first layer only and tints it towards the others' colours.
      std::array<Vec4, 4> means{};
      if (s.vertexLight) {
        for (int i = 0; i < 4; ++i)
          means[i] = i < static_cast<int>(layers.size()) && layers[i].diffuseTexture ? meanColour(layers[i].diffuseTexture->picture) : Vec4(1);
        glBindSampler(kUnitLayer0, nearestSampler());
      }
      const Vec3 origin = t->transform().position();
      const Mat4 model = glm::translate(Mat4(1), origin);
      std::vector<const Program*> ready;  // programs given this terrain's uniforms
      GpuTerrain* g = terrainMesh(t->terrainData);
      for (const auto& c : g->chunks) {
        const Bounds bounds{c.bounds.min + origin, c.bounds.max + origin};
        if (!f.sees(bounds)) continue;
        const int lamps = lampsFor(bounds);
        const Program* p = use(Pass::Terrain, lamps);
        if (!p) break;
        if (std::find(ready.begin(), ready.end(), p) == ready.end()) {
          ready.push_back(p);
          const Vec4 white(1);
          glUniform4fv(p->u.color, 1, &white[0]);
          const Vec3 none(0);
          glUniform3fv(p->u.emission, 1, &none[0]);
          glUniform2fv(p->u.layerTile, 4, &tiles[0][0]);
          if (s.vertexLight) glUniform4fv(p->u.layerMean, 4, &means[0][0]);
          glUniform1i(p->u.layerCount, std::clamp(static_cast<int>(layers.size()), 1, 4));
          p->setModel(model);
        }
        uploadLamps(*p, lamps);
        if (s.vertexLight) draw(g->vao, c.coarseCount, g->indexType, false, c.coarseFirst);
        else draw(g->vao, c.count, g->indexType, false, c.first);
      }
      glBindSampler(kUnitLayer0, 0);
    }

    // The sky behind everything, shaded only where no surface or terrain was drawn (the far plane
    // passes LEQUAL).
    if (cam.clearFlags == CameraClear::Sky && hasSky) {
      drawSky(s, viewProj);
      current = nullptr;
    }

    // Transparent meshes, far to near.
    if (!s.transparents.empty()) {
      std::vector<std::pair<float, MeshRenderer*>> order;
      for (MeshRenderer* r : s.transparents) {
        const Bounds b = r->worldBounds();
        if (f.sees(b)) order.push_back({glm::distance(b.center(), eye), r});
      }
      std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (auto& [d, r] : order)
        if (GpuMesh* g = mesh(r->mesh))
          drawMesh(Pass::Lit, *r->material, r->worldBounds(), r->transform().localToWorld(), g->vao, g->indexCount, g->indexType);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }

    glBindSampler(kUnitMain, 0);
    drawParticles(s, cam, viewProj);
    glDisable(GL_SCISSOR_TEST);
  }

  void drawParticles(const FrameScene& s, const Camera& cam, const Mat4& viewProj) {
    if (s.particles.empty()) return;
    const Vec3 right = cam.transform().right(), up = cam.transform().up();
    bool prepared = false;
    for (const BillboardSource* src : s.particles) {
      billboards.clear();
      src->collectBillboards(billboards);
      auto& v = billboardScratch;
      v.clear();
      for (const Billboard& b : billboards) {
        if (b.size <= 0 || b.color.a <= 0) continue;
        // Turned about the view axis, stretched along the screen's up for streaks.
        const float a = glm::radians(b.rotation), ca = std::cos(a), sa = std::sin(a);
        const Vec3 r = (right * ca + up * sa) * (b.size * 0.5f);
        const Vec3 u = (up * ca - right * sa) * (b.size * 0.5f * std::max(b.stretch, 0.01f));
        const Vec3 corners[4] = {b.position - r - u, b.position + r - u, b.position + r + u, b.position - r + u};
        static constexpr float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k : order)
          v.insert(v.end(), {corners[k].x, corners[k].y, corners[k].z, uvs[k][0], uvs[k][1], b.color.r, b.color.g,
                             b.color.b, b.color.a});
      }
      if (v.empty() || !billboardProg()) continue;
      if (!prepared) {
        prepared = true;
        glUseProgram(billboardProgram);
        glUniformMatrix4fv(glGetUniformLocation(billboardProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        const Vec3 eye = cam.transform().position();
        glUniform3fv(glGetUniformLocation(billboardProgram, "uCameraPos"), 1, &eye[0]);
        glUniform4fv(glGetUniformLocation(billboardProgram, "uFogColor"), 1, &s.fogColor[0]);
        const Vec2 fog = s.settings->fog ? Vec2(cam.farClipPlane * s.settings->fogStart, cam.farClipPlane) : Vec2(0);
        glUniform2fv(glGetUniformLocation(billboardProgram, "uFogRange"), 1, &fog[0]);
        // Smoke and rain take the light of the scene, so they are dim at night.
        const Vec3 light = glm::min(s.ambient + s.sun.color * 0.6f, Vec3(1.2f));
        glUniform3fv(glGetUniformLocation(billboardProgram, "uLight"), 1, &light[0]);
        glUniform1i(glGetUniformLocation(billboardProgram, "uTex"), kUnitMain);
        glBindVertexArray(billboardVao);
        glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
      }
      glUniform1i(glGetUniformLocation(billboardProgram, "uTextured"), src->texture ? 1 : 0);
      glActiveTexture(GL_TEXTURE0 + kUnitMain);
      glBindTexture(GL_TEXTURE_2D, texture(src->texture));
      if (src->blend == BillboardBlend::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 9));
      ++stats.drawCalls;
      stats.triangles += v.size() / 27;
    }
    if (prepared) {
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
  }

  void render(World& world) {
    stats = {};
    const int w = std::max(window.drawableWidth(), 1), h = std::max(window.drawableHeight(), 1);
    Screen& screen = world.get<Screen>() ? *world.get<Screen>() : world.emplace<Screen>();
    screen.width = w;
    screen.height = h;
    screen.softwareRenderer = software;
    screen.cpuCores = cores;
    // Keep-screen-awake is SDL's screen saver switch, applied when it changes.
    if (screen.keepAwake != keptAwake) {
      keptAwake = screen.keepAwake;
      window.setScreenSaverAllowed(!keptAwake);
    }
    const QualityLevel q = qualityLevel(screen.drawnQualityLevel());
    // Multisampled scenes are resolved by a same-size blit, so they are drawn at full size.
    const float full = q.multisamples > 0 ? 1.0f : q.sceneScale(w, h);
    // The level's own size holds the target; a dynamic resolution draws into part of it.
    float scale = full;
    if (q.dynamicResolution) {
      const int now[3] = {screen.drawnQualityLevel(), w, h};
      if (!std::equal(now, now + 3, dynamicFor)) {
        dynamic.reset();
        std::copy(now, now + 3, dynamicFor);
      }
      scale = dynamic.scale(full);
    }
    auto pixels = [](int size, float f) { return std::max(static_cast<int>(std::lround(static_cast<float>(size) * f)), 1); };
    const int sw = pixels(w, scale), sh = pixels(h, scale);
    const GLuint frame = frameTarget(w, h);
    const GLuint target = sw == w && sh == h ? sceneTarget(frame, w, h, w, h, q.multisamples)
                                             : sceneTarget(frame, w, h, pixels(w, full), pixels(h, full), q.multisamples);
    frameW = w;
    frameH = h;
    stats.sceneWidth = sw;
    stats.sceneHeight = sh;

    FrameScene s;
    s.vertexLight = q.vertexLighting;
    collect(world, s);
    updateStaticBatches(s.statics);
    updateDynamicBatches(s.dynamics);
    stats.staticBatches = static_cast<int>(batches.size());

    // An interface that covers the whole screen with an opaque colour (a loading screen) hides the
    // 3D scene: no camera draws, nor the shadow map or the stretch to the window.
    const bool covered = ui->prepare(world, w, h);
    std::vector<Camera*> cams;
    for (Camera* c : world.findObjectsOfType<Camera>())
      if (c->enabled() && !covered) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    stats.cameras = static_cast<int>(cams.size());
    // The shadow map covers the ground of the picture the player sees: that of the last camera to
    // paint the whole screen (an on-foot or hitch view over the follow camera), not an inset.
    Camera* shadowCam = nullptr;
    for (Camera* c : cams)
      if (c->clearFlags != CameraClear::Depth && c->clearFlags != CameraClear::Nothing && c->rect.x <= 0 &&
          c->rect.y <= 0 && c->rect.x + c->rect.z >= 1 && c->rect.y + c->rect.w >= 1)
        shadowCam = c;
    if (!shadowCam) shadowCam = Camera::main();
    if (!shadowCam && !cams.empty()) shadowCam = cams.back();
    s.shadowCamera = shadowCam;
    if (!covered) shadowPass(s, q, shadowCam);

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, sw, sh);
    // Only the part drawn this frame is cleared.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, sw, sh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (q.multisamples > 0) glEnable(GL_MULTISAMPLE);
    for (Camera* c : cams) {
      const int vx = static_cast<int>(std::lround(c->rect.x * sw)), vy = static_cast<int>(std::lround(c->rect.y * sh));
      const int vw = std::max(static_cast<int>(std::lround(c->rect.z * sw)), 1);
      const int vh = std::max(static_cast<int>(std::lround(c->rect.w * sh)), 1);
      drawCamera(s, *c, vx, vy, vw, vh);
    }

    if (target != frame && !covered) upscale(frame, sw, sh, w, h, q.smoothUpscale && (sw != w || sh != h));

    if (!firstFrameDrawn) startup::mark("first frame: 3D");
    // The interface, at full size on top.
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    stats.drawCalls += ui->paint([this](const std::shared_ptr<const Picture>& p, bool smooth) {
      return picture(p, false, smooth, false);
    });

    if (!firstFrameDrawn) startup::mark("first frame: interface");
    firstFrameDrawn = true;
    ahead.reset();
    stats.picturesSearched = ui->picturesSearched();
    stats.scenePrograms = sceneProgramsBuilt;
    stats.interfacePrograms = ui->programsBuilt();
    serveCaptures();
    collectGarbage();
  }

  std::shared_ptr<Picture> read() const {
    if (frameW <= 0 || frameH <= 0) return nullptr;
    auto pic = Picture::make(frameW, frameH);
    std::vector<std::uint8_t> raw(pic->rgba.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
    glReadBuffer(frameFbo ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frameW, frameH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const std::size_t row = static_cast<std::size_t>(frameW) * 4;
    for (int y = 0; y < frameH; ++y)
      std::memcpy(&pic->rgba[static_cast<std::size_t>(y) * row], &raw[static_cast<std::size_t>(frameH - 1 - y) * row], row);
    // The window has no transparency.
    for (std::size_t i = 3; i < pic->rgba.size(); i += 4) pic->rgba[i] = 255;
    ++pic->revision;
    return pic;
  }

  void serveCaptures() {
    if (captures.empty()) return;
    auto pending = std::move(captures);
    captures.clear();
    auto pic = read();
    for (auto& c : pending) {
      const bool ok = pic && writePng(*pic, c.path);
      if (c.done) c.done(ok);
    }
  }
};

GlRenderer::GlRenderer(std::unique_ptr<Window> window) : impl_(std::make_unique<Impl>(std::move(window))) {
  impl_->window.makeCurrent();
  impl_->ready = impl_->build();
  startup::mark("renderer");
  if (impl_->ready)
    hf::log("Renderer: OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)), impl_->window.glRenderer());
  // The software rasteriser's drawing threads exist once the context does.
  impl_->software = isSoftwareRenderer(impl_->window.glRenderer());
  impl_->cores = static_cast<int>(usableCores().size());
  if (impl_->software) spreadRasterThreads();
}

// The Impl releases its GL objects first, then the window it owns closes.
GlRenderer::~GlRenderer() = default;

Window& GlRenderer::window() const { return impl_->window; }

void GlRenderer::finish() const { glFinish(); }

bool GlRenderer::ready() const { return impl_->ready; }

std::unique_ptr<FirstFrameAhead> GlRenderer::prepareFirstFrame(World& world) {
  auto paint = [](const TextureRef& t) {
    if (t && t->picture) t->picture->ensurePixels();
  };
  for (MeshRenderer* r : world.findObjectsOfType<MeshRenderer>())
    if (r->enabled() && r->material) paint(r->material->mainTexture());
  for (Terrain* t : world.findObjectsOfType<Terrain>())
    if (t->enabled() && t->terrainData)
      for (const auto& layer : t->terrainData->layers) paint(layer.diffuseTexture);
  return FirstFrameAhead::make(world);
}

void GlRenderer::takeFirstFrame(std::unique_ptr<FirstFrameAhead> ahead) {
  if (!ahead || impl_->firstFrameDrawn || !impl_->ui) return;
  impl_->ui->adopt(*ahead);
  impl_->ahead = std::move(ahead);
}

void GlRenderer::onRender(World& world) { render(world); }

void GlRenderer::render(World& world) {
  if (impl_->ready) impl_->render(world);
}

const RenderStats& GlRenderer::stats() const { return impl_->stats; }

void GlRenderer::frameTook(double seconds) { impl_->dynamic.frameTook(seconds); }

std::shared_ptr<Picture> GlRenderer::readPixels() const { return impl_->read(); }

bool GlRenderer::captureNow(const std::string& path) const {
  auto pic = impl_->read();
  return pic && writePng(*pic, path);
}

void GlRenderer::captureNextFrame(std::string path, std::function<void(bool)> done) {
  impl_->captures.push_back({std::move(path), std::move(done)});
}

bool writePng(const Picture& p, const std::string& path) {
  if (p.empty() || p.rgba.size() < p.byteSize()) {
    hf::log("Screenshot {}: no picture", path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), p.width, p.height, p.channels(), p.rgba.data(), p.width * p.channels())) {
    hf::log("Screenshot {}: cannot write the file", path);
    return false;
  }
  return true;
}

}  // namespace hf
