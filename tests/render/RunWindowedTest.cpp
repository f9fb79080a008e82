// The windowed run's start: the world is made ready beside the window and then played, and what
// goes wrong while it is made ends the run as it would have before the window opened.
#include "engine/backend/GlRenderer.h"
#include "engine/backend/RunWindowed.h"
#include "engine/backend/Window.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace hf::test {
namespace {

// Counts its frames and ends the run after a few.
class FrameCounter : public Component {
 public:
  int started = 0, updates = 0;
  void onStart() override { ++started; }
  void onUpdate() override {
    if (++updates == 3) world().requestQuit();
  }
};

struct RunWindowedTest : WorldTest {
  WindowOptions window() const {
    WindowOptions o;
    o.width = 160;
    o.height = 120;
    o.hidden = true;
    o.vsync = false;
    return o;
  }
  WindowedRun run() const {
    WindowedRun r;
    r.mute = true;
    r.seconds = 10;  // a bound only: the counter quits after three frames
    r.maxFramesPerSecond = 0;
    return r;
  }
};

TEST_F(RunWindowedTest, TheWorldMadeBesideTheWindowIsWhatTheFramesPlay) {
  WindowedRun r = run();
  FrameCounter* counter = nullptr;
  bool rendererThere = true;
  r.prepare = [&] {
    // Nothing of the window is in the world yet.
    rendererThere = w().get<GlRenderer>() != nullptr;
    counter = w().createObject("Counter")->addComponent<FrameCounter>();
    return 0;
  };
  EXPECT_EQ(runWindowed(w(), window(), r), 0);
  EXPECT_FALSE(rendererThere);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->started, 1);
  EXPECT_EQ(counter->updates, 3);
  EXPECT_NE(w().get<GlRenderer>(), nullptr);
}

TEST_F(RunWindowedTest, AFailedPreparationEndsTheRunBeforeAnyFrame) {
  FrameCounter* counter = w().createObject("Counter")->addComponent<FrameCounter>();
  WindowedRun r = run();
  r.prepare = [] { return 2; };
  EXPECT_EQ(runWindowed(w(), window(), r), 2);
  EXPECT_EQ(counter->updates, 0);
  // An exception thrown while the world is made comes out of the run, as it would without a window.
  r.prepare = []() -> int { throw std::runtime_error("no level file"); };
  EXPECT_THROW(runWindowed(w(), window(), r), std::runtime_error);
  EXPECT_EQ(counter->updates, 0);
}

// A generated picture that the first frame shows is painted beside the window, before that frame;
// one that no frame shows yet (its renderer switched off) is left for when it is needed.
TEST_F(RunWindowedTest, TheFirstFramesGeneratedPicturesArePaintedBesideTheWindow) {
  struct Painted {
    std::atomic<int> times{0};
    std::thread::id by;
  };
  auto generated = [](Painted& record) {
    auto pic = Picture::make(8, 8);
    pic->rgba.clear();
    pic->repaint = [&record](Picture& p) {
      record.by = std::this_thread::get_id();
      ++record.times;
      std::fill(p.rgba.begin(), p.rgba.end(), std::uint8_t{200});
    };
    return std::make_shared<Texture>("Generated", pic);
  };
  Painted shown, hidden;
  WindowedRun r = run();
  int paintedAtStart = -1;
  r.prepare = [&] {
    GameObject* seen = w().createObject("Seen");
    seen->addComponent<MeshRenderer>(Mesh::box(), makeMaterial("Seen", Vec4(1), generated(shown)));
    GameObject* off = w().createObject("Off");
    off->addComponent<MeshRenderer>(Mesh::box(), makeMaterial("Off", Vec4(1), generated(hidden)))->setEnabled(false);
    w().createObject("Counter")->addComponent<FrameCounter>();
    return 0;
  };
  // Its start runs in the first frame's update, before that frame is drawn.
  struct Watch : Component {
    Painted* shown = nullptr;
    int* at = nullptr;
    void onStart() override { *at = shown->times; }
  };
  auto* watch = w().createObject("Watch")->addComponent<Watch>();
  watch->shown = &shown;
  watch->at = &paintedAtStart;
  EXPECT_EQ(runWindowed(w(), window(), r), 0);
  EXPECT_EQ(paintedAtStart, 1) << "painted before the first frame";
  EXPECT_NE(shown.by, std::this_thread::get_id()) << "painted beside the window, not in the first frame";
  EXPECT_EQ(hidden.times, 0);
}

