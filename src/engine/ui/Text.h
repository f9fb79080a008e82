#pragma once
// A line (or lines) of text inside the widget's rectangle.
#include "engine/ui/Graphic.h"

#include <string>

namespace hf {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;        // UTF-8
  float fontSize = 36;     // canvas units (the height of a line)
  TextAlign alignment = TextAlign::Center;
};

}  // namespace hf
