// The game killed outright (SIGKILL: a crash, a power button, the system reclaiming memory) at random
// moments of a session that earns and spends coins keeps every value it had saved, in a store that
// opens as it was left.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

#include "support/GameProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKills = 50;
constexpr int kVideos = 5;              // rewarded videos watched, 100 coins each
constexpr int kStartCoins = 20000;
constexpr int kSecondTractor = 3000;    // prices in the garage
constexpr int kThirdTractor = 7000;

// What the store holds, key by key (numbers and texts alike as text).
using Snapshot = std::map<std::string, std::string>;

struct StoreKillTest : hf::test::GameProcessTest {
  void SetUp() override {
    GameProcessTest::SetUp();
    hf::Log::setStderr(false);
    hf::Log::setCapture(true);
  }
  void TearDown() override {
    GameProcessTest::TearDown();
    hf::Log::setStderr(true);
  }
  fs::path data() const { return dir / "data"; }

  // A player past the consent screen with coins to spend.
  void freshStore() {
    fs::remove_all(data());
    hf::World w;
    auto p = hf::Prefs::open(data());
    p->setInt("Curreny", kStartCoins);
    p->setInt("OneTime", 1);
    p->setString("Gdpr", "ShowIrrelevant");
    ASSERT_TRUE(p->save());
  }

  // The menu session: watch videos for coins, then buy the second and third tractor in the garage.
  std::string sessionScript() {
    std::ofstream s(dir / "session.hfs");
    s << "wait-real 7\n";
    for (int i = 0; i < kVideos; ++i) s << "click **/WatchAdButton\nwait-real 6\n";
    s << "click **/MainMenuPanel/OnPlayClick\nwait 1\n";
    for (int i = 0; i < 2; ++i)
      s << "click **/OnTruckSelectionRightArrowButtonClicked\nwait 0.5\nclick **/BuyButtonOnTruckSelection\nwait 1\n";
    s << "expect-pref Curreny " << kStartCoins + 100 * kVideos - kSecondTractor - kThirdTractor << "\nquit\n";
    return (dir / "session.hfs").string();
  }

  pid_t startSession(const std::string& script) {
    // The promotion server is a closed local port: nothing waits on the network.
    return startGame(HF_GAME_BINARY, {"--headless", "--data-dir", data().string(), "--script", script, "--set",
                                      "promo.host=https://127.0.0.1:9"});
  }

  // What another reader sees committed right now (empty before the store and its table exist).
  Snapshot committed() const {
    Snapshot s;
    sqlite3* db = nullptr;
    const std::string uri = "file:" + (data() / "prefs.sqlite").string() + "?mode=ro";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 1000);
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
          s[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
              reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return s;
  }
};

// The values each key takes in the session's order, as text; a key not yet written is before them all.
const std::map<std::string, std::vector<std::string>>& sessionValues() {
  static const auto values = [] {
    std::map<std::string, std::vector<std::string>> v;
    auto& coins = v["Curreny"];
    for (int i = 0; i <= kVideos; ++i) coins.push_back(std::to_string(kStartCoins + 100 * i));
    coins.push_back(std::to_string(kStartCoins + 100 * kVideos - kSecondTractor));
    coins.push_back(std::to_string(kStartCoins + 100 * kVideos - kSecondTractor - kThirdTractor));
    v["Tractor2IsLocked"] = {"0"};
    v["Tractor3IsLocked"] = {"0"};
    v["SelectedTruck"] = {"0", "1", "2"};
    v["GameStartCount"] = {"1"};
    v["Gdpr"] = {"ShowIrrelevant"};
    return v;
  }();
  return values;
}

// Where a key's value stands in the session: -1 not written yet, nullopt a value the session never writes.
std::optional<int> progress(const Snapshot& s, const std::string& key) {
  auto it = s.find(key);
  if (it == s.end()) return -1;
  const auto& order = sessionValues().at(key);
  auto at = std::find(order.begin(), order.end(), it->second);
  if (at == order.end()) return std::nullopt;
  return static_cast<int>(at - order.begin());
}

TEST_F(StoreKillTest, EveryValueSavedBeforeAKillIsThereAndTheStoreOpens) {
  const std::string script = sessionScript();
  // One whole session first: it passes, and its length sets the span the kills fall in.
  freshStore();
  const auto begun = Clock::now();
  ASSERT_EQ(waitGame(startSession(script)), 0) << read("stderr.txt");
  const double sessionSeconds = std::chrono::duration<double>(Clock::now() - begun).count();
  const Snapshot whole = committed();
  for (const auto& [key, order] : sessionValues()) ASSERT_EQ(progress(whole, key), int(order.size()) - 1) << key;

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed) + ", session " + std::to_string(sessionSeconds) + " s");
  std::mt19937 random(seed);
  // Kills fall anywhere in the session; when a session ends before its kill, the span shrinks (the
  // first session may have been slowed by other work on the machine).
  double span = sessionSeconds;
  int kills = 0, midSession = 0;
  for (int run = 0; kills < kKills && run < 4 * kKills; ++run) {
    freshStore();
    const double delay = std::uniform_real_distribution<double>(0.0, span)(random);
    const auto at = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
    const pid_t pid = startSession(script);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_until(at);
    Snapshot before = committed();
    kill(pid, SIGKILL);
    const int code = waitGame(pid);
    if (code != 128 + SIGKILL) {  // it had ended by itself just then
      ASSERT_EQ(code, 0) << read("stderr.txt");
      span *= 0.8;
      continue;
    }
    ++kills;

    hf::Log::clearCaptured();
    hf::World w;
    auto store = hf::Prefs::open(data());
    ASSERT_TRUE(store->persistent()) << "kill " << kills;
    ASSERT_TRUE(hf::Log::captured().empty()) << "kill " << kills << ": " << testing::PrintToString(hf::Log::captured());
    Snapshot after;
    for (const auto& [key, order] : sessionValues())
      if (store->hasKey(key)) after[key] = key == "Gdpr" ? store->getString(key) : std::to_string(store->getInt(key));
    for (const auto& [key, order] : sessionValues()) {
      const auto was = progress(before, key), is = progress(after, key);
      ASSERT_TRUE(was.has_value()) << "kill " << kills << ": " << key << " read " << before[key] << " before";
      ASSERT_TRUE(is.has_value()) << "kill " << kills << ": " << key << " holds " << after[key];
      EXPECT_GE(*is, *was) << "kill " << kills << ": " << key << " was saved as " << before[key] << ", found "
                           << (after.count(key) ? after[key] : "nothing");
    }
    if (progress(after, "Curreny") > 0) ++midSession;
    for (auto& e : fs::directory_iterator(data()))
      EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << "kill " << kills;
  }
  EXPECT_EQ(kills, kKills);
  // The moments spread over the session: many kills came after coins had been earned.
  EXPECT_GE(midSession, 5) << midSession << " of " << kills;
}

}  // namespace
