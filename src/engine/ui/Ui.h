#pragma once
// The interface of a world: the screen size, its canvases, layout, hit testing, pointer events to
// widgets, and the list of what to draw. Made on first use (a canvas asks for it when enabled).
//
// Hit testing takes the widget drawn last under the point among those that take pointers: an enabled
// graphic with raycastTarget set, or, on an object without a graphic, an enabled pointer target.
// Inactive objects, disabled canvases, widgets scaled to zero (and their children) take nothing.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

#include <map>
#include <optional>
#include <vector>

namespace hf {

class Button;
class Canvas;
class Graphic;
class Image;
class Text;
class PointerTarget;

// One thing to draw, back to front.
struct UiDrawItem {
  const GameObject* object = nullptr;
  const Image* image = nullptr;  // exactly one of image and text is set
  const Text* text = nullptr;
  Rect rect;                  // screen pixels, top-left origin, the whole widget
  Vec4 color{1, 1, 1, 1};     // the graphic's colour times its button's tint
  float fill = 1;             // images: the share of the width to draw, from the left
  float pixelsPerUnit = 1;    // screen pixels per canvas unit (font sizes are in canvas units)
  int canvasSortOrder = 0;
};

class Ui : public PointerSink {
 public:
  static Ui& of(World& world);
  explicit Ui(World& world);
  ~Ui() override;
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // Pixels; 1920x1080 until the window says otherwise.
  void setScreenSize(Vec2 size);
  Vec2 screenSize() const { return screen_; }

  // Root canvases that are enabled and active, in draw order.
  std::vector<Canvas*> canvases() const;
  // Lays out every canvas and lists what to draw, back to front.
  const std::vector<UiDrawItem>& drawList();

  // The widget that takes a pointer at this point (screen pixels), or null.
  GameObject* hitTest(Vec2 screenPoint);
  // The object whose pointer targets would get a press at this point, or null.
  GameObject* pointerTargetAt(Vec2 screenPoint);
  // Screen pixels of an object below a root canvas; none when it is not below an enabled one.
  std::optional<Rect> screenRect(const GameObject& object) const;
  // Active, below an enabled canvas, not scaled to zero and at least partly on the screen.
  bool shown(const GameObject& object) const;

  void beginPointerFrame() override {}
  void pointerEvent(const PointerEvent& e) override;

  // Used by Canvas.
  void addCanvas(Canvas& c);
  void removeCanvas(Canvas& c);

 private:
  struct Frame {
    Vec2 origin{0, 0};  // screen pixels (bottom-left origin, +y up) of the local origin (the pivot)
    Vec2 scale{1, 1};   // screen pixels per local unit
    Vec2 rectMin{0, 0};  // the rectangle in local units, relative to the pivot
    Vec2 rectSize{0, 0};
  };
  struct Kinds {
    bool ui = false, rect = false, graphic = false, image = false, text = false, target = false, button = false;
  };
  struct Node {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;  // the object's first graphic, and what it is
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    bool hasTarget = false;
    Rect rect;
    float pixelsPerUnit = 1;
    int canvasSortOrder = 0;
  };
  struct Press {
    Ref<GameObject> target;
    std::vector<Ref<PointerTarget>> handlers;
  };

  static const Kinds& kindsOf(const Component& c);
  void layout();
  void walk(GameObject& o, const Frame& parent, int sortOrder, bool isCanvas);
  Frame canvasFrame(const Canvas& c) const;
  static Frame childFrame(const Frame& parent, const RectTransform* rt, const Transform& t);
  Rect toScreen(const Frame& f) const;
  std::optional<Frame> frameOf(const GameObject& o) const;
  GameObject* bubble(GameObject* hit) const;
  static std::vector<Ref<PointerTarget>> targetsOn(GameObject& o);

  World& world_;
  Input* input_ = nullptr;
  Vec2 screen_{1920, 1080};
  std::vector<Ref<Canvas>> canvases_;
  std::uint64_t nextEnableOrder_ = 1;
  std::vector<Node> nodes_;
  std::vector<UiDrawItem> draw_;
  std::map<int, Press> presses_;
};

}  // namespace hf
