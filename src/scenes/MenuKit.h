#pragma once
// The building blocks of the game's screens (boot and menu), in one palette and type scale, on a
// 1920x1080 canvas: panels, cards, texts, chunky buttons with a darker lower edge, bars and icons.
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace hf {
class GameObject;
class World;
}  // namespace hf

namespace scenes::kit {

// The palette.
namespace colour {
inline const hf::Vec4 kInk{0.13f, 0.11f, 0.06f, 1};          // text on light faces
inline const hf::Vec4 kPaper{1.0f, 0.98f, 0.92f, 1};         // text on dark ground
inline const hf::Vec4 kMuted{0.80f, 0.86f, 0.78f, 1};        // secondary text on dark ground
inline const hf::Vec4 kCard{0.09f, 0.19f, 0.12f, 0.92f};     // cards and bars
inline const hf::Vec4 kCardLine{1.0f, 1.0f, 1.0f, 0.10f};
inline const hf::Vec4 kShade{0.02f, 0.05f, 0.03f, 0.72f};    // behind pop-ups
inline const hf::Vec4 kYellow{0.99f, 0.78f, 0.16f, 1};       // the main action
inline const hf::Vec4 kGreen{0.30f, 0.66f, 0.27f, 1};        // a secondary action
inline const hf::Vec4 kOrange{0.95f, 0.49f, 0.13f, 1};       // buying
inline const hf::Vec4 kRed{0.84f, 0.25f, 0.20f, 1};          // leaving
inline const hf::Vec4 kSlate{0.25f, 0.36f, 0.29f, 1};        // plain buttons
inline const hf::Vec4 kTrack{0.03f, 0.08f, 0.05f, 0.85f};    // bar tracks
}  // namespace colour

// The type scale, canvas units.
namespace type {
inline constexpr float kTitle = 120;
inline constexpr float kHeading = 72;
inline constexpr float kButton = 54;
inline constexpr float kBody = 40;
inline constexpr float kSmall = 32;
}  // namespace type

// An object with a rect transform that fills its parent.
hf::GameObject* fill(hf::World& w, const std::string& name, hf::GameObject* parent);
// An object with a rect transform placed at `anchor` of its parent: `position` of its centre from
// the anchor, `size`, canvas units.
hf::GameObject* at(hf::World& w, const std::string& name, hf::GameObject* parent, hf::Vec2 anchor, hf::Vec2 position,
                   hf::Vec2 size);
// A rounded box image of the object's own size.
hf::Image* box(hf::GameObject* o, hf::Vec4 colour, int radius = 28);
// A card: a rounded box with a faint rim.
hf::GameObject* card(hf::World& w, const std::string& name, hf::GameObject* parent, hf::Vec2 anchor,
                     hf::Vec2 position, hf::Vec2 size, hf::Vec4 colour = colour::kCard);
hf::Text* text(hf::World& w, const std::string& name, hf::GameObject* parent, const std::string& s, float size,
               hf::Vec4 colour, hf::Vec2 anchor, hf::Vec2 position, hf::Vec2 box,
               hf::TextAlign align = hf::TextAlign::Center);

enum class Style { Main, Secondary, Buy, Leave, Plain };
hf::Vec4 faceColour(Style s);

// A chunky button: its object holds the lower edge (which takes the pointer) and the Button; a
// child "Face" is tinted when pressed or not interactable; a child "Label" of the face holds the
// text (empty: no label).
hf::Button* button(hf::World& w, const std::string& name, hf::GameObject* parent, hf::Vec2 anchor,
                   hf::Vec2 position, hf::Vec2 size, const std::string& label, Style style,
                   float fontSize = type::kButton);
// The face of a button made above.
hf::GameObject* faceOf(hf::Button& b);
// A white picture icon on an object of its own.
hf::Image* icon(hf::World& w, const std::string& name, hf::GameObject* parent, const hf::PictureRef& picture,
                hf::Vec2 anchor, hf::Vec2 position, hf::Vec2 size, hf::Vec4 colour = colour::kPaper);
// A bar: a dark track `trackName` with a fill image `fillName` (returned) that grows from the left.
hf::Image* bar(hf::World& w, const std::string& trackName, const std::string& fillName, hf::GameObject* parent,
               hf::Vec2 anchor, hf::Vec2 position, hf::Vec2 size, hf::Vec4 fillColour);

}  // namespace scenes::kit

namespace scenes::kit {

// Calls `f(target)` on a click while the target lives.
template <class T, class F>
void onClick(hf::Button* b, T* target, F f) {
  b->onClick.addListener([ref = hf::Ref<T>(target), f] {
    if (T* t = ref.get()) f(*t);
  });
}

}  // namespace scenes::kit

namespace scenes::kit {
// Canvas units of the focus frame's ring, as wide at every size; MenuFocus::framePad by default, so
// that the ring lies just around the focused widget.
inline constexpr float kFocusRingWidth = 12;
// The keyboard focus frame, on a canvas of its own above the screen's; inactive until used.
hf::GameObject* focusFrame(hf::World& w);
// A slider with its track, fill and round handle; range and value set, no listeners yet.
hf::Slider* slider(hf::World& w, const std::string& name, hf::GameObject* parent, hf::Vec2 anchor, hf::Vec2 position,
                   hf::Vec2 size, float min, float max, float value);
}  // namespace scenes::kit
