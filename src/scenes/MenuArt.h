#pragma once
// Pictures drawn by code for the game's screens: rounded boxes and frames, discs, the padlock, the
// coin and the four mode cards' scenes. Each is made once per size and kept for the run (white
// shapes are tinted by the image's colour).
#include "engine/core/Picture.h"

namespace scenes::art {

// A white box with rounded corners (pixels), edges smoothed.
hf::PictureRef roundedBox(int w, int h, int radius);
// Only the rim of that box, `thickness` pixels wide.
hf::PictureRef roundedFrame(int w, int h, int radius, int thickness);
// A square of side 2 * radius + 2 holding a ring along its rounded edge: `width` pixels of white
// between two dark lines of `outline` pixels (it reads on light and dark ground alike).
// Its corners and middle rows and columns make a frame of any size (see kit::focusFrame).
hf::PictureRef focusRing(int radius, int width, int outline);
// A soft white halo, brightest at a rounded rim and fading outwards.
hf::PictureRef glowFrame(int w, int h, int radius, int spread);
hf::PictureRef disc(int diameter);
// A white padlock on a clear ground.
hf::PictureRef padlock(int size);
// A gold coin with its rim, in colour.
hf::PictureRef coin(int size);
// A little landscape for a mode card: 1 hill, 2 off-road, 3 city, 4 bumpy road.
hf::PictureRef modeScene(int mode, int w, int h);
// White whose alpha falls from `from` at the left edge to 0 at the right (a shade behind texts).
hf::PictureRef fadeToRight(int w, int h, float from);
// The same from the top edge down.
hf::PictureRef fadeDown(int w, int h, float from);
// A chevron pointing right (or left), white.
hf::PictureRef chevron(int size, bool right);

}  // namespace scenes::art
