#pragma once
// A coloured rectangle, optionally showing a sprite, optionally filled only part way from the left.
#include "engine/core/Picture.h"
#include "engine/ui/Graphic.h"

namespace hf {

// A region of a picture. Pixels, top-left origin; a zero width or height means the whole picture.
struct Sprite {
  PictureRef picture;
  int x = 0, y = 0, w = 0, h = 0;
  Vec2 pivot{0.5f, 0.5f};  // fractions of the region, (0, 0) bottom-left

  static Sprite of(PictureRef picture) { return Sprite{std::move(picture)}; }
  bool empty() const { return !picture || picture->empty(); }
  // The region clamped to the picture.
  int regionX() const;
  int regionY() const;
  int regionW() const;
  int regionH() const;
};

class Image : public Graphic {
 public:
  Sprite sprite;  // empty: a plain colour

  // 0..1: the share of the width drawn, from the left edge. Out of range values are clamped, NaN is 0.
  float fillAmount() const { return fill_; }
  void setFillAmount(float f);

 private:
  float fill_ = 1;
};

}  // namespace hf
