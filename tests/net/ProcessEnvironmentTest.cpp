/*
 * Checks what quietenWindowStart() adds to this process's environment and that programs started
 * afterwards still get the environment as it stood before. One test puts several starting
 * environments through quietenWindowStart() and environmentForChildren() and compares sorted
 * snapshots; the other opens a link through the system opener and reads back what the started
 * program saw. Both change the real environment of the test process, so the variables a case
 * depends on must be set, and its snapshot taken, before quietenWindowStart() is called.
 */
#include "engine/platform/ProcessEnvironment.h"
#include "engine/platform/UrlOpener.h"
#include "support/TestWorld.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

extern char** environ;

namespace hf::test {
namespace {

namespace fs = std::filesystem;

// Copies the strings, so a later setenv() cannot change a snapshot already taken. Sorting makes
// two snapshots comparable whatever order the entries stand in.
std::vector<std::string> sortedEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::sort(env.begin(), env.end());
  return env;
}

// Keeps an unset variable (nullopt) apart from one set to an empty value, which a plain string
// could not do.
std::optional<std::string> variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void setOrUnset(const char* name, const std::optional<std::string>& value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

class ProcessEnvironmentTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    dir = fs::temp_directory_path() / ("hf-env-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    WorldTest::TearDown();
  }
  fs::path dir;
};

// The window's start is spared the compose table and a bus launch that cannot succeed; the player's
// own settings win, and what the game set never reaches the programs it starts.
TEST_F(ProcessEnvironmentTest, OnlyUnsetNamesAreSetAndChildrenGetThePlayersEnvironment) {
  // The outcome of the first case depends on the machine: with an executable dbus-launch the bus
  // address must stay unset, without one it must become "disabled:".
  const bool launcher = access("/usr/bin/dbus-launch", X_OK) == 0;
  // A session bus at its usual place: a socket of ours in the runtime folder.
  const fs::path withBus = dir / "with-bus", withoutBus = dir / "without-bus";
  fs::create_directories(withBus);
  fs::create_directories(withoutBus);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (withBus / "bus").c_str(), sizeof(address.sun_path) - 1);
  // bind() alone creates the socket file. Nothing listens on it, yet the second case still expects
  // the bus address to be left unset.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  const struct {
    const char* what;
    std::optional<std::string> compose, bus;
    fs::path runtime;
    std::optional<std::string> wantCompose, wantBus;
  } cases[] = {
      {"nothing set, no bus to find", std::nullopt, std::nullopt, withoutBus, "/dev/null",
       launcher ? std::nullopt : std::optional<std::string>("disabled:")},
      {"the session's bus in the runtime folder", std::nullopt, std::nullopt, withBus, "/dev/null", std::nullopt},
      {"the player's own settings", "/home/player/.XCompose", "unix:path=/run/user/1000/bus", withoutBus,
       "/home/player/.XCompose", "unix:path=/run/user/1000/bus"},
  };
  for (const auto& c : cases) {
    // Setting or unsetting both names also removes what the previous case left behind: the first
    // case ends with XCOMPOSEFILE=/dev/null, which would otherwise pass for a player's setting in
    // the second.
    setOrUnset("XCOMPOSEFILE", c.compose);
    setOrUnset("DBUS_SESSION_BUS_ADDRESS", c.bus);
    setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    const auto given = sortedEnvironment();
    quietenWindowStart();
    EXPECT_EQ(variable("XCOMPOSEFILE"), c.wantCompose) << c.what;
    EXPECT_EQ(variable("DBUS_SESSION_BUS_ADDRESS"), c.wantBus) << c.what;
    auto children = environmentForChildren();
    std::sort(children.begin(), children.end());
    // Compares whole environments, so a variable lost on the way to a child fails here just as an
    // added one does.
    EXPECT_EQ(children, given) << c.what;
  }
  close(sock);
}

// The browser for a link is started in that environment: a stand-in xdg-open on PATH writes down
// the environment it was given.
TEST_F(ProcessEnvironmentTest, TheBrowserForALinkStartsWithoutWhatTheGameSetForItself) {
  const fs::path out = dir / "env";
  {
    std::ofstream script(dir / "xdg-open");
    // The output is written under another name and then moved, so the wait below sees either no
    // file or a complete one.
    script << "#!/bin/sh\nenv > \"" << out.string() << ".tmp\"\nmv \"" << out.string() << ".tmp\" \"" << out.string()
           << "\"\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  setenv("PATH", (dir.string() + ":" + variable("PATH").value_or("/usr/bin:/bin")).c_str(), 1);
  unsetenv("XCOMPOSEFILE");
  // A variable of the player's own, to show that the child's environment is not simply emptied.
  setenv("HF_PLAYERS_OWN", "kept", 1);
  const auto added = quietenWindowStart();
  ASSERT_FALSE(added.empty());
  ASSERT_EQ(variable("XCOMPOSEFILE"), "/dev/null");

  w().provide<UrlOpener>(std::make_unique<SystemUrlOpener>());
  EXPECT_TRUE(openUrl("https://store.example/privacy"));
  // openUrl() may return before the started program has written its file, so the test polls for
  // it. The 30 seconds are used up only when the file never comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::stringstream got;
  got << std::ifstream(out).rdbuf();
  // The leading newline lets the first line be searched for as "\nNAME=value\n" like the others,
  // so a match is a whole entry and not the tail of a longer one.
  const std::string env = "\n" + got.str();
  EXPECT_NE(env.find("\nHF_PLAYERS_OWN=kept\n"), std::string::npos) << env;
  for (const auto& entry : added) EXPECT_EQ(env.find("\n" + entry + "\n"), std::string::npos) << entry << " in:" << env;
  EXPECT_EQ(env.find("\nXCOMPOSEFILE="), std::string::npos) << env;
}

}  // namespace
}  // namespace hf::test
