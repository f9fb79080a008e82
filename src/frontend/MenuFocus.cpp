#include "frontend/MenuFocus.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

// How much the gap to the side counts against a candidate, compared with the gap ahead; and among
// candidates in line, how much their centres' offset to the side counts.
constexpr float kAcrossWeight = 2.5f;
constexpr float kCentreWeight = 0.1f;
// What a candidate outside the 45 degree cone ahead (by the gaps) pays: it is taken only when the
// cone is empty.
constexpr float kOutsideCone = 1e6f;

bool takesKeys(hf::GameObject& o) {
  if (auto* b = o.getComponent<hf::Button>()) return b->interactable && b->isActiveAndEnabled();
  if (auto* s = o.getComponent<hf::Slider>()) return s->interactable && s->isActiveAndEnabled();
  return false;
}

}  // namespace

const MenuFocus::Layer* MenuFocus::layerInView() const {
  hf::Ui& ui = hf::Ui::of(world());
  const hf::Vec2 centre = ui.screenSize() * 0.5f;
  for (const Layer& layer : Layers) {
    hf::GameObject* panel = layer.panel.get();
    if (!panel || !panel->activeInHierarchy() || !ui.shown(*panel)) continue;
    // A pop-up counts once it has grown most of the way.
    if (panel->transform().lossyScale().x < 0.5f) continue;
    auto rect = ui.screenRect(*panel);
    if (rect && rect->contains(centre)) return &layer;
  }
  return nullptr;
}

// Pressable, shown, and what a tap in its middle would reach: nothing covers it (an advert, a pop-up).
bool MenuFocus::reachable(hf::GameObject& o) const {
  hf::Ui& ui = hf::Ui::of(world());
  if (!takesKeys(o) || !ui.shown(o)) return false;
  auto rect = ui.screenRect(o);
  return rect && ui.pointerTargetAt(rect->center()) == &o;
}

std::vector<hf::GameObject*> MenuFocus::candidates(const Layer& layer) const {
  std::vector<hf::GameObject*> out;
  auto consider = [&](hf::GameObject& o) {
    if (reachable(o)) out.push_back(&o);
  };
  for (auto* b : layer.panel->getComponentsInChildren<hf::Button>()) consider(b->gameObject());
  for (auto* s : layer.panel->getComponentsInChildren<hf::Slider>()) consider(s->gameObject());
  return out;
}

void MenuFocus::move(const std::vector<hf::GameObject*>& all, float dx, float dy) {
  hf::Ui& ui = hf::Ui::of(world());
  const hf::Rect from = *ui.screenRect(*focus_);
  const bool sideways = dx != 0;
  // The gap from one span to another along an axis, 0 where they overlap.
  auto gap = [](float a0, float a1, float b0, float b1) { return std::max({0.0f, b0 - a1, a0 - b1}); };
  hf::GameObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (hf::GameObject* o : all) {
    if (o == focus_.get()) continue;
    const hf::Rect r = *ui.screenRect(*o);
    const hf::Vec2 d = r.center() - from.center();
    const float ahead = d.x * dx + d.y * dy;
    if (ahead < 1) continue;
    // Measured between the widgets' edges, so that a slider beside its label, or a wide button
    // over a narrow one, counts as the next row (or column) as the player sees it.
    const float gapAhead = sideways ? gap(from.x, from.x + from.w, r.x, r.x + r.w)
                                    : gap(from.y, from.y + from.h, r.y, r.y + r.h);
    const float gapAcross = sideways ? gap(from.y, from.y + from.h, r.y, r.y + r.h)
                                     : gap(from.x, from.x + from.w, r.x, r.x + r.w);
    const float centreAcross = std::abs(d.x * dy - d.y * dx);
    const float score = gapAhead + gapAcross * kAcrossWeight + centreAcross * kCentreWeight +
                        (gapAcross > gapAhead ? kOutsideCone : 0.0f);
    if (score < bestScore) {
      bestScore = score;
      best = o;
    }
  }
  if (best) focus_ = best;
}

