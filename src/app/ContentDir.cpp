#include "app/App.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

// The folder of the running program (links resolved), or empty when the system does not say.
fs::path programDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

}  // namespace

// Nothing of the checkout is compiled in: the content is looked for beside the program. An installed
// game has it in PREFIX/share/haulfield (the program in PREFIX/games or PREFIX/bin); a build tree has a
// link "content" beside the program, made when the tree is configured.
std::string defaultContentDir() {
  if (const char* env = std::getenv("HF_CONTENT_DIR"); env && *env) return env;
  const fs::path dir = programDir();
  if (dir.empty()) return "content";
  const fs::path installed = (dir / "../share/haulfield").lexically_normal();
  const fs::path buildTree = dir / "content";
  std::error_code ec;
  if (!fs::exists(installed / "settings.json", ec) && fs::exists(buildTree / "settings.json", ec))
    return buildTree.string();
  // Also when neither is there: the settings line then names where an installed game keeps it.
  return installed.string();
}

}  // namespace app
