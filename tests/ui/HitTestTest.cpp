#include "UiFixture.h"

#include "engine/ui/Text.h"

#include <functional>

namespace hf::test {
namespace {

// Two buttons: Below, and Above drawn later, overlapping it on the right half of Below.
class HitTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    below = buttonAt("Below", nullptr, {500, 500}, {200, 100}, &belowClicks);
    above = buttonAt("Above", nullptr, {600, 500}, {200, 100}, &aboveClicks);
  }
  Button* below = nullptr;
  Button* above = nullptr;
  int belowClicks = 0, aboveClicks = 0;
  const Vec2 overlap = screen({550, 500});
  const Vec2 belowOnly = screen({420, 500});
};

TEST_F(HitTest, TheLastDrawnWidgetThatTakesPointersIsHit) {
  struct Case {
    const char* what;
    std::function<void(HitTest&)> change;
    const char* expected;  // name of the object hit at the overlap, or "" for none
  };
  const Case cases[] = {
      {"both shown", [](HitTest&) {}, "Above"},
      {"above inactive", [](HitTest& t) { t.above->gameObject().setActive(false); }, "Below"},
      {"above at zero scale", [](HitTest& t) { t.above->transform().localScale = {0, 0, 0}; }, "Below"},
      {"above flat in y", [](HitTest& t) { t.above->transform().localScale = {1, 0, 1}; }, "Below"},
      {"above takes no pointers",
       [](HitTest& t) { t.above->gameObject().getComponent<Image>()->raycastTarget = false; }, "Below"},
      {"above's image disabled",
       [](HitTest& t) { t.above->gameObject().getComponent<Image>()->setEnabled(false); }, "Below"},
      {"above not interactable still covers", [](HitTest& t) { t.above->interactable = false; }, "Above"},
      {"above moved first in the hierarchy",
       [](HitTest& t) {
         t.below->gameObject().setParent(nullptr);
         t.below->gameObject().setParent(t.canvasObject, false);
       },
       "Below"},
      {"canvas disabled", [](HitTest& t) { t.canvas->setEnabled(false); }, ""},
      {"canvas inactive", [](HitTest& t) { t.canvasObject->setActive(false); }, ""},
  };
  for (const auto& c : cases) {
    SetUp();
    c.change(*this);
    GameObject* hit = ui().hitTest(overlap);
    EXPECT_EQ(hit ? hit->name() : std::string(), c.expected) << c.what;
    TearDown();
  }
}

TEST_F(HitTest, AClickGoesToWhatCoversTheButton) {
  tap(overlap);
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 0);
  tap(belowOnly);
  EXPECT_EQ(belowClicks, 1);
  // A panel that takes pointers, drawn over both, swallows the press.
  imageAt("Blocker", nullptr, {500, 500}, {800, 400});
  tap(overlap);
  tap(belowOnly);
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(HitTest, ANonInteractableButtonNeitherClicksNorLetsThePressThrough) {
  above->interactable = false;
  tap(overlap);
  EXPECT_EQ(aboveClicks, 0);
  EXPECT_EQ(belowClicks, 0);
}

TEST_F(HitTest, AClickNeedsTheReleaseOverTheButtonThatWasPressed) {
  input().pointerDown(1, belowOnly);
  frames(1);
  input().pointerMove(1, screen({800, 800}));
  input().pointerUp(1, screen({800, 800}));
  frames(1);
  EXPECT_EQ(belowClicks, 0);
  // Pressed on Below, released on Above: neither.
  input().pointerDown(1, belowOnly);
  frames(1);
  input().pointerUp(1, overlap);
  frames(1);
  EXPECT_EQ(belowClicks + aboveClicks, 0);
  // Wandering off and coming back before the release still clicks.
  input().pointerDown(1, belowOnly);
  input().pointerMove(1, screen({900, 900}));
  frames(1);
  input().pointerUp(1, belowOnly);
  frames(1);
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(HitTest, ALabelOnAButtonPassesThePressToTheButton) {
  GameObject* label = w().createObject("Label", &above->gameObject());
  auto* text = label->addComponent<Text>();
  text->text = "Play";
  text->raycastTarget = true;  // takes pointers, but has no target of its own
  EXPECT_EQ(ui().hitTest(overlap), label);
  EXPECT_EQ(ui().pointerTargetAt(overlap), &above->gameObject());
  tap(overlap);
  EXPECT_EQ(aboveClicks, 1);
}

TEST_F(HitTest, AButtonHiddenDuringItsOwnClickHandlerIsNotClickedAgain) {
  // The handler hides the button; the next tap at the same place reaches the one below.
  above->onClick.addListener([this] { above->gameObject().setActive(false); });
  tap(overlap);
  tap(overlap);
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 1);
}

}  // namespace
}  // namespace hf::test
