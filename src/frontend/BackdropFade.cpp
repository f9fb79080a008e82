#include "frontend/BackdropFade.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace {
// The longest frame the fade counts: the frame that first draws the scene can take a while, and
// the player should still see the scene come up, not appear at once.
constexpr float kLongestStep = 1.0f / 30;
}  // namespace

void BackdropFade::onUpdate() {
  auto* image = gameObject().getComponent<hf::Image>();
  if (!image) return;
  if (++frames_ == 1) {
    image->color.a = 1;
    return;
  }
  faded_ += std::min(world().time().unscaledDeltaTime, kLongestStep);
  const float t = std::clamp(faded_ / std::max(fadeSeconds, 1e-3f), 0.0f, 1.0f);
  // Eased at both ends; never wholly opaque again, so that the scene is drawn beneath from the
  // second frame on.
  image->color.a = std::min(1 - t * t * (3 - 2 * t), 0.99f);
  if (t >= 1) gameObject().setActive(false);
}
