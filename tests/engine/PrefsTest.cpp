#include "engine/prefs/Prefs.h"
#include "support/TestWorld.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace hf;
namespace fs = std::filesystem;

namespace {
struct PrefsTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    Log::setStderr(false);
    Log::setCapture(true);
    Log::clearCaptured();
    dir = fs::temp_directory_path() / ("hf-prefs-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    Log::setStderr(true);
  }
};
}  // namespace

TEST_F(PrefsTest, TypedReadsWithDefaults) {
  Prefs p;
  EXPECT_EQ(p.getInt("Curreny", 7), 7);
  EXPECT_EQ(p.getString("Gdpr"), "");
  p.setInt("Curreny", 100);
  p.setString("Gdpr", "ShowRelevant");
  EXPECT_TRUE(p.hasKey("Curreny"));
  EXPECT_FALSE(p.hasKey("curreny")) << "keys are case-sensitive";
  EXPECT_EQ(p.getInt("Curreny", 0), 100);
  EXPECT_EQ(p.getString("Curreny", "none"), "none") << "a read of the other type gives the default";
  EXPECT_EQ(p.getInt("Gdpr", -1), -1);
  p.setInt("Gdpr", 3);
  EXPECT_EQ(p.getInt("Gdpr", -1), 3) << "a write may change the type";
}

TEST_F(PrefsTest, SaveCommitsAndFlushKeepsTheRest) {
  {
    auto p = Prefs::open(dir);
    ASSERT_TRUE(p->persistent());
    p->setInt("A", 1);
    p->setString("B", "two words");
    EXPECT_TRUE(p->save());
    EXPECT_EQ(p->pendingCount(), 0u);
    p->setInt("C", 3);
    EXPECT_TRUE(p->flush());
  }
  auto q = Prefs::open(dir);
  EXPECT_EQ(q->getInt("A"), 1);
  EXPECT_EQ(q->getString("B"), "two words");
  EXPECT_EQ(q->getInt("C"), 3);
  // The file is a plain table a person can read with the sqlite3 tool.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key='A'", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "integer");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(PrefsTest, KilledProcessKeepsWhatItSaved) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto p = Prefs::open(dir);
    p->setInt("Saved", 42);
    p->setString("SavedText", "yes");
    p->save();
    p->setInt("Unsaved", 1);
    p->setInt("Saved", 99);
    kill(getpid(), SIGKILL);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  auto p = Prefs::open(dir);
  EXPECT_TRUE(p->persistent());
  EXPECT_EQ(p->getInt("Saved"), 42);
  EXPECT_EQ(p->getString("SavedText"), "yes");
  EXPECT_FALSE(p->hasKey("Unsaved"));
  EXPECT_FALSE(Log::contains("damaged"));
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndTheGameStartsAfresh) {
  {
    std::ofstream f(dir / "prefs.sqlite", std::ios::binary);
    f << "this is not a database, it was scribbled over by hand";
  }
  auto p = Prefs::open(dir);
  EXPECT_TRUE(p->persistent());
  EXPECT_FALSE(p->hasKey("Curreny"));
  EXPECT_EQ(Log::count("damaged"), 1);
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.sqlite.damaged-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1) << "the damaged file is kept";
  p->setInt("Curreny", 5);
  EXPECT_TRUE(p->save());
  EXPECT_EQ(Prefs::open(dir)->getInt("Curreny"), 5);
}

TEST_F(PrefsTest, UnwritableFolderPlaysOnInMemory) {
  { std::ofstream f(dir / "file"); }
  auto p = Prefs::open(dir / "file" / "sub");
  EXPECT_FALSE(p->persistent());
  EXPECT_EQ(Log::captured().size(), 1u);
  p->setInt("A", 1);
  EXPECT_TRUE(p->save());
  EXPECT_EQ(p->getInt("A"), 1);
}
