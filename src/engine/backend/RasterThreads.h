#pragma once
// Mesa's software rasteriser starts one drawing thread per core the process may use and leaves them
// to the scheduler. On a machine with few cores the scheduler often wakes two of them on the same
// core while the other core idles, and that frame takes twice as long (on two cores: a 95th
// percentile of 34 ms instead of 24). Giving each drawing thread a core of its own removes that.
#include <string>
#include <utility>
#include <vector>

namespace hf {

struct ThreadName {
  int id = 0;
  std::string name;
};

// The core for each of the rasteriser's drawing threads ("llvmpipe-N") among `threads`: thread N
// gets cores[N % cores.size()], so the drawing threads spread over the cores in turn. Other threads
// are not listed: they stay where the scheduler puts them. Returns (thread id, core) pairs.
std::vector<std::pair<int, int>> rasterThreadCores(const std::vector<ThreadName>& threads, const std::vector<int>& cores);

// True when the GL renderer named so draws on the CPU (Mesa's llvmpipe, softpipe, swrast; the
// generic renderer of a desktop without a graphics driver).
bool isSoftwareRenderer(const std::string& glRendererName);

// The cores this process may run on (Linux: its affinity; elsewhere all the machine's).
std::vector<int> usableCores();

// Places this process's software-rasteriser threads that way (Linux; elsewhere nothing). Call after
// the GL context exists. Returns how many threads were placed.
int spreadRasterThreads();

}  // namespace hf
