/*
 * Pins the software rasteriser's drawing threads to cores. spreadRasterThreads reads the process's
 * thread ids and names from /proc, rasterThreadCores pairs the matching ones with the cores from
 * usableCores, and each pair becomes a one-core affinity mask. The pairing itself makes no system
 * calls, so it works on any lists given to it.
 */
#include "engine/backend/RasterThreads.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace hf {

std::vector<std::pair<int, int>> rasterThreadCores(const std::vector<ThreadName>& threads, const std::vector<int>& cores) {
  std::vector<std::pair<int, int>> placed;
  if (cores.empty()) return placed;
  static constexpr std::string_view kPrefix = "llvmpipe-";
  for (const ThreadName& t : threads) {
    // The size test drops a bare "llvmpipe-", which has no number after it.
    if (t.name.size() <= kPrefix.size() || t.name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    unsigned n = 0;
    const char* first = t.name.data() + kPrefix.size();
    const char* last = t.name.data() + t.name.size();
    const auto r = std::from_chars(first, last, n);
    // Digits must fill the rest of the name: "llvmpipe-3x" stops at the x and is skipped.
    if (r.ec != std::errc() || r.ptr != last) continue;
    // With cores {2, 5}, threads 0, 1 and 2 get cores 2, 5 and 2.
    placed.push_back({t.id, cores[n % cores.size()]});
  }
  return placed;
}

bool isSoftwareRenderer(const std::string& name) {
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "GDI Generic"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

std::vector<int> usableCores() {
  std::vector<int> cores;
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Id 0 asks for the calling thread's mask; on failure the plain count below is used.
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    return cores;
  }
#endif
  // hardware_concurrency may return 0 when unknown, which still yields core 0.
  for (unsigned c = 0; c < std::max(std::thread::hardware_concurrency(), 1u); ++c) cores.push_back(static_cast<int>(c));
  return cores;
}

int spreadRasterThreads() {
#ifdef __linux__
  const std::vector<int> cores = usableCores();
  // One core: nothing to spread over.
  if (cores.size() < 2) return 0;
  std::vector<ThreadName> threads;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    const std::string id = entry.path().filename().string();
    ThreadName t;
    if (std::from_chars(id.data(), id.data() + id.size(), t.id).ec != std::errc()) continue;
    std::ifstream comm(entry.path() / "comm");
    // A thread may end after being listed; its name is then unreadable and it is passed over.
    if (!std::getline(comm, t.name)) continue;
    threads.push_back(std::move(t));
  }
  int count = 0;
  for (const auto& [id, core] : rasterThreadCores(threads, cores)) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (sched_setaffinity(id, sizeof one, &one) == 0) ++count;
  }
  return count;
#else
  return 0;
#endif
}

}  // namespace hf
