/*
 * Runs GameManager in a test world whose preferences are kept in a folder of the test's own, and
 * checks what it loads at start, what it saves and how it stays a single instance. Stored values
 * are written before boot(), because the manager reads them while it starts; its fields are
 * checked afterwards. reopen() reads the folder afresh, which tells values that reached the disk
 * from values held in memory. Tests that try several stored states replace the world for each one.
 */
#include "engine/core/Screen.h"
#include "engine/prefs/Prefs.h"
#include "state/GameManager.h"
#include "support/TestWorld.h"

#include <unistd.h>

#include <filesystem>
#include <limits>

using namespace hf;
namespace fs = std::filesystem;

namespace {

struct GameManagerTest : test::WorldTest {
  fs::path dir;
  void SetUp() override {
    WorldTest::SetUp();
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folder.
    dir = fs::temp_directory_path() / ("hf-gm-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, as old keys would change
    // what boot() reads.
    fs::remove_all(dir);
    // Has to be in place before boot(), or the manager would not read from and save to this
    // folder.
    w().provide<Prefs>(Prefs::open(dir));
  }
  void TearDown() override {
    // The base goes first, so the folder is removed after anything it might still write while
    // closing down.
    WorldTest::TearDown();
    fs::remove_all(dir);
  }
  // Builds the boot scene's manager object and runs its first frame.
  GameManager* boot() {
    GameManager* gm = nullptr;
    w().build([&] { gm = w().createObject("GameManager")->addComponent<GameManager>(); });
    frames(1);
    return gm;
  }
  // What another process would read from the file now.
  std::unique_ptr<Prefs> reopen() { return Prefs::open(dir); }
  // The ids of the unlocked entries in list order, so one comparison covers both which levels are
  // open and which are not.
  static std::vector<int> openIds(const LevelList& list) {
    std::vector<int> ids;
    for (auto& l : list)
      if (!l->IsLocked) ids.push_back(l->Id);
    return ids;
  }
};

}  // namespace

TEST_F(GameManagerTest, FirstRunGrantsCoinsAndOpensLevelOneOfEveryMode) {
  GameManager* gm = boot();
  ASSERT_EQ(GameManager::Instance(), gm);
  EXPECT_EQ(gm->Currency, 100);
  EXPECT_TRUE(gm->IsCurrencyUpdated);
  EXPECT_EQ(gm->GameStartCount, 1);
  EXPECT_EQ(gm->SelectedTruckIndex, 0);
  EXPECT_TRUE(gm->IsGameFirstLoop);
  EXPECT_EQ(gm->SelectedTractor, nullptr);
  EXPECT_EQ(gm->SelectedHillLevel, nullptr);
  EXPECT_FALSE(gm->IsHillMode || gm->IsOffroadMode || gm->IsCityMode || gm->IsBumpyMode);
  EXPECT_TRUE(screen().keepAwake);
  EXPECT_EQ(prefs().commits(), 1u) << "a first start's values are committed together";
  auto saved = reopen();
  // The default of -1 marks a missing key. The locks below need that distinction, because a stored
  // 0 means open.
  EXPECT_EQ(saved->getInt("Curreny", -1), 100);
  EXPECT_EQ(saved->getInt("GameStartCount", -1), 1) << "saved along with the later explicit saves";
  for (const char* key : {"Level1IsLocked", "OffLevel1IsLocked", "CityLevel1IsLocked", "BumpyLevel1IsLocked"})
    EXPECT_EQ(saved->getInt(key, -1), 0) << key;
  // These keep their built-in values without a key: Tractor1 is open and Tractor2 locked by the
  // tables alone.
  for (const char* key : {"Tractor1IsLocked", "Tractor2IsLocked", "Level2IsLocked", "SelectedTruck"})
    EXPECT_FALSE(saved->hasKey(key)) << key;
  EXPECT_EQ(openIds(gm->HillLevelsDataList), std::vector<int>{1});
}

TEST_F(GameManagerTest, LaterRunsCountStartsAndRefillAnEmptyPurse) {
  prefs().setInt("GameStartCount", 4);
  prefs().setInt("Curreny", 0);
  prefs().setInt("SelectedTruck", 2);
  GameManager* gm = boot();
  EXPECT_EQ(gm->GameStartCount, 5);
  EXPECT_EQ(gm->Currency, 100) << "a balance of 0 reads as a first run";
  EXPECT_EQ(gm->SelectedTruckIndex, 2);
}

TEST_F(GameManagerTest, StoredBalanceIsKept) {
  prefs().setInt("Curreny", 2500);
  GameManager* gm = boot();
  EXPECT_EQ(gm->Currency, 2500);
  // The balance was just read, not changed; on a first run the grant of 100 sets this flag.
  EXPECT_FALSE(gm->IsCurrencyUpdated);
}

TEST_F(GameManagerTest, TractorUnlocksOnlyByAStoredZero) {
  // Just a 0 opens a tractor, so the 5 leaves the third one locked. The first has no key here and
  // is open by its built-in value.
  prefs().setInt("Tractor2IsLocked", 0);
  prefs().setInt("Tractor3IsLocked", 5);
  GameManager* gm = boot();
  EXPECT_FALSE(gm->TrucksDataList[0]->IsLocked);
  EXPECT_FALSE(gm->TrucksDataList[1]->IsLocked);
  EXPECT_TRUE(gm->TrucksDataList[2]->IsLocked);
}

TEST_F(GameManagerTest, ModeUnlockChains) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> stored;
    std::vector<int> expectedOffroad;
  };
  // Level 2's key decides whether later ones are looked at. Missing or 1, it leaves level 1 alone
  // open. With another value each level goes by its own key, where 0 opens it: 7 keeps level 2
  // locked but lets level 3 open, and a missing key for level 3 does not keep level 4 shut.
  const Case cases[] = {
      {"levels 2 and 3 open", {{"OffLevel2IsLocked", 0}, {"OffLevel3IsLocked", 0}}, {1, 2, 3}},
      {"level 2 absent: later keys ignored", {{"OffLevel3IsLocked", 0}, {"OffLevel4IsLocked", 0}}, {1}},
      {"level 2 still 1", {{"OffLevel2IsLocked", 1}, {"OffLevel3IsLocked", 0}}, {1}},
      {"gap in the chain", {{"OffLevel2IsLocked", 0}, {"OffLevel4IsLocked", 0}}, {1, 2, 4}},
      {"level 2 another value", {{"OffLevel2IsLocked", 7}, {"OffLevel3IsLocked", 0}}, {1, 3}},
  };
  for (const auto& c : cases) {
    // A new world for each case, which is expected to start without the keys the case before it
    // stored.
    world_ = std::make_unique<World>();
    for (auto& [k, v] : c.stored) prefs().setInt(k, v);
    GameManager* gm = boot();
    EXPECT_EQ(openIds(gm->OffroadLevelsDataList), c.expectedOffroad) << c.name;
    EXPECT_EQ(openIds(gm->HillLevelsDataList), std::vector<int>{1}) << c.name;
  }
}

