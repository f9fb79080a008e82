/*
 * Finds objects in the world's hierarchy from a slash-separated path. The path is cut into
 * segments, and a matcher carries the set of objects reached so far down the tree, one segment at
 * a time, until the segments run out. resolvePath builds on matchPath and demands a single match,
 * turning any other count into a message for the caller.
 */
#include "app/script/PathMatch.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace app {
namespace {

// The most objects a failure message lists by path.
constexpr std::size_t kListed = 5;

// The pieces are views into `path`, so its text must outlive them. Empty pieces are kept: "A//B"
// gives "A", "" and "B", and an empty path gives one empty piece.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    out.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

// Below `parents` (null stands for above the roots); the objects that segment `i` onwards reach.
class Matcher {
 public:
  Matcher(const hf::World& world, std::vector<std::string_view> segments)
      : world_(world), segments_(std::move(segments)) {}

  std::vector<hf::GameObject*> run() {
    walk({nullptr}, 0);
    return found_;
  }

 private:
  std::vector<hf::GameObject*> childrenOf(hf::GameObject* parent) const {
    std::vector<hf::GameObject*> out;
    const auto& list = parent ? parent->children() : world_.roots();
    for (hf::GameObject* o : list)
      if (!o->destroyed()) out.push_back(o);
    return out;
  }

  void descendants(hf::GameObject* parent, std::vector<hf::GameObject*>& out) const {
    for (hf::GameObject* c : childrenOf(parent)) {
      out.push_back(c);
      descendants(c, out);
    }
  }

  // Repeated "**" segments can reach one object in several ways, so `next` may hold duplicates;
  // seen_ drops them at the end, and found_ keeps the order of first arrival. The null start
  // survives a "**" of zero levels and is skipped there too.
  void walk(const std::vector<hf::GameObject*>& reached, std::size_t i) {
    if (i == segments_.size()) {
      for (hf::GameObject* o : reached)
        if (o && seen_.insert(o).second) found_.push_back(o);
      return;
    }
    const std::string_view segment = segments_[i];
    std::vector<hf::GameObject*> next;
    if (segment == "**") {
      // Zero levels, or any number below what was reached.
      next = reached;
      for (hf::GameObject* o : reached) descendants(o, next);
    } else {
      for (hf::GameObject* o : reached)
        for (hf::GameObject* c : childrenOf(o))
          if (c->name() == segment) next.push_back(c);
    }
    if (!next.empty()) walk(next, i + 1);
  }

  const hf::World& world_;
  std::vector<std::string_view> segments_;
  std::vector<hf::GameObject*> found_;
  std::set<hf::GameObject*> seen_;
};

}  // namespace

std::vector<hf::GameObject*> matchPath(const hf::World& world, std::string_view path) {
  std::vector<hf::GameObject*> found = Matcher(world, split(path)).run();
  return found;
}

// `why` is written only on failure, so callers must go by the returned pointer.
hf::GameObject* resolvePath(const hf::World& world, std::string_view path, std::string& why) {
  const auto found = matchPath(world, path);
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    why = fmt::format("expected an object at {}, found none", path);
    return nullptr;
  }
  std::string listed;
  for (std::size_t k = 0; k < found.size() && k < kListed; ++k) listed += (k ? ", " : "") + found[k]->path();
  if (found.size() > kListed) listed += ", ...";
  why = fmt::format("expected one object at {}, found {}: {}", path, found.size(), listed);
  return nullptr;
}

}  // namespace app
