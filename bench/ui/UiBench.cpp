// The interface's cost per frame: 500 widgets laid out, drawn as a list and hit-tested.
// Target: a whole frame of it (layout, draw list, a press and a release) under 0.2 ms.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <benchmark/benchmark.h>

namespace {

// 20 panels of 25 widgets (a background, 8 buttons with labels, 8 images): 500 widgets in all.
struct Menu {
  hf::World world;
  int clicks = 0;
  Menu() {
    hf::Log::setStderr(false);
    hf::GameObject* canvas = world.createObject("Canvas");
    canvas->addComponent<hf::Canvas>();
    int made = 0;
    for (int p = 0; p < 20; ++p) {
      hf::GameObject* panel = world.createObject("Panel" + std::to_string(p), canvas);
      auto* prt = panel->addComponent<hf::RectTransform>();
      prt->place({0, 0}, {static_cast<float>(p % 5) * 380.0f, static_cast<float>(p / 5) * 270.0f}, {370, 260});
      panel->addComponent<hf::Image>()->color = {0, 0, 0, 0.5f};
      ++made;
      for (int i = 0; i < 8; ++i) {
        hf::GameObject* b = world.createObject("Button" + std::to_string(i), panel);
        b->addComponent<hf::RectTransform>()->place({0, 1}, {10.0f + static_cast<float>(i % 4) * 90.0f, -10.0f - static_cast<float>(i / 4) * 60.0f}, {80, 50});
        b->addComponent<hf::Image>();
        b->addComponent<hf::Button>()->onClick.addListener([this] { ++clicks; });
        hf::GameObject* label = world.createObject("Label", b);
        label->addComponent<hf::Text>()->text = "Go";
        made += 2;
      }
      for (int i = 0; i < 8; ++i) {
        hf::GameObject* img = world.createObject("Icon" + std::to_string(i), panel);
        img->addComponent<hf::RectTransform>()->place({0, 0}, {10.0f + static_cast<float>(i) * 45.0f, 10}, {40, 40});
        img->addComponent<hf::Image>()->setFillAmount(0.5f);
        ++made;
      }
    }
    if (made != 500) std::abort();
  }
};

void BM_LayoutAndDrawList(benchmark::State& state) {
  Menu m;
  hf::Ui& ui = hf::Ui::of(m.world);
  for (auto _ : state) benchmark::DoNotOptimize(ui.drawList().size());
}
BENCHMARK(BM_LayoutAndDrawList)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
  Menu m;
  hf::Ui& ui = hf::Ui::of(m.world);
  float x = 0;
  for (auto _ : state) {
    x = x > 1900 ? 0 : x + 37;
    benchmark::DoNotOptimize(ui.pointerTargetAt({x, 540}));
  }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

// A frame as the game runs it: a press and a release (a click) go through input to the widgets,
// then the renderer asks for the draw list.
void BM_FrameWithAClick(benchmark::State& state) {
  Menu m;
  hf::Input& input = hf::Input::of(m.world);
  hf::Ui& ui = hf::Ui::of(m.world);
  // The first button of the first panel: its centre on the 1080-high screen.
  const hf::Vec2 at = ui.screenRect(*m.world.find("Canvas/Panel0/Button0"))->center();
  for (auto _ : state) {
    input.pointerDown(1, at);
    input.pointerUp(1, at);
    m.world.step(1.0 / 60.0);
    benchmark::DoNotOptimize(ui.drawList().size());
  }
  if (m.clicks != static_cast<int>(state.iterations())) state.SkipWithError("clicks were lost");
}
BENCHMARK(BM_FrameWithAClick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
