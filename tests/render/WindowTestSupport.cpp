#include "WindowTestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"

#include <cmath>

namespace hf::test {

std::unique_ptr<Window> WindowTest::openWindow() {
  WindowOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.hidden = true;
  o.vsync = false;
  std::string error;
  auto window = Window::open(o, &error);
  EXPECT_TRUE(window) << error;
  return window;
}

void WindowTest::SetUp() {
  WorldTest::SetUp();
  auto window = openWindow();
  ASSERT_TRUE(window);
  window_ = window.get();
  renderer_ = &w().provide<GlRenderer>(std::make_unique<GlRenderer>(std::move(window)));
  ASSERT_TRUE(renderer_->ready());
  // Full resolution without multisampling, so that pixels land where the maths says.
  w().emplace<Screen>().qualityLevel = 1;
}

void WindowTest::TearDown() {
  // The renderer and its window go with the world.
  world_.reset();
  WorldTest::TearDown();
}

std::shared_ptr<Picture> WindowTest::drawFrame() {
  frames(1);
  auto pic = renderer_->readPixels();
  // As the game loop does: the window shows the frame, and takes a new size at the swap.
  window_->swap();
  return pic;
}

Camera* WindowTest::addCamera(float fieldOfView, float farClip) {
  Camera* cam = nullptr;
  w().build([&] {
    auto* o = w().createObject("Main Camera");
    o->setTag("MainCamera");
    cam = o->addComponent<Camera>();
    cam->fieldOfView = fieldOfView;
    cam->farClipPlane = farClip;
  });
  return cam;
}

Vec4 WindowTest::pixel(const Picture& p, int x, int y) {
  const auto* px = p.pixel(x, y);
  return Vec4(px[0], px[1], px[2], px[3]) / 255.0f;
}

bool WindowTest::near(const Vec4& a, const Vec4& b, float tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace hf::test
