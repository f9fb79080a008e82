// The software rasteriser's drawing threads get a core each, so that two of them never queue on one
// core while another idles.
#include "WindowTestSupport.h"

#include "engine/backend/RasterThreads.h"
#include "engine/core/Screen.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#ifdef __linux__
#include <sched.h>
#endif

namespace hf::test {
namespace {

TEST(RasterThreadsTest, EachDrawingThreadTakesTheNextCoreInTurn) {
  const std::vector<ThreadName> threads = {
      {100, "haulfield"}, {101, "llvmpipe-0"}, {102, "llvmpipe-1"}, {103, "llvmpipe-2"},
      {104, "llvmpipe-"}, {105, "llvmpipe-x"}, {106, "llvmpipe-1a"}, {107, "disk$0"}, {108, "llvmpipe-5"}};
  struct Case {
    std::vector<int> cores;
    std::vector<std::pair<int, int>> placed;
  };
  for (const Case& c : {Case{{2, 3}, {{101, 2}, {102, 3}, {103, 2}, {108, 3}}},
                        Case{{4, 5, 6, 7}, {{101, 4}, {102, 5}, {103, 6}, {108, 5}}},
                        Case{{9}, {{101, 9}, {102, 9}, {103, 9}, {108, 9}}},
                        Case{{}, {}}}) {
    EXPECT_EQ(rasterThreadCores(threads, c.cores), c.placed) << c.cores.size() << " cores";
  }
}

TEST(RasterThreadsTest, SoftwareRenderersAreToldFromGraphicsCards) {
  for (const char* soft : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "GDI Generic"})
    EXPECT_TRUE(isSoftwareRenderer(soft)) << soft;
  for (const char* card : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                           "NVIDIA GeForce GTX 1060/PCIe/SSE2", ""})
    EXPECT_FALSE(isSoftwareRenderer(card)) << card;
}

#ifdef __linux__
class RasterThreadsWindowTest : public WindowTest {};

// The window's renderer has placed them when it started: every drawing thread may run on one core
// only, and the first ones (as many as there are cores) on different cores.
TEST_F(RasterThreadsWindowTest, TheRendererGivesEachDrawingThreadACoreOfItsOwn) {
  if (window_->glRenderer().find("llvmpipe") == std::string::npos) GTEST_SKIP() << "not the software rasteriser";
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int cores = CPU_COUNT(&allowed);
  if (cores < 2) GTEST_SKIP() << "one core";
  std::map<int, int> coreOf;  // drawing thread number -> its core
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("llvmpipe-", 0) != 0) continue;
    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(std::stoi(entry.path().filename().string()), sizeof mask, &mask), 0);
    ASSERT_EQ(CPU_COUNT(&mask), 1) << name;
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &mask)) {
        EXPECT_TRUE(CPU_ISSET(c, &allowed)) << name;
        coreOf[std::stoi(name.substr(9))] = c;
      }
  }
  ASSERT_FALSE(coreOf.empty());
  // The interface sees it too, once a frame is drawn.
  drawFrame();
  EXPECT_TRUE(screen(w()).softwareRenderer);
  EXPECT_EQ(screen(w()).cpuCores, cores);
  std::set<int> distinct;
  for (const auto& [n, core] : coreOf)
    if (n < cores) distinct.insert(core);
  EXPECT_EQ(distinct.size(), std::min<std::size_t>(coreOf.size(), static_cast<std::size_t>(cores)));
}
#endif

}  // namespace
}  // namespace hf::test
