/*
 * Turns pairs of GLSL sources into linked GL programs and holds the sources themselves: lit scene,
 * shadow map, sky, particles, upscale and interface. A pair of strings goes into buildProgram,
 * which compiles each stage through compile, links them and hands back a program name, or 0 after
 * logging the driver's message. The sources have no #version line and test macros such as
 * SHADOW_TAPS, LAMPS and VERTEX_LIGHT, so the caller puts the version and the defines in front.
 * Varyings appear and vanish with those macros, so both stages of a program need the same set. No
 * state is kept between calls.
 */
#include "engine/backend/GlShaders.h"

#include "engine/core/Log.h"

#include <vector>

namespace hf::gl {
namespace {

// Compiles one stage and returns its shader, which the caller then owns. The result 0 is never a
// valid shader name, so buildProgram can use it as its failure mark. `name` only labels the log
// line; both stages of a program share it, so the driver's message has to show which one failed.
GLuint compile(const char* name, GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  // glShaderSource takes an array of strings, hence a named pointer whose address can be passed.
  // Without lengths GL reads up to the terminating NUL, and it copies the text during the call, so
  // `source` need not outlive it.
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  // Starting from 0 makes a query that writes nothing count as a failure: if glCreateShader
  // returned 0, `ok` stays 0 and the error path below is taken.
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The spare byte keeps the buffer non-empty and NUL-terminated even when the driver reports no
    // log. With len 0 the vector holds one zero, GL writes nothing, and the log line ends in an
    // empty message.
    std::vector<char> info(static_cast<std::size_t>(len) + 1, 0);
    glGetShaderInfoLog(s, len, nullptr, info.data());
    hf::log("Shader {} does not compile: {}", name, info.data());
    // The shader is released here because the caller receives only 0 and has no name left to
    // delete.
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Needs a current GL context on the calling thread. The caller owns the returned program and must
// delete it while that context still exists. Attribute slots come from the layout(location)
// qualifiers in the vertex sources, so nothing is bound before linking; a vertex buffer's layout
// has to follow those numbers.
GLuint buildProgram(const char* name, const std::string& vertex, const std::string& fragment) {
  // Both stages are compiled before either result is checked, so one run logs the errors of both.
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment);
  // One stage may have compiled although the other failed; the good one is deleted here, or it
  // would leak.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The shaders are still attached, so GL only marks them for deletion and frees them together
  // with the program. From here on the program is the one object to look after.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  // Two stages that compile can still fail here, typically when the fragment stage reads an `in`
  // that the vertex stage does not write. Building only one of the scene's stages with
  // VERTEX_LIGHT, for instance, leaves vSunLight without a source.
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> info(static_cast<std::size_t>(len) + 1, 0);
    glGetProgramInfoLog(p, len, nullptr, info.data());
    hf::log("Shader {} does not link: {}", name, info.data());
    // Deleting the program also detaches and frees the two shaders marked above.
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Lit surfaces (unlit ones too, under a white ambient light without sun or lamps), and the terrain
// (TERRAIN: four layers blended by per-vertex weights).
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aWeights;
layout(location = 4) in vec4 aColor;  // baked material colour of merged draws, white otherwise
uniform mat4 uModel;
uniform mat3 uNormalMatrix;  // inverse transpose of the model's 3x3, for scaled objects
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightClip;
#if SHADOW_CASCADES > 1
uniform mat4 uNearLightViewProj;
out vec4 vNearLightClip;
#endif
out vec4 vWeights;
out vec4 vColor;
#ifdef VERTEX_LIGHT
// The sun and the sky light each vertex; pixels only blend them, look up the shadow and fog.
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowTexel;
out vec3 vAmbientLight;
out vec3 vSunLight;
out vec3 vShadowCoord;  // shadow map position and biased depth
out float vViewDepth;   // metres ahead of the camera, for the fog
#ifdef TERRAIN
uniform vec4 uLayerMean[4];  // average colour of each layer's texture
uniform int uLayerCount;
out vec4 vTint;              // the first layer's texture times this stands for the blend of all
#endif
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vColor = aColor;
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vWeights = aWeights;
  vLightClip = uLightViewProj * world;
#if SHADOW_CASCADES > 1
  vNearLightClip = uNearLightViewProj * world;
#endif
  gl_Position = uViewProj * world;
#ifdef VERTEX_LIGHT
  vec3 n = normalize(vNormal);
  float facing = max(dot(n, -uSunDir), 0.0);
  vAmbientLight = uAmbient;
  vSunLight = uSunColor * facing;
  float bias = uShadowTexel * (1.5 + 3.0 * (1.0 - facing));
  vShadowCoord = vLightClip.xyz / vLightClip.w * 0.5 + 0.5 - vec3(0.0, 0.0, bias);
  vShadowCoord.x /= float(SHADOW_CASCADES);  // the whole distance's map is the first of the row
  vViewDepth = gl_Position.w;
#ifdef TERRAIN
  vec4 w = max(aWeights, vec4(0.0));
  w /= max(w.x + w.y + w.z + w.w, 1e-4);
  // As in the full blend, layers the terrain does not have add nothing.
  if (uLayerCount < 4) w.w = 0.0;
  if (uLayerCount < 3) w.z = 0.0;
  if (uLayerCount < 2) w.y = 0.0;
  vec4 blend = uLayerMean[0] * w.x + uLayerMean[1] * w.y + uLayerMean[2] * w.z + uLayerMean[3] * w.w;
  vTint = blend / max(uLayerMean[0], vec4(1.0 / 255.0));
#endif
#endif
}
)";

// Pairs with kSceneVertex. Outside VERTEX_LIGHT, SHADOW_TAPS must be 0 or odd: 3 gives offsets -1
// to 1, nine samples divided by 9, whereas 4 would take 25 samples and divide by 16. LAMPS may not
// exceed 8, the size of the lamp arrays. A lamp fades with the square of the remaining range: at
// half its range, 0.5 * 0.5 = 0.25. A cone's edge softens over the first quarter from its cosine
// to 1, so 0.8 reaches full light at 0.85; a point lamp's -2 fails the -1.5 test and skips this.
// Back faces are lit with the normal turned round.
const char* const kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightClip;
in vec4 vWeights;
in vec4 vColor;
#if SHADOW_CASCADES > 1
in vec4 vNearLightClip;
uniform float uNearScale;  // the near map's texel over the whole distance's, on the ground
#endif
#ifdef VERTEX_LIGHT
in vec3 vAmbientLight;
in vec3 vSunLight;
in vec3 vShadowCoord;
in float vViewDepth;
#ifdef TERRAIN
in vec4 vTint;
#endif
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec2 uTexScale;
uniform sampler2D uMainTex;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec2 uLayerTile[4];
uniform int uLayerCount;
uniform bool uTextured;       // false: the material's colour alone, no texture fetch
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform vec3 uSunDir;         // direction the light travels
uniform vec3 uSunColor;       // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec2 uFogRange;       // start, end (metres); end <= start: no fog
uniform vec4 uPointPos[8];    // xyz position, w range
uniform vec4 uPointColor[8];  // rgb colour times intensity, w cos of the half cone (-2: point)
uniform vec3 uPointDir[8];
out vec4 fragColor;

// SHADOW_TAPS (samples per side of the filter) and LAMPS (how many lamps light the draw) are
// compiled in, so that a draw without shadows or lamps pays nothing for them, and the lamps' loop
// unrolls: a software rasteriser reads a uniform array at a varying index lane by lane. VERTEX_LIGHT (the lowest quality) lights vertices and
// leaves pixels one shadow look-up, the blend and the fog.
// SHADOW_CASCADES maps lie side by side in uShadowMap, each uShadowTexel (of its own width) a side:
// first that of the whole shadow distance, then that of the ground nearest the camera (read where
// it covers the point, its filter included).
float shadowFactor(vec3 n) {
#if SHADOW_TAPS == 0
  return 1.0;
#elif defined(VERTEX_LIGHT)
  vec3 p = vShadowCoord;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  return mix(1.0, texture(uShadowMap, p), uShadowStrength);
#else
  vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
  float slope = 1.0 - max(dot(n, -uSunDir), 0.0);
  float bias = uShadowTexel * (1.5 + 3.0 * slope);
  const int half_ = SHADOW_TAPS / 2;
#if SHADOW_CASCADES > 1
  // Within a map the filter's taps (and their blend) stay clear of its neighbour's texels.
  float edge = uShadowTexel * float(half_ + 1);
  vec3 q = vNearLightClip.xyz / vNearLightClip.w * 0.5 + 0.5;
  float cascade = 0.0;
  if (q.x > edge && q.x < 1.0 - edge && q.y > edge && q.y < 1.0 - edge && q.z < 1.0) {
    p = q;
    bias *= uNearScale;  // the same slope in finer texels
    cascade = 1.0;
  } else if (p.x <= edge || p.x >= 1.0 - edge || p.y <= edge || p.y >= 1.0 - edge || p.z >= 1.0) {
    return 1.0;
  }
  p.x = (p.x + cascade) / float(SHADOW_CASCADES);
  vec2 step_ = vec2(uShadowTexel / float(SHADOW_CASCADES), uShadowTexel);
#else
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  vec2 step_ = vec2(uShadowTexel);
#endif
  float lit = 0.0;
  for (int y = -half_; y <= half_; ++y)
    for (int x = -half_; x <= half_; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * step_, p.z - bias));
  lit /= float(SHADOW_TAPS * SHADOW_TAPS);
  return mix(1.0, lit, uShadowStrength);
#endif
}

