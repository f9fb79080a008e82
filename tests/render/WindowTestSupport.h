#pragma once
// A hidden window with the GL renderer over a fresh test world; frames are drawn on demand and
// read back as pictures.
#include "engine/backend/GlRenderer.h"
#include "engine/backend/Window.h"
#include "engine/core/Picture.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace hf::test {

class WindowTest : public WorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs one frame of the world (which draws it) and reads the frame back.
  std::shared_ptr<Picture> drawFrame();
  // A hidden window of kWidth x kHeight with its own GL context, made current (null: failed).
  static std::unique_ptr<Window> openWindow();
  // A camera at the origin looking along +Z.
  Camera* addCamera(float fieldOfView = 60, float farClip = 100);
  static Vec4 pixel(const Picture& p, int x, int y);
  static Vec4 pixel(const Picture& p, Vec2 at) { return pixel(p, static_cast<int>(at.x), static_cast<int>(at.y)); }
  static bool near(const Vec4& a, const Vec4& b, float tolerance = 0.06f);

  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  Window* window_ = nullptr;  // owned by the renderer
  GlRenderer* renderer_ = nullptr;
};

}  // namespace hf::test
