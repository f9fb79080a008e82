/*
 * Works out how a canvas maps its own units to the screen, and enters or removes it in the
 * interface service as it is enabled and disabled.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace hf {

float Canvas::scaleFactor() const {
  const Ui* ui = world().get<Ui>();
  const Vec2 screen = ui ? ui->screenSize() : referenceResolution;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  // Blend in log space so that a screen twice as wide and half as high keeps scale 1 at 0.5.
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  // A 3840x1080 screen against 1920x1080 gives w = 1 and h = 0; at match 0.5 the scale is 2^0.5,
  // about 1.41.
  const float s = std::exp2(lerp(w, h, std::clamp(matchWidthOrHeight, 0.0f, 1.0f)));
  // A zero screen side makes the logarithm infinite; falling back to 1 keeps the division in
  // size() sound.
  return std::isfinite(s) && s > 0 ? s : 1;
}

Vec2 Canvas::size() const {
  const Ui* ui = world().get<Ui>();
  const Vec2 screen = ui ? ui->screenSize() : referenceResolution;
  return screen / scaleFactor();
}

bool Canvas::isRoot() const {
  for (const GameObject* g = gameObject().parent(); g; g = g->parent())
    if (g->getComponent<Canvas>()) return false;
  return true;
}

void Canvas::onEnable() { Ui::of(world()).addCanvas(*this); }

void Canvas::onDisable() {
  if (auto* ui = world().get<Ui>()) ui->removeCanvas(*this);
}

}  // namespace hf