TEST_F(GameManagerTest, EachModeReadsItsOwnChain) {
  struct Mode {
    const char* prefix;
    // A pointer to member, so the loop below can pick each mode's list out of the manager with
    // gm->*m.list.
    LevelList GameManager::*list;
  };
  const Mode modes[] = {{"Level", &GameManager::HillLevelsDataList},
                        {"OffLevel", &GameManager::OffroadLevelsDataList},
                        {"CityLevel", &GameManager::CityLevelsDataList},
                        {"BumpyLevel", &GameManager::BumpyLevelsDataList}};
  for (const auto& progressed : modes) {
    world_ = std::make_unique<World>();
    prefs().setInt(std::string(progressed.prefix) + "2IsLocked", 0);
    prefs().setInt(std::string(progressed.prefix) + "3IsLocked", 0);
    GameManager* gm = boot();
    for (const auto& m : modes) {
      // Compares addresses, so it holds just when both loops are at the same array entry. That
      // mode should have levels 1 to 3 open, and its level 1 key stays unwritten and reads as the
      // default -1; the other modes have level 1 alone and a stored 0.
      const auto expected = &m == &progressed ? std::vector<int>{1, 2, 3} : std::vector<int>{1};
      EXPECT_EQ(openIds(gm->*m.list), expected) << m.prefix << " after progress in " << progressed.prefix;
      EXPECT_EQ(prefs().getInt(std::string(m.prefix) + "1IsLocked", -1), &m == &progressed ? -1 : 0)
          << "level 1's key is rewritten only while level 2 is locked: " << m.prefix;
    }
  }
}