void main() {
#if defined(TERRAIN) && defined(VERTEX_LIGHT)
  vec4 base = texture(uLayer0, vUv / uLayerTile[0]) * vTint * uColor;
#elif defined(TERRAIN)
  vec4 w = max(vWeights, vec4(0.0));
  w /= max(w.x + w.y + w.z + w.w, 1e-4);
  // Layers the terrain does not have are not sampled.
  vec4 base = texture(uLayer0, vUv / uLayerTile[0]) * w.x;
  if (uLayerCount > 1) base += texture(uLayer1, vUv / uLayerTile[1]) * w.y;
  if (uLayerCount > 2) base += texture(uLayer2, vUv / uLayerTile[2]) * w.z;
  if (uLayerCount > 3) base += texture(uLayer3, vUv / uLayerTile[3]) * w.w;
  base *= uColor;
#else
  vec4 base = (uTextured ? texture(uMainTex, vUv * uTexScale) * uColor : uColor) * vColor;
#endif
#ifdef ALPHA_TEST
  if (base.a < 0.5) discard;
#endif
  vec3 color;
#if defined(VERTEX_LIGHT) && LAMPS == 0
  color = base.rgb * (vAmbientLight + vSunLight * shadowFactor(vec3(0.0)));
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
#ifdef VERTEX_LIGHT
  vec3 light = vAmbientLight + vSunLight * shadowFactor(n);
#else
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0) * shadowFactor(n);
#endif
#if LAMPS > 0
  for (int i = 0; i < LAMPS; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    fall *= fall;
    if (uPointColor[i].w > -1.5) {
      float c = dot(-l, uPointDir[i]);
      fall *= smoothstep(uPointColor[i].w, mix(uPointColor[i].w, 1.0, 0.25), c);
    }
    light += uPointColor[i].rgb * max(dot(n, l), 0.0) * fall;
  }
