/*
 * Builds the menu's widgets out of plain canvas objects. An object is first placed at a point or
 * stretched over its parent, then given images, text or controls, and the larger widgets are put
 * together from the smaller ones. Shapes come as white pictures from scenes::art and take their
 * colour from the image. Size has to be set before a background is added, because the background
 * picture is drawn to it. Decorations are taken out of pointer hits so that the control beneath
 * them receives the pointer.
 */
#include "scenes/MenuKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "scenes/MenuArt.h"

#include <algorithm>
#include <cmath>

namespace scenes::kit {
namespace {

// Canvas units of a button's darker lower edge.
constexpr float kEdge = 10;

// Never less than 1, so a tiny or zero size still asks for a drawable picture.
int px(float units) { return std::max(1, static_cast<int>(std::lround(units))); }

// Pictures of large boxes are drawn at half size and stretched: their edges stay smooth and the
// menu's first visit draws a quarter of the pixels.
float pictureScale(hf::Vec2 size) { return std::max(size.x, size.y) > 500 ? 0.5f : 1.0f; }
hf::PictureRef boxPicture(hf::Vec2 size, int radius) {
  // The radius shrinks by the same factor as the sides. A 600 by 200 box with radius 40 is drawn
  // as 300 by 100 with 20, and stretching brings the corner back to 40.
  const float k = pictureScale(size);
  return art::roundedBox(px(size.x * k), px(size.y * k), px(static_cast<float>(radius) * k));
}

// Alpha stays as it is; only the colour is scaled.
hf::Vec4 darker(hf::Vec4 c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

hf::GameObject* fill(hf::World& w, const std::string& name, hf::GameObject* parent) {
  hf::GameObject* o = w.createObject(name, parent);
  o->addComponent<hf::RectTransform>()->stretch();
  return o;
}

hf::GameObject* at(hf::World& w, const std::string& name, hf::GameObject* parent, hf::Vec2 anchor, hf::Vec2 position,
                   hf::Vec2 size) {
  hf::GameObject* o = w.createObject(name, parent);
  auto* rt = o->addComponent<hf::RectTransform>();
  // With both anchors on one point, sizeDelta is the full size, and the central pivot makes
  // `position` that of the widget's centre.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = size;
  rt->setAnchoredPosition(position);
  return o;
}

hf::Image* box(hf::GameObject* o, hf::Vec4 colour, int radius) {
  // The object must already have its RectTransform with the final size; a later resize would
  // stretch this picture and not redraw it.
  const hf::Vec2 size = o->getComponent<hf::RectTransform>()->sizeDelta;
  auto* img = o->addComponent<hf::Image>();
  img->color = colour;
  // Stretched widgets have no size of their own: a plain colour.
  if (size.x > 0 && size.y > 0) img->sprite = hf::Sprite::of(boxPicture(size, radius));
  return img;
}

hf::GameObject* card(hf::World& w, const std::string& name, hf::GameObject* parent, hf::Vec2 anchor,
                     hf::Vec2 position, hf::Vec2 size, hf::Vec4 colour) {
  hf::GameObject* o = at(w, name, parent, anchor, position, size);
  box(o, colour, 36);
  // The rim is the card's first child, ahead of whatever the caller adds.
  hf::GameObject* rim = fill(w, "Rim", o);
  auto* img = rim->addComponent<hf::Image>();
  const float k = pictureScale(size);
  // The radius of 36 has to match the one given to box above, or the line would leave the card's
  // corners.
  img->sprite = hf::Sprite::of(art::roundedFrame(px(size.x * k), px(size.y * k), px(36 * k), 3));
  img->color = colour::kCardLine;
  // The rim stretches over the whole card, so it is kept out of pointer hits.
  img->raycastTarget = false;
  return o;
}

hf::Text* text(hf::World& w, const std::string& name, hf::GameObject* parent, const std::string& s, float size,
               hf::Vec4 colour, hf::Vec2 anchor, hf::Vec2 position, hf::Vec2 box, hf::TextAlign align) {
  hf::GameObject* o = at(w, name, parent, anchor, position, box);
  auto* t = o->addComponent<hf::Text>();
  t->text = s;
  t->fontSize = size;
  t->color = colour;
  t->alignment = align;
  return t;
}

hf::Vec4 faceColour(Style s) {
  switch (s) {
    case Style::Main: return colour::kYellow;
    case Style::Secondary: return colour::kGreen;
    case Style::Buy: return colour::kOrange;
    case Style::Leave: return colour::kRed;
    case Style::Plain: return colour::kSlate;
  }
  // Reached only by a value outside the listed styles. With no default in the switch, compilers
  // can warn when a new style lacks its case.
  return colour::kSlate;
}

hf::Button* button(hf::World& w, const std::string& name, hf::GameObject* parent, hf::Vec2 anchor,
                   hf::Vec2 position, hf::Vec2 size, const std::string& label, Style style, float fontSize) {
  const hf::Vec4 face = faceColour(style);
  // The corner is 28 percent of the shorter side, up to 44: a side of 100 gives 28, while 170
  // would give 47.6 and gets 44.
  const int radius = static_cast<int>(std::min(std::min(size.x, size.y) * 0.28f, 44.0f));
  hf::GameObject* o = at(w, name, parent, anchor, position, size);
  // This darker box is the button's base and keeps its pointer hits; the face and other
  // decorations laid over it give theirs up.
  box(o, darker(face, 0.62f), radius);

  hf::GameObject* faceObject = w.createObject("Face", o);
  auto* rt = faceObject->addComponent<hf::RectTransform>();
  // The face is lifted by kEdge at the bottom only, so a strip of the darker base shows there as
  // the button's thickness.
  rt->stretch({0, kEdge}, {0, 0});
  auto* faceImage = faceObject->addComponent<hf::Image>();
  faceImage->color = face;
  faceImage->raycastTarget = false;
  // The picture is drawn to the shortened height, 160 for a button of 170, so its corners are not
  // squashed.
  faceImage->sprite = hf::Sprite::of(boxPicture({size.x, size.y - kEdge}, radius));

  auto* b = o->addComponent<hf::Button>();
  // The face is the target and not the base, so the tints below are meant for the face.
  b->targetGraphic = faceImage;
  b->pressedTint = {0.82f, 0.82f, 0.82f, 1};
  b->disabledTint = {0.55f, 0.57f, 0.55f, 1};
  // An empty label creates no text object at all; such buttons get their content through faceOf.
  if (!label.empty()) {
    const hf::Vec4 ink = style == Style::Main ? colour::kInk : colour::kPaper;
    text(w, "Label", faceObject, label, fontSize, ink, {0.5f, 0.5f}, {0, 0}, {size.x - 24, size.y - kEdge});
  }
  return b;
}

// Finds the child by the name that button() gives it, so it is meant for buttons made there, and
// the two strings must stay equal.
hf::GameObject* faceOf(hf::Button& b) { return b.gameObject().findChild("Face"); }

hf::Image* icon(hf::World& w, const std::string& name, hf::GameObject* parent, const hf::PictureRef& picture,
                hf::Vec2 anchor, hf::Vec2 position, hf::Vec2 size, hf::Vec4 colour) {
  auto* img = at(w, name, parent, anchor, position, size)->addComponent<hf::Image>();
  // The picture's pixel size and the widget's size are separate, so callers pass matching numbers
  // to avoid stretching.
  img->sprite = hf::Sprite::of(picture);
  img->color = colour;
  img->raycastTarget = false;
  return img;
}

hf::Image* bar(hf::World& w, const std::string& trackName, const std::string& fillName, hf::GameObject* parent,
               hf::Vec2 anchor, hf::Vec2 position, hf::Vec2 size, hf::Vec4 fillColour) {
  hf::GameObject* track = at(w, trackName, parent, anchor, position, size);
  // Half the height as radius gives round ends: 15 for a bar of 30.
  box(track, colour::kTrack, static_cast<int>(size.y * 0.5f))->raycastTarget = false;
  hf::GameObject* f = fill(w, fillName, track);
  auto* img = f->addComponent<hf::Image>();
  img->color = fillColour;
  img->raycastTarget = false;
  img->sprite = hf::Sprite::of(art::roundedBox(px(size.x), px(size.y), static_cast<int>(size.y * 0.5f)));
  // The fill is returned because it is the part that shows a value; the track stays reachable as
  // its parent.
  return img;
}

}  // namespace scenes::kit

namespace scenes::kit {

hf::GameObject* focusFrame(hf::World& w) {
  hf::GameObject* overlay = w.createObject("FocusCanvas");
  overlay->addComponent<hf::RectTransform>();
  // The frame has a canvas of its own, so its sort order does not depend on the screen it marks.
  overlay->addComponent<hf::Canvas>()->sortOrder = 70;
  hf::GameObject* frame = w.createObject("FocusFrame", overlay);
  frame->addComponent<hf::RectTransform>();
  // The ring keeps its width at any size: its corners are drawn as they are and its sides stretch
  // only along their length (the picture's middle rows and columns are all alike).
  const int r = static_cast<int>(kFocusRingWidth) + 26;
  // The white part gives up 4 units to the two dark lines of 2, so the whole band stays
  // kFocusRingWidth wide. With a width of 10 that is 2 + 6 + 2.
  const hf::PictureRef ring = art::focusRing(r, static_cast<int>(kFocusRingWidth) - 4, 2);
  const float rf = static_cast<float>(r);
  auto piece = [&](const char* name, hf::Vec2 anchorMin, hf::Vec2 anchorMax, hf::Vec2 size, int x, int y, int pw,
                   int ph) {
    hf::GameObject* o = w.createObject(name, frame);
    auto* rt = o->addComponent<hf::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    // On an axis where both anchors meet, the pivot goes to that same edge, so the piece lies
    // inside the frame. On a stretched axis it stays in the middle.
    rt->pivot = {anchorMin.x == anchorMax.x ? anchorMin.x : 0.5f, anchorMin.y == anchorMax.y ? anchorMin.y : 0.5f};
    rt->sizeDelta = size;
    rt->setAnchoredPosition({0, 0});
    auto* img = o->addComponent<hf::Image>();
    img->sprite = hf::Sprite{ring, x, y, pw, ph};
    img->color = colour::kPaper;
    img->raycastTarget = false;
  };
  // The right and lower pieces start after the two middle pixels. With r 36 the picture is 74
  // wide, and 38 + 36 ends exactly at its edge.
  const int far = r + 2;
  piece("TopLeft", {0, 1}, {0, 1}, {rf, rf}, 0, 0, r, r);
  piece("TopRight", {1, 1}, {1, 1}, {rf, rf}, far, 0, r, r);
  piece("BottomLeft", {0, 0}, {0, 0}, {rf, rf}, 0, far, r, r);
  piece("BottomRight", {1, 0}, {1, 0}, {rf, rf}, far, far, r, r);
  // On the stretched axis sizeDelta is added to the parent's length, so -2 * rf leaves room for
  // both corners: a frame 300 wide with r 36 gets a top side of 228.
  piece("Top", {0, 1}, {1, 1}, {-2 * rf, rf}, r, 0, 2, r);
  piece("Bottom", {0, 0}, {1, 0}, {-2 * rf, rf}, r, far, 2, r);
  piece("Left", {0, 0}, {0, 1}, {rf, -2 * rf}, 0, r, r, 2);
  piece("Right", {1, 0}, {1, 1}, {rf, -2 * rf}, far, r, r, 2);
  frame->setActive(false);
  // The caller gets the inner frame, which starts hidden, and not the canvas around it, which
  // stays active.
  return frame;
}

hf::Slider* slider(hf::World& w, const std::string& name, hf::GameObject* parent, hf::Vec2 anchor, hf::Vec2 position,
                   hf::Vec2 size, float min, float max, float value) {
  hf::GameObject* o = at(w, name, parent, anchor, position, size);
  // The track keeps its pointer hits while the fill and the handle give theirs up, so the object
  // holding the Slider is the one hit.
  box(o, colour::kTrack, static_cast<int>(size.y * 0.5f));
  hf::GameObject* f = w.createObject("Fill", o);
  auto* fillRect = f->addComponent<hf::RectTransform>();
  fillRect->sizeDelta = {-12, -16};
  auto* fillImage = f->addComponent<hf::Image>();
  fillImage->color = colour::kYellow;
  fillImage->raycastTarget = false;
  hf::GameObject* h = w.createObject("Handle", o);
  auto* handleRect = h->addComponent<hf::RectTransform>();
  const float d = size.y + 24;
  // The height is only 24 because it counts as extra on top of the track's, given anchors that
  // span it. A track of 40 then has a handle of 64 by 64, the disc's own size.
  handleRect->sizeDelta = {d, 24};
  auto* handleImage = h->addComponent<hf::Image>();
  handleImage->sprite = hf::Sprite::of(art::disc(static_cast<int>(d)));
  handleImage->color = colour::kPaper;
  handleImage->raycastTarget = false;
  auto* s = o->addComponent<hf::Slider>();
  s->fillRect = fillRect;
  s->handleRect = handleRect;
  // The range goes in before the value, and both after the two rects, so the first value meets its
  // final limits with the fill and the handle already attached.
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

}  // namespace scenes::kit
