// Keys that press an on-screen button: only while a pointer could press it, one button a press.
#include "UiFixture.h"

#include "engine/ui/KeyShortcut.h"

#include <functional>

namespace hf::test {
namespace {

class KeyShortcutTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    clicks = 0;
    button = buttonAt("Prompt", nullptr, {500, 500}, {200, 100}, &clicks);
    button->gameObject().addComponent<KeyShortcut>(std::vector<std::string>{"return", "e"});
    frames(1);
  }
  void press(const char* key) {
    input().keyDown(key);
    frames(1);
    input().keyUp(key);
    frames(1);
  }
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(KeyShortcutTest, AKeyPressesTheButtonOnlyWhileAPointerCould) {
  struct Case {
    const char* what;
    std::function<void(KeyShortcutTest&)> change;
    int expectedClicks;
  };
  const Case cases[] = {
      {"shown", [](KeyShortcutTest&) {}, 1},
      {"hidden", [](KeyShortcutTest& t) { t.button->gameObject().setActive(false); }, 0},
      {"its panel hidden", [](KeyShortcutTest& t) { t.canvasObject->setActive(false); }, 0},
      {"scaled to zero", [](KeyShortcutTest& t) { t.button->transform().localScale = {0, 0, 0}; }, 0},
      {"moved off the screen", [](KeyShortcutTest& t) { t.button->transform().localPosition.x = -4000; }, 0},
      {"not interactable", [](KeyShortcutTest& t) { t.button->interactable = false; }, 0},
      {"covered by a panel drawn over it",
       [](KeyShortcutTest& t) { t.imageAt("Cover", nullptr, {500, 500}, {1920, 1080}); }, 0},
      {"covered by a panel that takes no pointers",
       [](KeyShortcutTest& t) {
         t.imageAt("Glass", nullptr, {500, 500}, {1920, 1080})->getComponent<Image>()->raycastTarget = false;
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.change(*this);
    frames(1);
    press("return");
    EXPECT_EQ(clicks, c.expectedClicks);
  }
}

TEST_F(KeyShortcutTest, OtherKeysAndAHeldKeyDoNotPressAgain) {
  press("space");
  EXPECT_EQ(clicks, 0);
  input().keyDown("e");
  frames(5);
  EXPECT_EQ(clicks, 1);
  input().keyUp("e");
  frames(1);
  press("e");
  EXPECT_EQ(clicks, 2);
}

TEST_F(KeyShortcutTest, OnePressWorksOneButtonEvenIfItShowsAnother) {
  // Enter on a prompt that hides itself and shows the next prompt bound to the same key, as the
  // enter prompt that leads to the engine button does. Both orders of the shortcuts' updates.
  for (bool nextFirst : {false, true}) {
    SCOPED_TRACE(nextFirst ? "next updates first" : "next updates last");
    TearDown();
    SetUp();
    int nextClicks = 0;
    Button* next = nullptr;
    auto makeNext = [&] {
      next = buttonAt("Next", nullptr, {500, 800}, {200, 100}, &nextClicks);
      next->gameObject().addComponent<KeyShortcut>(std::vector<std::string>{"return"});
      next->gameObject().setActive(false);
    };
    if (nextFirst) {
      // Rebuild the prompt after the next button, so that it updates later.
      w().destroy(&button->gameObject());
      makeNext();
      button = buttonAt("Prompt", nullptr, {500, 500}, {200, 100}, &clicks);
      button->gameObject().addComponent<KeyShortcut>(std::vector<std::string>{"return"});
    } else {
      makeNext();
    }
    Button* prompt = button;
    button->onClick.addListener([prompt, next] {
      prompt->gameObject().setActive(false);
      next->gameObject().setActive(true);
    });
    frames(1);
    press("return");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(nextClicks, 0);
    press("return");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(nextClicks, 1);
  }
}

}  // namespace
}  // namespace hf::test