#endif
  color = base.rgb * light;
#endif
  color += uEmission;
  if (uFogRange.y > uFogRange.x) {
#ifdef VERTEX_LIGHT
    float d = vViewDepth;  // depth rather than distance: it interpolates exactly across big triangles
#else
    float d = distance(vWorld, uCameraPos);
#endif
    float f = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    color = mix(color, uFogColor.rgb, f);
  }
  fragColor = vec4(color, base.a);
}
)";

// Writes depth from the light's view, using the uModel and uLightViewProj that kSceneVertex uses
// to look it up; the two must match for a draw, or its shadow shifts. The position sits at
// location 0 as in the scene, so the same vertex buffers fit.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

// The depth written by the rasteriser is what the scene compares against; the colour carries
// nothing. There is no alpha test here, so a cut-out surface drawn with this program casts the
// shadow of its whole triangles.
const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The sky: a full-screen triangle at the far plane, drawn after the opaque scene; each pixel looks up
// its view direction. SKY_GRID (the lowest quality) covers the screen with a grid instead, colours the
// gradient at its corners and leaves pixels only the sun.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uGround;
out vec3 vDir;
out vec3 vGradient;
vec3 gradient(vec3 d) {
  // Both halves leave the horizon colour smoothly, so there is no seam where they meet.
  if (d.y >= 0.0) return mix(uHorizon.rgb, uTop.rgb, 1.0 - exp(-d.y * 3.0));
  return mix(uHorizon.rgb, uGround.rgb, 1.0 - exp(d.y * 6.0));
}
#ifdef SKY_GRID
const int kColumns = 16;
const int kRows = 12;
#endif
void main() {
#ifdef SKY_GRID
  const ivec2 corners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  int cell = gl_VertexID / 6;
  ivec2 c = ivec2(cell % kColumns, cell / kColumns) + corners[gl_VertexID % 6];
  vec2 p = vec2(c) / vec2(kColumns, kRows) * 2.0 - 1.0;
#else
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
#endif
  vec4 farPoint = uInvViewProj * vec4(p, 1.0, 1.0);
  vec4 nearPoint = uInvViewProj * vec4(p, -1.0, 1.0);
  vDir = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
#ifdef SKY_GRID
  vGradient = gradient(normalize(vDir));
#else
  vGradient = vec3(0.0);
#endif
  // Just inside the far plane, so that it passes where the depth buffer is still clear.
  gl_Position = vec4(p, 0.99999, 1.0);
}
)";

