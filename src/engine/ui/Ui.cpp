#include "engine/ui/Ui.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <typeinfo>

namespace hf {

Ui& Ui::of(World& world) {
  if (auto* ui = world.get<Ui>()) return *ui;
  return world.emplace<Ui>(world);
}

Ui::Ui(World& world) : world_(world), input_(&Input::of(world)) { input_->setSink(this); }

// The input is older than the interface (made first above), so it is still there.
Ui::~Ui() { input_->setSink(nullptr); }

void Ui::setScreenSize(Vec2 size) {
  // A minimised window reports 0x0; keep the layout finite.
  screen_ = {std::max(size.x, 1.0f), std::max(size.y, 1.0f)};
  // The rest of the platform (adverts sized to the screen) reads the same size.
  Screen& s = screen(world_);
  s.width = static_cast<int>(screen_.x);
  s.height = static_cast<int>(screen_.y);
}

void Ui::addCanvas(Canvas& c) {
  c.enableOrder_ = nextEnableOrder_++;
  canvases_.emplace_back(&c);
}

void Ui::removeCanvas(Canvas& c) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
}

std::vector<Canvas*> Ui::canvases() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRoot()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->enableOrder_ < b->enableOrder_;
  });
  return out;
}

// --- layout

const Ui::Kinds& Ui::kindsOf(const Component& c) {
  // The walk meets the same few classes over and over: look each up once, by its type.
  struct Entry {
    const std::type_info* type;
    Kinds kinds;
  };
  thread_local std::vector<Entry> cache;
  const std::type_info& t = typeid(c);
  for (const Entry& e : cache)
    if (e.type == &t || *e.type == t) return e.kinds;
  Kinds k;
  k.ui = dynamic_cast<const UiElement*>(&c) != nullptr;
  k.rect = dynamic_cast<const RectTransform*>(&c) != nullptr;
  k.graphic = dynamic_cast<const Graphic*>(&c) != nullptr;
  k.image = dynamic_cast<const Image*>(&c) != nullptr;
  k.text = dynamic_cast<const Text*>(&c) != nullptr;
  k.target = dynamic_cast<const PointerTarget*>(&c) != nullptr;
  k.button = dynamic_cast<const Button*>(&c) != nullptr;
  cache.push_back({&t, k});
  return cache.back().kinds;
}

Ui::Frame Ui::canvasFrame(const Canvas& c) const {
  const float s = c.scaleFactor();
  return Frame{{0, 0}, {s, s}, {0, 0}, screen_ / s};
}

Ui::Frame Ui::childFrame(const Frame& parent, const RectTransform* rt, const Transform& t) {
  // An object without a rect transform fills its parent.
  const Vec2 aMin = rt ? rt->anchorMin : Vec2{0, 0};
  const Vec2 aMax = rt ? rt->anchorMax : Vec2{1, 1};
  const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  const Vec2 sizeDelta = rt ? rt->sizeDelta : Vec2{0, 0};
  const Vec2 size = (aMax - aMin) * parent.rectSize + sizeDelta;
  const Vec2 anchorPoint = parent.rectMin + (aMin + (aMax - aMin) * pivot) * parent.rectSize;
  const Vec2 pivotAt = anchorPoint + Vec2(t.localPosition.x, t.localPosition.y);
  Frame f;
  f.origin = parent.origin + parent.scale * pivotAt;
  f.scale = parent.scale * Vec2(t.localScale.x, t.localScale.y);
  f.rectMin = -pivot * size;
  f.rectSize = size;
  return f;
}

Rect Ui::toScreen(const Frame& f) const {
  const Vec2 a = f.origin + f.scale * f.rectMin;
  const Vec2 b = f.origin + f.scale * (f.rectMin + f.rectSize);
  const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  // Frames grow upwards from the bottom-left corner; the screen grows downwards from the top-left.
  return Rect{lo.x, screen_.y - hi.y, hi.x - lo.x, hi.y - lo.y};
}

void Ui::walk(GameObject& o, const Frame& parent, int sortOrder, bool isCanvas) {
  const RectTransform* rt = nullptr;
  Node n;
  for (auto& c : o.components()) {
    const Kinds& k = kindsOf(*c);
    if (!k.ui || c->destroyed()) continue;
    Component* raw = c.get();
    if (k.rect && !rt) rt = static_cast<RectTransform*>(raw);
    if (k.graphic && !n.graphic) {
      n.graphic = static_cast<Graphic*>(raw);
      if (k.image) n.image = static_cast<Image*>(raw);
      if (k.text) n.text = static_cast<Text*>(raw);
    }
    if (k.target) n.hasTarget = n.hasTarget || raw->enabled();
    if (k.button && !n.button) n.button = static_cast<Button*>(raw);
  }
  // A root canvas's own object covers the screen whatever its transform says.
  const Frame f = isCanvas ? parent : childFrame(parent, rt, o.transform());
  // Scale zero hides the widget and everything below it.
  if (f.scale.x == 0 || f.scale.y == 0) return;
  n.object = &o;
  n.rect = toScreen(f);
  n.pixelsPerUnit = std::abs(f.scale.y);
  n.canvasSortOrder = sortOrder;
  nodes_.push_back(n);
  for (GameObject* child : o.children())
    if (child->activeSelf() && !child->destroyed()) walk(*child, f, sortOrder, false);
}

