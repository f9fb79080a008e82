/*
 * Clamps a sprite's region to its picture and an image's fill to its range.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace hf {

int Sprite::regionX() const { return picture ? std::clamp(x, 0, picture->width) : 0; }
int Sprite::regionY() const { return picture ? std::clamp(y, 0, picture->height) : 0; }
int Sprite::regionW() const {
  if (!picture) return 0;
  // Picture width 100, x 80: room is 20, so w 50 and w 0 both give 20.
  const int room = picture->width - regionX();
  return w <= 0 ? room : std::min(w, room);
}
int Sprite::regionH() const {
  if (!picture) return 0;
  const int room = picture->height - regionY();
  return h <= 0 ? room : std::min(h, room);
}

void Image::setFillAmount(float f) { fill_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

}  // namespace hf
