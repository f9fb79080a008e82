#pragma once
// The world's hierarchy as text, one object a line, for writing scripts against:
//   Canvas/MainMenuPanel/PlayButton  active  RectTransform Image Button
// The flag is the object's own; "active, parent inactive" when an object above it is switched off.
#include <string>

namespace hf {
class World;
}

namespace app {

std::string dumpTree(const hf::World& world);

}  // namespace app
