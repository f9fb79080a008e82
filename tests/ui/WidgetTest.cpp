#include "UiFixture.h"

#include "engine/ui/DragArea.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Slider.h"

namespace hf::test {
namespace {

class SliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Track from x 200 to 1200 (canvas units = pixels), 40 high, centred at y 300.
    GameObject* o = imageAt("Slider", nullptr, {700, 300}, {1000, 40});
    slider = o->addComponent<Slider>();
    slider->setRange(-80, 20);
    slider->onValueChanged.addListener([this](float v) { seen.push_back(v); });
    seen.clear();
  }
  Slider* slider = nullptr;
  std::vector<float> seen;
};

TEST_F(SliderTest, CodeThatChangesTheValueCallsTheListenersOncePerChange) {
  slider->setValue(-12.5f);
  slider->setValue(-12.5f);  // no change, no call
  slider->setValue(500);     // clamped to the maximum
  slider->setValue(std::nanf(""));
  EXPECT_EQ(seen, (std::vector<float>{-12.5f, 20, -80}));
  slider->setValueWithoutNotify(0);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(seen.size(), 3u);
  // Whole numbers round the value, and that is a change.
  slider->setValue(7.4f);
  slider->setWholeNumbers(true);
  EXPECT_EQ(slider->value(), 7);
  EXPECT_EQ(seen.back(), 7);
  // A narrower range moves the value inside it.
  slider->setRange(10, 20);
  EXPECT_EQ(slider->value(), 10);
  EXPECT_EQ(seen.back(), 10);
}

TEST_F(SliderTest, DraggingAlongTheTrackSetsTheValue) {
  input().pointerDown(1, screen({450, 300}));  // a quarter along: -55
  frames(1);
  EXPECT_FLOAT_EQ(slider->value(), -55);
  input().pointerMove(1, screen({950, 310}));  // three quarters: -5
  frames(1);
  // Past the end of the track the value stays at the maximum, while the pointer is still held.
  input().pointerMove(1, screen({1900, 600}));
  frames(1);
  input().pointerUp(1, screen({1900, 600}));
  frames(1);
  EXPECT_EQ(seen, (std::vector<float>{-55, -5, 20}));
  EXPECT_FALSE(slider->held());
}

TEST_F(SliderTest, AVerticalSliderFollowsThePointerUpwards) {
  slider->direction = Slider::Direction::BottomToTop;
  slider->setRange(0, 1);
  slider->gameObject().getComponent<RectTransform>()->place({0, 0}, {680, 100}, {40, 400});  // y 100..500
  input().pointerDown(1, screen({700, 400}));
  frames(1);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-5);
}

TEST_F(SliderTest, WithAPointerStepThePointerPutsTheValueOnTheNearestStep) {
  // A gear lever from 0 to 1 with places at 0, 0.5 and 1.
  slider->setRange(0, 1);
  slider->pointerStep = 0.5f;
  input().pointerDown(1, screen({300, 300}));  // a tenth along: the first place
  frames(1);
  EXPECT_EQ(slider->value(), 0);
  input().pointerMove(1, screen({800, 300}));  // 0.6: the middle
  frames(1);
  EXPECT_EQ(slider->value(), 0.5f);
  input().pointerMove(1, screen({1000, 300}));  // 0.8: the end
  frames(1);
  EXPECT_EQ(slider->value(), 1);
  input().pointerUp(1, screen({1000, 300}));
  frames(1);
  slider->setValue(0.3f);  // code keeps its value
  EXPECT_FLOAT_EQ(slider->value(), 0.3f);
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresThePointerButNotCode) {
  slider->interactable = false;
  tap(screen({450, 300}));
  EXPECT_TRUE(seen.empty());
  slider->setValue(5);
  EXPECT_EQ(seen, (std::vector<float>{5}));
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
  GameObject* fill = widget("Fill", &slider->gameObject(), {0, 0}, {0, 0});
  GameObject* handle = widget("Handle", &slider->gameObject(), {0, 0}, {20, 20});
  slider->fillRect = fill->getComponent<RectTransform>();
  slider->handleRect = handle->getComponent<RectTransform>();
  fill->getComponent<RectTransform>()->sizeDelta = {0, 0};
  fill->getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  fill->getComponent<RectTransform>()->setAnchoredPosition({0, 0});
  slider->setValue(-30);  // half way
  auto track = *slider->gameObject().getComponent<RectTransform>()->screenRect();
  auto f = *fill->getComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(f.w, track.w / 2, 1e-3);
  EXPECT_NEAR(f.x, track.x, 1e-3);
  EXPECT_NEAR(handle->getComponent<RectTransform>()->screenRect()->center().x, track.x + track.w / 2, 1e-3);
}

TEST_F(UiTest, PointerEventsReportDownAndUpWhileAnyFingerHolds) {
  GameObject* horn = imageAt("Horn", nullptr, {100, 100}, {100, 100});
  auto* pe = horn->addComponent<PointerEvents>();
  int downs = 0, ups = 0;
  pe->onDown.addListener([&] { ++downs; });
  pe->onUp.addListener([&] { ++ups; });
  input().pointerDown(1, screen({100, 100}));
  frames(1);
  EXPECT_TRUE(pe->held());
  input().pointerDown(2, screen({120, 100}));
  // The first finger slides off and lifts: the second still holds.
  input().pointerMove(1, screen({900, 900}));
  input().pointerUp(1, screen({900, 900}));
  frames(1);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 0);
  input().pointerUp(2, screen({800, 800}));  // released away from the widget: still an up
  frames(1);
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(pe->held());
}

TEST_F(UiTest, ADragAreaReportsThePointersMovementOfTheFrame) {
  GameObject* area = imageAt("Drag", nullptr, {960, 540}, {1920, 1080});
  area->getComponent<Image>()->color.a = 0;  // invisible, still takes pointers
  auto* drag = area->addComponent<DragArea>();
  Vec2 total{0, 0};
  int begins = 0, ends = 0;
  drag->onDrag.addListener([&](Vec2 d) { total += d; });
  drag->onBegin.addListener([&] { ++begins; });
  drag->onEnd.addListener([&] { ++ends; });
  input().pointerDown(3, {500, 500});
  frames(1);
  input().pointerMove(3, {510, 497});
  input().pointerMove(3, {530, 490});
  frames(1);
  EXPECT_EQ(drag->frameDelta(), Vec2(30, -10));
  EXPECT_TRUE(drag->dragging());
  frames(1);
  EXPECT_EQ(drag->frameDelta(), Vec2(0, 0));
  input().pointerUp(3, {530, 490});
  frames(1);
  EXPECT_EQ(total, Vec2(30, -10));
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(drag->dragging());
}

struct Counter : Component {
  int calls = 0;
  void bump() { ++calls; }
};

TEST_F(UiTest, AListenerBoundToADestroyedComponentIsSkipped) {
  int clicks = 0;
  Button* b = buttonAt("B", nullptr, {100, 100}, {100, 100}, &clicks);
  GameObject* holder = w().createObject("Holder");
  auto* counter = holder->addComponent<Counter>();
  b->onClick.addListener(counter, &Counter::bump);
  tap(screen({100, 100}));
  EXPECT_EQ(counter->calls, 1);
  w().destroy(holder);
  tap(screen({100, 100}));
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace hf::test