void MenuFocus::onUpdate() {
  hf::Input& in = hf::Input::of(world());
  if (!in.heldPointers().empty()) keyboardInUse_ = false;

  const Layer* layer = layerInView();
  if (layer != focusLayer_) {
    focus_.reset();
    focusLayer_ = layer;
  }
  if (!layer) return;

  if (in.keyPressed("escape")) {
    hf::Button* back = layer->back.get();
    if (back && reachable(back->gameObject())) back->onClick.invoke();
    return;
  }
  const bool up = in.keyPressed("up"), down = in.keyPressed("down");
  const bool left = in.keyPressed("left"), right = in.keyPressed("right");
  const bool enter = in.keyPressed("return");
  if (!(up || down || left || right || enter)) return;
  keyboardInUse_ = true;

  const auto all = candidates(*layer);
  if (all.empty()) return;
  hf::GameObject* current = focus_.get();
  if (!current || std::find(all.begin(), all.end(), current) == all.end()) {
    // The first key shows where the focus is; it presses nothing yet.
    hf::GameObject* first = layer->first.get();
    if (!first || std::find(all.begin(), all.end(), first) == all.end()) {
      hf::Ui& ui = hf::Ui::of(world());
      first = *std::min_element(all.begin(), all.end(), [&](hf::GameObject* a, hf::GameObject* b) {
        const hf::Rect ra = *ui.screenRect(*a), rb = *ui.screenRect(*b);
        return std::tie(ra.y, ra.x) < std::tie(rb.y, rb.x);
      });
    }
    if (enter && layer->enterPressesFirst) {
      if (hf::GameObject* prompt = layer->first.get(); prompt && reachable(*prompt))
        if (auto* b = prompt->getComponent<hf::Button>()) b->onClick.invoke();
      return;
    }
    focus_ = first;
    return;
  }
  if (enter) {
    if (auto* b = current->getComponent<hf::Button>()) b->onClick.invoke();
    return;
  }
  if (auto* s = current->getComponent<hf::Slider>(); s && (left || right)) {
    s->setValue(s->value() + (right ? 1.0f : -1.0f) * sliderStep * (s->maxValue() - s->minValue()));
    return;
  }
  move(all, right ? 1.0f : left ? -1.0f : 0.0f, down ? 1.0f : up ? -1.0f : 0.0f);
}

void MenuFocus::onLateUpdate() {
  hf::GameObject* frame = FocusFrame.get();
  if (!frame) return;
  hf::GameObject* target = focus_.get();
  hf::Ui& ui = hf::Ui::of(world());
  const bool visible = keyboardInUse_ && target && target->activeInHierarchy() && ui.shown(*target);
  if (frame->activeSelf() != visible) frame->setActive(visible);
  if (!visible) return;
  auto* rt = frame->getComponent<hf::RectTransform>();
  hf::Canvas* canvas = frame->getComponentInParent<hf::Canvas>();
  auto rect = ui.screenRect(*target);
  if (!rt || !canvas || !rect) return;
  const float s = canvas->scaleFactor();
  const hf::Vec2 screen = ui.screenSize();
  // Room for the frame: the screen, and the panel in view unless the widget itself sticks out of it
  // (a pop-up's close button on its corner).
  float left = 0, top = 0, right = screen.x, bottom = screen.y;
  if (focusLayer_ && focusLayer_->panel)
    if (auto panel = ui.screenRect(*focusLayer_->panel)) {
      left = std::max(left, std::min(panel->x, rect->x));
      top = std::max(top, std::min(panel->y, rect->y));
      right = std::min(right, std::max(panel->x + panel->w, rect->x + rect->w));
      bottom = std::min(bottom, std::max(panel->y + panel->h, rect->y + rect->h));
    }
  const float pad = framePad * s;
  const float x0 = std::max(rect->x - pad, left), y0 = std::max(rect->y - pad, top);
  const float x1 = std::min(rect->x + rect->w + pad, right), y1 = std::min(rect->y + rect->h + pad, bottom);
  rt->place({0, 0}, {x0 / s, (screen.y - y1) / s}, {(x1 - x0) / s, (y1 - y0) / s});
}
