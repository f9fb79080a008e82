#pragma once
// The objects a script path names. A path is names separated by '/', from a root of the hierarchy;
// a segment "**" stands for zero or more levels ("**/GdprPanel", "**/HillLevelsPanel/**/Level3").
// Inactive objects count; destroyed ones do not.
#include <string>
#include <string_view>
#include <vector>

namespace hf {
class GameObject;
class World;
}  // namespace hf

namespace app {

// Every object the path names, each once.
std::vector<hf::GameObject*> matchPath(const hf::World& world, std::string_view path);

// The one object the path names. With none or several, null, and `why` says what was found.
hf::GameObject* resolvePath(const hf::World& world, std::string_view path, std::string& why);

}  // namespace app
