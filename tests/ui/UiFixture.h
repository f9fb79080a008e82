#pragma once
// A canvas on a 1920x1080 screen (one canvas unit per pixel) and helpers to put widgets on it.
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "support/TestWorld.h"

namespace hf::test {

class UiTest : public WorldTest {
 public:
  void SetUp() override {
    WorldTest::SetUp();
    canvasObject = w().createObject("Canvas");
    canvas = canvasObject->addComponent<Canvas>();
  }
  Ui& ui() { return Ui::of(w()); }
  Input& input() { return Input::of(w()); }

  // A widget whose centre sits at (x, y) canvas units from the canvas's bottom-left corner.
  GameObject* widget(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* o = w().createObject(name, parent ? parent : canvasObject);
    auto* rt = o->addComponent<RectTransform>();
    rt->place({0, 0}, centre - size * 0.5f, size);
    return o;
  }
  GameObject* imageAt(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* o = widget(name, parent, centre, size);
    o->addComponent<Image>();
    return o;
  }
  Button* buttonAt(const char* name, GameObject* parent, Vec2 centre, Vec2 size, int* clicks) {
    GameObject* o = imageAt(name, parent, centre, size);
    auto* b = o->addComponent<Button>();
    b->onClick.addListener([clicks] { ++*clicks; });
    return b;
  }
  // Screen pixels (top-left origin) of a canvas point (bottom-left origin) on the 1080-high screen.
  static Vec2 screen(Vec2 canvasPoint) { return {canvasPoint.x, 1080 - canvasPoint.y}; }
  void tap(Vec2 screenPoint, int id = 1) {
    input().pointerDown(id, screenPoint);
    frames(1);
    input().pointerUp(id, screenPoint);
    frames(1);
  }

  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace hf::test