void Ui::layout() {
  nodes_.clear();
  for (Canvas* c : canvases()) walk(c->gameObject(), canvasFrame(*c), c->sortOrder, true);
}

std::optional<Ui::Frame> Ui::frameOf(const GameObject& o) const {
  // The chain from the object up to its root canvas (the canvas nearest the scene root).
  std::vector<const GameObject*> chain;
  std::size_t canvasAt = 0;
  const Canvas* canvas = nullptr;
  for (const GameObject* g = &o; g; g = g->parent()) {
    chain.push_back(g);
    if (auto* c = g->getComponent<Canvas>()) {
      canvas = c;
      canvasAt = chain.size() - 1;
    }
  }
  if (!canvas || !canvas->isActiveAndEnabled()) return std::nullopt;
  Frame f = canvasFrame(*canvas);
  for (std::size_t i = canvasAt; i-- > 0;)
    f = childFrame(f, chain[i]->getComponent<RectTransform>(), chain[i]->transform());
  return f;
}

std::optional<Rect> Ui::screenRect(const GameObject& o) const {
  auto f = frameOf(o);
  if (!f) return std::nullopt;
  return toScreen(*f);
}

bool Ui::shown(const GameObject& o) const {
  if (o.destroyed() || !o.activeInHierarchy()) return false;
  // The frame's scale is the product of every scale on the way down: a parent at zero hides its children.
  auto f = frameOf(o);
  if (!f || f->scale.x == 0 || f->scale.y == 0) return false;
  const Rect r = toScreen(*f);
  if (r.empty()) return false;
  return r.x < screen_.x && r.y < screen_.y && r.x + r.w > 0 && r.y + r.h > 0;
}

// --- hit testing and pointer events

GameObject* Ui::hitTest(Vec2 p) {
  layout();
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    const bool takes = it->graphic ? (it->graphic->enabled() && it->graphic->raycastTarget) : it->hasTarget;
    if (takes && it->rect.contains(p)) return it->object;
  }
  return nullptr;
}

GameObject* Ui::bubble(GameObject* hit) const {
  for (GameObject* o = hit; o; o = o->parent()) {
    for (auto& c : o->components()) {
      auto* t = dynamic_cast<PointerTarget*>(c.get());
      if (t && t->enabled() && !t->destroyed()) return o;
    }
    if (auto* c = o->getComponent<Canvas>(); c && c->isRoot()) break;
  }
  return nullptr;
}

GameObject* Ui::pointerTargetAt(Vec2 p) { return bubble(hitTest(p)); }

std::vector<Ref<PointerTarget>> Ui::targetsOn(GameObject& o) {
  std::vector<Ref<PointerTarget>> out;
  for (auto& c : o.components())
    if (auto* t = dynamic_cast<PointerTarget*>(c.get()); t && t->enabled() && !t->destroyed()) out.emplace_back(t);
  return out;
}

void Ui::pointerEvent(const PointerEvent& e) {
  switch (e.kind) {
    case PointerEvent::Kind::Down: {
      GameObject* target = pointerTargetAt(e.position);
      if (!target) return;
      Press& press = presses_[e.id];
      press.target = Ref<GameObject>(target);
      press.handlers = targetsOn(*target);
      for (auto& h : press.handlers) h->holders_++;
      for (auto& h : press.handlers)
        if (PointerTarget* t = h.get()) t->pointerDown(e);
      break;
    }
    case PointerEvent::Kind::Move: {
      auto it = presses_.find(e.id);
      if (it == presses_.end()) return;
      auto handlers = it->second.handlers;
      for (auto& h : handlers)
        if (PointerTarget* t = h.get(); t && t->isActiveAndEnabled()) t->pointerDrag(e);
      break;
    }
    case PointerEvent::Kind::Up: {
      auto it = presses_.find(e.id);
      if (it == presses_.end()) return;
      Press press = std::move(it->second);
      presses_.erase(it);
      for (auto& h : press.handlers)
        if (PointerTarget* t = h.get()) t->holders_--;
      // A control let go of while hidden still hears it (a horn must not stick).
      for (auto& h : press.handlers)
        if (PointerTarget* t = h.get()) t->pointerUp(e);
      GameObject* target = press.target.get();
      if (!target || pointerTargetAt(e.position) != target) return;
      for (auto& h : press.handlers)
        if (PointerTarget* t = h.get(); t && t->isActiveAndEnabled()) t->pointerClick(e);
      break;
    }
  }
}

// --- drawing

const std::vector<UiDrawItem>& Ui::drawList() {
  layout();
  draw_.clear();
  for (const Node& n : nodes_) {
    Graphic* g = n.graphic;
    if (!g || !g->enabled()) continue;
    UiDrawItem item;
    item.object = n.object;
    item.rect = n.rect;
    item.color = g->color;
    item.pixelsPerUnit = n.pixelsPerUnit;
    item.canvasSortOrder = n.canvasSortOrder;
    if (n.image) {
      item.image = n.image;
      item.fill = n.image->fillAmount();
    } else if (n.text) {
      item.text = n.text;
    } else {
      continue;
    }
    // A button tints its target graphic on its own object or on a direct child (a face over an edge).
    Button* b = n.button;
    if (!b && n.object->parent()) b = n.object->parent()->getComponent<Button>();
    if (b && b->tinted() == g) item.color *= b->tint();
    draw_.push_back(item);
  }
  return draw_;
}

}  // namespace hf
