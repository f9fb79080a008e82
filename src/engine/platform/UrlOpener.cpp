/*
 * Checks a link's scheme before passing it to whichever opener the world holds. The free function
 * openUrl finds that opener through the current world, and open() runs the check and then the
 * virtual launch(), which either starts xdg-open or appends to a list. A world without an opener
 * gets a recording one on first use, which later calls then find.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/ProcessEnvironment.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

namespace hf {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // The sizes must match first, because std::equal reads as many characters from b as a holds.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char other than EOF.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool UrlOpener::allowed(std::string_view url) {
  const std::string_view link = trimmed(url);
  // Runs on the trimmed link, so a newline at the end passes while one in the middle refuses the
  // link.
  if (std::any_of(link.begin(), link.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return false;
  const auto colon = link.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = link.substr(0, colon);
  return equalsNoCase(scheme, "https") || equalsNoCase(scheme, "http") || equalsNoCase(scheme, "market");
}

bool UrlOpener::open(const std::string& url) {
  if (!allowed(url)) {
    log("Refused to open link '{}': only https, http and market links are opened", url);
    return false;
  }
  return launch(url);
}

UrlOpener& UrlOpener::of(World& world) {
  if (auto* opener = world.get<UrlOpener>()) return *opener;
  return RecordingUrlOpener::install(world);
}

bool SystemUrlOpener::launch(const std::string& url) {
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  // The player's own environment, as the desktop gave it to the game.
  std::vector<std::string> env = environmentForChildren();
  std::vector<char*> envp;
  // These pointers refer into env's strings, so env must stay alive and unchanged until the spawn
  // returns.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, envp.data());
  // posix_spawnp returns the error number itself; zero says only that the child was created, not
  // that the link opened.
  if (rc != 0) {
    log("Could not open link '{}': xdg-open did not start", url);
    return false;
  }
  // Reap the child whenever it ends, so that no zombie stays behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

RecordingUrlOpener& RecordingUrlOpener::install(World& world) {
  // The cast holds because the object just provided is a RecordingUrlOpener; it is registered as
  // UrlOpener so that of() finds it.
  return static_cast<RecordingUrlOpener&>(world.provide<UrlOpener>(std::make_unique<RecordingUrlOpener>()));
}

bool RecordingUrlOpener::launch(const std::string& url) {
  log("Open URL: {}", url);
  opened_.push_back(url);
  return true;
}

bool openUrl(const std::string& url) { return UrlOpener::of(World::current()).open(url); }

}  // namespace hf
