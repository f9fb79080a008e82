/*
 * Writes the world's objects as text by walking down from each root, a parent before its children.
 * Each line joins the object's path, its activity, its tag and the class names of its components,
 * which come from run-time type information.
 */
#include "app/script/TreeDump.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace app {
namespace {

// The class name without its namespace ("hf::Button" -> "Button").
std::string componentName(const hf::Component& c) {
  const char* mangled = typeid(c).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the raw name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  if (auto template_ = name.find('<'); template_ != std::string::npos) {
    // Searching back from the '<' keeps template arguments whole: "a::Foo<b::Bar>" gives
    // "Foo<b::Bar>", where a search from the end would leave "Bar>".
    auto colons = name.rfind("::", template_);
    return colons == std::string::npos ? name : name.substr(colons + 2);
  }
  auto colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

void dumpObject(const hf::GameObject& o, std::string& out) {
  // Returning here leaves out everything below a destroyed object as well.
  if (o.destroyed()) return;
  out += o.path();
  if (!o.activeSelf())
    out += "  inactive";
  else if (!o.activeInHierarchy())
    out += "  active, parent inactive";
  else
    out += "  active";
  if (o.tag() != "Untagged") out += "  tag=" + o.tag();
  out += " ";
  for (auto& c : o.components()) {
    if (c->destroyed()) continue;
    out += ' ';
    out += componentName(*c);
    if (!c->enabled()) out += "(disabled)";
  }
  out += '\n';
  for (const hf::GameObject* child : o.children()) dumpObject(*child, out);
}

}  // namespace

std::string dumpTree(const hf::World& world) {
  std::string out;
  for (const hf::GameObject* root : world.roots()) dumpObject(*root, out);
  return out;
}

}  // namespace app