TEST_F(RunWindowedTest, TheFirstFramesInterfacePicturesAreMadeReadyBesideTheWindowAndLookTheSame) {
  // A framed picture, its middle clear, shown large: the first frame takes its texture levels and
  // its clear middle as they were made beside the window. The next frame, the picture changed, makes
  // them itself, and shows the same pixels.
  const std::uint8_t rim[4] = {230, 180, 20, 160};
  auto framed = Picture::make(96, 72);
  for (int y = 0; y < framed->height; ++y)
    for (int x = 0; x < framed->width; ++x)
      if (x < 6 || y < 6 || x >= framed->width - 6 || y >= framed->height - 6) std::copy_n(rim, 4, framed->pixel(x, y));
  // Reads each frame back as it is drawn (provided after the renderer, it renders after it).
  struct Reader : Subsystem {
    std::vector<RenderStats> stats;
    std::vector<std::shared_ptr<Picture>> frames;
    void onRender(World& world) override {
      stats.push_back(world.get<GlRenderer>()->stats());
      frames.push_back(world.get<GlRenderer>()->readPixels());
    }
  };
  struct Changer : Component {
    std::shared_ptr<Picture> picture;
    Reader* reader = nullptr;
    int updates = 0;
    void onStart() override { reader = &world().provide<Reader>(std::make_unique<Reader>()); }
    void onUpdate() override {
      if (++updates == 2) ++picture->revision;  // sent and searched again, in the frame
    }
  };
  Changer* changer = nullptr;
  WindowedRun r = run();
  r.prepare = [&] {
    GameObject* canvas = w().createObject("Canvas");
    canvas->addComponent<Canvas>()->referenceResolution = {160, 120};
    GameObject* o = w().createObject("Framed", canvas);
    o->addComponent<RectTransform>()->place({0.5f, 0.5f}, {0, 0}, {130, 100});
    o->addComponent<Image>()->sprite = Sprite::of(framed);
    changer = w().createObject("Changer")->addComponent<Changer>();
    changer->picture = framed;
    w().createObject("Counter")->addComponent<FrameCounter>();
    return 0;
  };
  ASSERT_EQ(runWindowed(w(), window(), r), 0);
  ASSERT_TRUE(changer && changer->reader);
  const Reader& seen = *changer->reader;
  ASSERT_GE(seen.stats.size(), 2u);
  EXPECT_EQ(seen.stats[0].texturesUploaded, 1);
  EXPECT_EQ(seen.stats[0].texturesMadeAhead, 1);
  EXPECT_EQ(seen.stats[0].picturesSearched, 0);
  EXPECT_EQ(seen.stats[1].texturesUploaded, 1);
  EXPECT_EQ(seen.stats[1].texturesMadeAhead, 0) << "what was made ahead goes with the first frame";
  EXPECT_EQ(seen.stats[1].picturesSearched, 1);
  ASSERT_TRUE(seen.frames[0] && seen.frames[1]);
  ASSERT_EQ(seen.frames[0]->rgba.size(), seen.frames[1]->rgba.size());
  int differing = 0;
  for (std::size_t i = 0; i < seen.frames[0]->rgba.size(); ++i) differing += seen.frames[0]->rgba[i] != seen.frames[1]->rgba[i];
  EXPECT_EQ(differing, 0);
  // The rim is drawn: the frames are not both empty.
  const std::uint8_t* edge = seen.frames[0]->pixel(80 - 63, 60);
  EXPECT_GT(edge[0], 100);
}

}  // namespace
}  // namespace hf::test

namespace hf::test {
namespace {

TEST(DriverLoadTest, TheDriverSearchesItsOwnLibrariesFirstUnlessSomethingStandsInForTheProcesssFunctions) {
  struct Case {
    const char* what;
    const char* ldPreload;
    bool systemPreload;
    bool ownFirst;
  };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' allocator must serve the driver too.
  const bool plain = false;
#else
  const bool plain = true;
#endif
  const Case cases[] = {
      {"nothing preloaded", nullptr, false, plain},
      {"an empty LD_PRELOAD", "", false, plain},
      {"an allocator in LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2", false, false},
      {"a system-wide preload list", nullptr, true, false},
  };
  for (const Case& c : cases) {
    const int flags = Window::driverLoadFlags(c.ldPreload, c.systemPreload);
    EXPECT_EQ(flags & (RTLD_NOW | RTLD_GLOBAL), RTLD_NOW | RTLD_GLOBAL) << c.what << ": as Mesa loads it";
    EXPECT_EQ((flags & RTLD_DEEPBIND) != 0, c.ownFirst) << c.what;
  }
}

}  // namespace
}  // namespace hf::test
