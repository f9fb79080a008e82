#pragma once
// Draws a world into the window with OpenGL 3.3: every active camera in depth order (sky, terrain,
// meshes, particles, fog towards the far clip), the sun's soft shadows, then the interface on top.
// Static renderers are merged per material and area into a few large draws.
#include "engine/core/Log.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/platform/ScreenCapture.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace hf {

class Window;
struct FirstFrameAhead;

struct RenderStats {
  int drawCalls = 0;        // all draws of the frame, shadow pass included
  int shadowDrawCalls = 0;
  std::size_t triangles = 0;        // drawn for the cameras
  std::size_t shadowTriangles = 0;  // drawn into the shadow map
  int staticBatches = 0;    // merged static draws in memory
  int cameras = 0;
  int scenePrograms = 0;    // variants of the scene shader built so far (each costs the driver memory)
  int interfacePrograms = 0;  // the interface's programs built so far
  int sceneWidth = 0;       // pixels of the 3D scene after the resolution scale
  int sceneHeight = 0;
  int texturesUploaded = 0;   // pictures sent to the GPU this frame
  int texturesMadeAhead = 0;  // of those, the ones whose levels were made before the frame
  int picturesSearched = 0;   // pictures the interface searched for a clear middle or a whole cover this frame
};

class GlRenderer : public Subsystem {
 public:
  // Takes the window, so that GL objects are released while its context still exists.
  explicit GlRenderer(std::unique_ptr<Window> window);
  ~GlRenderer() override;

  // False when a shader failed to build (logged); nothing is drawn then.
  bool ready() const;
  // Paints the generated pictures that the next frame of `world` uploads (the textures of its
  // enabled renderers and terrains, the sprites of its interface) and that are not painted yet, and
  // makes what the interface's pictures and texts need before the GPU takes them (see
  // FirstFrameAhead). Needs no GL context: a windowed run does it beside the window's opening
  // instead of in the first frame, and hands the result to takeFirstFrame.
  static std::unique_ptr<FirstFrameAhead> prepareFirstFrame(World& world);
  // Uses what prepareFirstFrame made in the first frame (nothing once a frame is drawn); what that
  // frame does not use is let go after it.
  void takeFirstFrame(std::unique_ptr<FirstFrameAhead> ahead);
  void onRender(World& world) override;
  // Draws one frame of `world` into the window's back buffer.
  void render(World& world);
  const RenderStats& stats() const;
  // How long the last frame took to make, its wait for a frame limiter left out: a level with a
  // dynamic resolution draws the next ones smaller or larger to keep within its time.
  void frameTook(double seconds);
  Window& window() const;
  // Waits until the GPU has drawn everything asked so far (frame timings).
  void finish() const;

  // The frame just drawn, top row first: read it before the window swaps its buffers.
  std::shared_ptr<Picture> readPixels() const;
  // Writes the frame just drawn as a PNG (before the swap); false (logged) when it cannot.
  bool captureNow(const std::string& path) const;
  // Writes the next frame drawn, then tells `done` whether it worked.
  void captureNextFrame(std::string path, std::function<void(bool)> done = {});

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Screenshots for scripts. A script asks between two frames, when the window has already shown the
// last one, so the picture is taken of the frame drawn next (the state the script reached); a file
// that cannot be written is logged then.
class GlScreenCapture : public ScreenCapture {
 public:
  explicit GlScreenCapture(GlRenderer& renderer) : renderer_(renderer) {}
  bool capture(const std::string& path) override {
    if (!renderer_.ready()) return false;
    renderer_.captureNextFrame(path, [path](bool ok) {
      if (ok) hf::log("Screenshot {}", path);
    });
    return true;
  }

 private:
  GlRenderer& renderer_;
};

// Writes RGBA pixels (top row first) as a PNG file; false (and one log line) on failure.
bool writePng(const Picture& picture, const std::string& path);

}  // namespace hf