TEST_F(GameManagerTest, SecondInstanceRemovesItselfAndTheFirstKeepsItsState) {
  GameManager* first = boot();
  first->IsHillMode = true;
  first->SelectedHillLevel = first->HillLevelsDataList[0].get();
  first->UpdateCurrencyStatus(50);
  GameManager* second = nullptr;
  w().build([&] { second = w().createObject("GameManager")->addComponent<GameManager>(); });
  Ref<GameManager> secondRef(second);
  // The copy has to count as gone before a frame has run, which means it removes itself during
  // build and not at its first frame.
  EXPECT_FALSE(secondRef);
  frames(1);
  EXPECT_EQ(GameManager::Instance(), first);
  // The 100 granted at first start plus the 50 added above; a reload by the copy would have
  // disturbed it.
  EXPECT_EQ(first->Currency, 150);
  EXPECT_EQ(first->GameStartCount, 1) << "the copy's start-up never ran";
  EXPECT_TRUE(first->IsHillMode);
  EXPECT_EQ(first->SelectedHillLevel, first->HillLevelsDataList[0].get());
}

TEST_F(GameManagerTest, InstanceFindsTheManagerBeforeItsCreationStep) {
  // Another component's creation in the boot scene may ask first.
  struct Asker : Component {
    GameManager* seen = nullptr;
    void onCreate() override { seen = GameManager::Instance(); }
  };
  Asker* asker = nullptr;
  GameManager* gm = nullptr;
  // Asker is added before the manager exists and still expects to see it, so build has to hold
  // back the creation steps until this function has returned.
  w().build([&] {
    asker = w().createObject("Asker")->addComponent<Asker>();
    gm = w().createObject("GameManager")->addComponent<GameManager>();
  });
  EXPECT_EQ(asker->seen, gm);
  frames(1);
  EXPECT_EQ(GameManager::Instance(), gm);
  EXPECT_NE(w().find("GameManager"), nullptr);
  EXPECT_TRUE(w().survivesSceneLoads(&gm->gameObject()));
}

TEST_F(GameManagerTest, CoinsSpendAndSave) {
  prefs().setInt("Curreny", 3100);
  GameManager* gm = boot();
  // Cleared so that the check below shows the update setting it. The sum is 3100 - 3000 = 100.
  gm->IsCurrencyUpdated = false;
  gm->UpdateCurrencyStatus(-3000);
  EXPECT_EQ(gm->Currency, 100);
  EXPECT_TRUE(gm->IsCurrencyUpdated);
  // Read from the folder by a second Prefs, so the update must have been saved without a further
  // call.
  EXPECT_EQ(reopen()->getInt("Curreny", -1), 100);
  gm->UpdateSelectedTruckIndex(1);
  EXPECT_EQ(reopen()->getInt("SelectedTruck", -1), 1);
  gm->UpdatePlayerControls(2);
  EXPECT_EQ(reopen()->getInt("PlayerControl", -1), 2);
}

TEST_F(GameManagerTest, CoinsAndStartsStayAtTheEdgeOfTheirRange) {
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  constexpr int kMin = std::numeric_limits<std::int32_t>::min();
  // Adding 100 to kMax - 50 would pass the limit by 50, and one more start would pass it by 1.
  // Signed overflow is undefined in C++, so both have to stop at the limit.
  prefs().setInt("Curreny", kMax - 50);
  prefs().setInt("GameStartCount", kMax);
  GameManager* gm = boot();
  EXPECT_EQ(gm->GameStartCount, kMax);
  gm->UpdateCurrencyStatus(100);
  EXPECT_EQ(gm->Currency, kMax) << "a reward on a hand-edited balance does not wrap to a debt";
  EXPECT_EQ(reopen()->getInt("Curreny", 0), kMax);
  // Taking 3000 from kMin + 10 would fall below the smallest value, so the balance stops at kMin.
  gm->Currency = kMin + 10;
  gm->UpdateCurrencyStatus(-3000);
  EXPECT_EQ(gm->Currency, kMin);
}

TEST_F(GameManagerTest, SelectionsAreReferencesIntoTheLists) {
  GameManager* gm = boot();
  // The list owns the record and the selection merely points to it, so a change through either is
  // seen by both.
  gm->SelectedCityLevel = gm->CityLevelsDataList[4].get();
  gm->SelectedCityLevel->IsLocked = false;
  EXPECT_FALSE(gm->CityLevelsDataList[4]->IsLocked);
}

TEST_F(GameManagerTest, OutOfRangeStoredTractorReadsAsTheFirst) {
  // Three tractors give the indexes 0 to 2; -1 and 3 are the nearest values outside.
  for (int stored : {-1, 3, 1000}) {
    world_ = std::make_unique<World>();
    prefs().setInt("SelectedTruck", stored);
    GameManager* gm = boot();
    EXPECT_EQ(gm->SelectedTruckIndex, 0) << stored;
  }
}