// The gradient's factors 3 and 6 repeat those of gradient() in kSkyVertex; change them together,
// or the two qualities show different skies. uToSun must have unit length, as its dot product is
// taken for a cosine; the clamp keeps rounding from pushing acos out of its domain. With uSunSize
// 0.05 the disc fades out between angles 0.0425 and 0.05. At angle 0.2 the full glow is 0.35 *
// exp(-1), about 0.129, and the grid's form, with t about 0.02, gives 0.35 / 2.7, about 0.130. The
// size test also prevents a division by zero.
const char* const kSkyFragment = R"(
in vec3 vDir;
in vec3 vGradient;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uGround;
uniform vec4 uSun;
uniform float uSunSize;
uniform vec3 uToSun;
out vec4 fragColor;
void main() {
  vec3 d = normalize(vDir);
#ifdef SKY_GRID
  vec3 c = vGradient;
  if (uSun.a > 0.0 && uSunSize > 0.0) {
    // t = 1 - cos(angle), about half the angle squared: the disc's edge and a glow that falls off
    // like the full sky's, without the angle itself.
    float t = 1.0 - dot(d, uToSun);
    float s2 = uSunSize * uSunSize;
    float disc = 1.0 - smoothstep(0.36125 * s2, 0.5 * s2, t);
    float glow = 0.35 / (1.0 + t * 0.2125 / s2);
    c = mix(c, uSun.rgb, clamp((disc + glow) * uSun.a, 0.0, 1.0));
  }
#else
  vec3 c;
  if (d.y >= 0.0) c = mix(uHorizon.rgb, uTop.rgb, 1.0 - exp(-d.y * 3.0));
  else c = mix(uHorizon.rgb, uGround.rgb, 1.0 - exp(d.y * 6.0));
  float a = acos(clamp(dot(d, uToSun), -1.0, 1.0));
  if (uSun.a > 0.0 && uSunSize > 0.0) {
    float disc = 1.0 - smoothstep(uSunSize * 0.85, uSunSize, a);
    float glow = exp(-a / (uSunSize * 4.0)) * 0.35;
    c = mix(c, uSun.rgb, clamp((disc + glow) * uSun.a, 0.0, 1.0));
  }
#endif
  fragColor = vec4(c, 1.0);
}
)";

// Camera-facing particle squares built on the CPU: world position, uv, colour.
const char* const kBillboardVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPosition;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Without a texture, the dot's alpha is one minus the squared distance from the centre: 1 in the
// middle, 0.75 halfway to an edge, 0 at the edge, with the corners clamped to 0. Fog changes the
// colour but not the alpha, so a far particle takes the fog's tint and keeps its coverage. For a
// range of 50 to 150, a particle at 75 is a quarter fogged. The colour is not multiplied by alpha,
// which the blend function must allow for.
const char* const kBillboardFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uLight;
uniform sampler2D uTex;
uniform int uTextured;  // 0: a soft round dot
out vec4 fragColor;
void main() {
  vec2 q = vUv * 2.0 - 1.0;
  vec4 t = uTextured != 0 ? texture(uTex, vUv) : vec4(1.0, 1.0, 1.0, clamp(1.0 - dot(q, q), 0.0, 1.0));
  float soft = t.a;
  vec3 c = vColor.rgb * t.rgb * uLight;
  if (uFogRange.y > uFogRange.x) {
    float f = clamp((distance(vWorld, uCameraPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    c = mix(c, uFogColor.rgb, f);
  }
  fragColor = vec4(c, vColor.a * soft);
}
)";

// The scene's picture stretched over the window: one triangle past the window's corners; uScale is
// the part of the picture drawn this frame (a dynamic resolution draws into its lower-left part).
const char* const kUpscaleVertex = R"(
uniform vec2 uScale;
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p * uScale;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The window's right and top edges fall at p = 1 in kUpscaleVertex, so with uScale 0.5 just the
// lower-left half of the picture is read in each direction. Alpha is forced to 1, whatever
// blending left in the scene's picture.
const char* const kUpscaleFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uPicture, vUv).rgb, 1.0); }
)";

// Interface quads in screen pixels (top-left origin): position, uv, colour.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Premultiplying uses the final alpha, texture times vertex colour, so it has to come after that
// product. A colour of 0.8 at alpha 0.5 leaves as 0.4 when uPremultiply is 1 and as 0.8 when it is
// 0. The blend function must match the choice, or alpha is applied twice or not at all.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uPremultiply;  // 1: colour times alpha, for a picture that is laid over the frame later
out vec4 fragColor;
void main() {
  fragColor = texture(uTex, vUv) * vColor;
  fragColor.rgb *= mix(1.0, fragColor.a, uPremultiply);
}
)";

// Gives what kUiFragment would give with a plain white texture, and shares kUiVertex with it. Keep
// the premultiply rule the same in both, so that plain panels and textured quads blend alike in
// one pass.
const char* const kUiPlainFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform float uPremultiply;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * mix(1.0, vColor.a, uPremultiply), vColor.a); }
)";

}  // namespace hf::gl
