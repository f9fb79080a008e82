#include "net/HangingLookup.h"

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

namespace {

// Long enough that a closing world which waited for the lookup is told apart from one that did not,
// even on a loaded machine; nothing waits this long when the test passes.
constexpr auto kLongest = std::chrono::seconds(30);
constexpr std::string_view kHangingSuffix = ".hang.invalid";

std::mutex mutex;
std::condition_variable changed;
int begun = 0;
int finished = 0;
// No HangingLookups alive: hanging names fail at once.
bool released = true;

using LookupFn = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

}  // namespace

// Takes the place of the C library's lookup for everything linked into the test program (libcurl's
// resolver thread included); names that do not hang go on to the real one.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
  if (node && std::string_view(node).ends_with(kHangingSuffix)) {
    std::unique_lock lock(mutex);
    ++begun;
    changed.notify_all();
    changed.wait_for(lock, kLongest, [] { return released; });
    ++finished;
    changed.notify_all();
    return EAI_AGAIN;
  }
  static const auto real = reinterpret_cast<LookupFn>(dlsym(RTLD_NEXT, "getaddrinfo"));
  return real(node, service, hints, res);
}

namespace hf::test {

HangingLookups::HangingLookups() {
  std::lock_guard lock(mutex);
  begun = 0;
  finished = 0;
  released = false;
}

HangingLookups::~HangingLookups() {
  std::unique_lock lock(mutex);
  released = true;
  changed.notify_all();
  changed.wait_for(lock, kLongest, [] { return finished >= begun; });
}

bool HangingLookups::waitBegun(int count) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, kLongest, [count] { return begun >= count; });
}

int HangingLookups::ended() const {
  std::lock_guard lock(mutex);
  return finished;
}

}  // namespace hf::test
