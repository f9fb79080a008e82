#include "engine/platform/ProcessEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace hf {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_added;  // "NAME=value" entries this process set for itself

bool unset(const char* name) { return std::getenv(name) == nullptr; }

// The bus library connects, when no address is given, to the session's bus at its usual place
// (a socket of this user's in XDG_RUNTIME_DIR); failing that, it runs the launcher.
bool sessionBusCanBeFound() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    struct stat s {};
    const std::string socket = std::string(runtime) + "/bus";
    if (lstat(socket.c_str(), &s) == 0 && S_ISSOCK(s.st_mode) && s.st_uid == getuid()) return true;
  }
  return access("/usr/bin/dbus-launch", X_OK) == 0;
}

}  // namespace

std::vector<std::string> quietenWindowStart() {
  std::vector<std::pair<const char*, const char*>> wanted;
  if (unset("XCOMPOSEFILE")) wanted.emplace_back("XCOMPOSEFILE", "/dev/null");
  if (unset("DBUS_SESSION_BUS_ADDRESS") && !sessionBusCanBeFound())
    wanted.emplace_back("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  std::vector<std::string> added;
  for (const auto& [name, value] : wanted)
    if (setenv(name, value, 0) == 0) added.push_back(std::string(name) + "=" + value);
  const std::lock_guard lock(g_mutex);
  g_added.insert(g_added.end(), added.begin(), added.end());
  return added;
}

std::vector<std::string> environmentForChildren() {
  const std::lock_guard lock(g_mutex);
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (std::find(g_added.begin(), g_added.end(), *e) == g_added.end()) env.emplace_back(*e);
  return env;
}

}  // namespace hf
