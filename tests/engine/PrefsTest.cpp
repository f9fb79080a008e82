/*
 * Checks the key-value store kept in prefs.sqlite: typed reads, what a save, a flush or a batch
 * commits, and what survives a killed process, a damaged file or a folder that cannot be written.
 * A test gets an empty folder of its own, writes through one store, and then opens the folder
 * again to see what really reached the disk. Sudden death is played by a forked child that kills
 * itself, so no destructor gets the chance to tidy up. Where the store cannot be used, the tests
 * expect a single log line and a store that goes on working.
 */
#include "engine/prefs/Prefs.h"
#include "support/TestWorld.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

using namespace hf;
namespace fs = std::filesystem;

namespace {
struct PrefsTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    Log::setStderr(false);
    Log::setCapture(true);
    Log::clearCaptured();
    // Process id and test name together keep parallel runs and different tests out of each other's
    // folders; the removal below clears what an earlier run with the same id left.
    dir = fs::temp_directory_path() / ("hf-prefs-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    Log::setStderr(true);
  }
  // Runs `steps` in a child process; they end in die(), with their store still open.
  static void inAKilledProcess(const std::function<void()>& steps) {
    // The child works on a copy of this process's memory, so its log lines and objects do not
    // reach the parent. The files in dir are what the two share.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      steps();
      // Reached only if the steps return without calling die(). It leaves without running the test
      // program's exit handlers, and the parent then fails its check for death by a signal.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  [[noreturn]] static void die() {
    // SIGKILL cannot be caught, so no destructor, flush or commit runs after it. The _exit below
    // keeps the promise of noreturn, since the compiler cannot know that kill does not come back.
    kill(getpid(), SIGKILL);
    _exit(0);
  }
};
}  // namespace

TEST_F(PrefsTest, TypedReadsWithDefaults) {
  // Built without a folder, so this test works on values in memory alone.
  Prefs p;
  EXPECT_EQ(p.getInt("Curreny", 7), 7);
  EXPECT_EQ(p.getString("Gdpr"), "");
  p.setInt("Curreny", 100);
  p.setString("Gdpr", "ShowRelevant");
  EXPECT_TRUE(p.hasKey("Curreny"));
  EXPECT_FALSE(p.hasKey("curreny")) << "keys are case-sensitive";
  EXPECT_EQ(p.getInt("Curreny", 0), 100);
  // The default "none" shows that the stored 100 is not turned into text.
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
    // Written after the save, so it is flush that has to bring it to disk.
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
  // The integer must be stored as a number and not as its text. SQLite owns the returned string,
  // so it is compared before the statement is finalized, and the statement is finalized before the
  // connection is closed.
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "integer");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(PrefsTest, KilledProcessKeepsWhatItSaved) {
  inAKilledProcess([&] {
    auto p = Prefs::open(dir);
    p->setInt("Saved", 42);
    p->setString("SavedText", "yes");
    p->save();
    // Neither write is followed by a save: the new key must be missing afterwards, and "Saved"
    // must read 42 and not 99.
    p->setInt("Unsaved", 1);
    p->setInt("Saved", 99);
    die();
  });
  auto p = Prefs::open(dir);
  EXPECT_TRUE(p->persistent());
  EXPECT_EQ(p->getInt("Saved"), 42);
  EXPECT_EQ(p->getString("SavedText"), "yes");
  EXPECT_FALSE(p->hasKey("Unsaved"));
  // Opening after a kill is ordinary recovery and must not be reported as damage.
  EXPECT_FALSE(Log::contains("damaged"));
}

TEST_F(PrefsTest, ABatchCommitsItsSavesOnceAndAKillInsideItKeepsNoneOfThem) {
  inAKilledProcess([&] {
    auto p = Prefs::open(dir);
    p->setInt("Before", 1);
    p->save();
    // The saves below fall inside the batch, and the kill comes before its destructor could
    // commit. "Before" was saved outside and must survive.
    Prefs::Batch batch(*p);
    p->setInt("A", 1);
    p->save();
    p->setInt("B", 2);
    p->save();
    die();
  });
  {
    auto p = Prefs::open(dir);
    EXPECT_EQ(p->getInt("Before"), 1);
    EXPECT_FALSE(p->hasKey("A") || p->hasKey("B")) << "a batch cut short leaves none of its writes";
  }

  auto p = Prefs::open(dir);
  {
    Prefs::Batch outer(*p);
    p->setInt("A", 1);
    // Inside a batch a save reports success although nothing has been committed yet; it marks the
    // batch as having something to commit.
    EXPECT_TRUE(p->save());
    EXPECT_EQ(p->getInt("A"), 1) << "reads see the write at once";
    {
      Prefs::Batch inner(*p);
      p->setString("B", "two");
      p->save();
    }
    EXPECT_EQ(p->commits(), 0u) << "only the outermost batch commits";
    // A second store on the same folder sees committed data only, so it shows that the write is
    // still held back.
    EXPECT_FALSE(Prefs::open(dir)->hasKey("A"));
  }
  // Two saves, one in each nested batch, end in this one commit.
  EXPECT_EQ(p->commits(), 1u);
  EXPECT_EQ(p->pendingCount(), 0u);
  auto q = Prefs::open(dir);
  EXPECT_EQ(q->getInt("A"), 1);
  EXPECT_EQ(q->getString("B"), "two");
  // A batch in which nothing asked for a save commits nothing: its writes stay pending.
  {
    Prefs::Batch batch(*p);
    p->setInt("C", 3);
  }
  EXPECT_EQ(p->commits(), 1u);
  // The count of commits stays at 1, and C is the single pending write.
  EXPECT_EQ(p->pendingCount(), 1u);
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndTheGameStartsAfresh) {
  {
    std::ofstream f(dir / "prefs.sqlite", std::ios::binary);
    // A SQLite file begins with a fixed header, which this text lacks.
    f << "this is not a database, it was scribbled over by hand";
  }
  auto p = Prefs::open(dir);
  EXPECT_TRUE(p->persistent());
  EXPECT_FALSE(p->hasKey("Curreny"));
  // One line is logged, and the search below matches names that start with the prefix, since a
  // time stamp follows it.
  EXPECT_EQ(Log::count("damaged"), 1);
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.sqlite.damaged-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1) << "the damaged file is kept";
  p->setInt("Curreny", 5);
  EXPECT_TRUE(p->save());
  EXPECT_EQ(Prefs::open(dir)->getInt("Curreny"), 5);
}

namespace {
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(PrefsTest, ADamagedStoreGoesAsideWithItsJournalFiles) {
  // Each case leaves a damaged store with its -wal and -shm files in the folder. The lambdas
  // capture nothing, which lets them convert to plain function pointers.
  const struct {
    const char* what;
    void (*damage)(const fs::path& dir);
  } cases[] = {
      {"scribbled over, with journal files beside it",
       [](const fs::path& d) {
         std::ofstream(d / "prefs.sqlite", std::ios::binary) << "scribbled";
         std::ofstream(d / "prefs.sqlite-wal", std::ios::binary) << "a journal of another time";
         std::ofstream(d / "prefs.sqlite-shm", std::ios::binary) << "its index";
       }},
      {"a store whose pages were overwritten, left by a killed game with its journal",
       [](const fs::path& d) {
         {
           auto p = Prefs::open(d);
           // 300 values of 100 bytes take at least 30,000 bytes, so the file has several pages and
           // is longer than the 8192 bytes overwritten below.
           for (int i = 0; i < 300; ++i) p->setString("Key" + std::to_string(1000 + i), std::string(100, 'v'));
           p->save();
         }
         // Closing the store above let SQLite fold its journal into the main file. This child
         // saves one more change and dies with the store open, which leaves the journal files
         // behind.
         const pid_t child = fork();
         if (child == 0) {
           auto p = Prefs::open(d);
           p->setInt("Key1000", 1);
           p->save();
           kill(getpid(), SIGKILL);
         }
         waitpid(child, nullptr, 0);
         // The last pages hold rows the journal does not: garbage there is damage only the file shows.
         const auto size = fs::file_size(d / "prefs.sqlite");
         // Opened for reading as well as writing, because writing alone would empty the file
         // first.
         std::fstream f(d / "prefs.sqlite", std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(static_cast<std::streamoff>(size - 8192));
         const std::string garbage(8192, '\xff');
         f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    c.damage(dir);
    ASSERT_TRUE(fs::exists(dir / "prefs.sqlite-wal"));
    ASSERT_TRUE(fs::exists(dir / "prefs.sqlite-shm"));
    std::map<std::string, std::string> before;
    // Taken before the store is opened, so that the files moved aside can be compared byte for
    // byte with what was there.
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) before[name] = contents(dir / name);
    Log::clearCaptured();
    {
      auto p = Prefs::open(dir);
      EXPECT_TRUE(p->persistent());
      EXPECT_FALSE(p->hasKey("Key1000"));
      EXPECT_EQ(Log::count("was damaged"), 1);
      p->setInt("Curreny", 5);
      EXPECT_TRUE(p->save());
    }
    fs::path kept;
    for (auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      // The three files moved aside share the prefix; this picks the main one, whose name plus
      // "-wal" or "-shm" gives the other two. SQLite pairs a database with its journal by that
      // same naming.
      if (name.rfind("prefs.sqlite.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos)
        kept = e.path();
    }
    ASSERT_FALSE(kept.empty());
    // (Compared as booleans: the files are binary.)
    EXPECT_TRUE(contents(kept) == before["prefs.sqlite"]);
    EXPECT_TRUE(contents(kept.string() + "-wal") == before["prefs.sqlite-wal"]) << "the journal went with it, unchanged";
    // The -shm is only an index of the journal (a reader may mark its place in it); it goes along too.
    EXPECT_TRUE(fs::exists(kept.string() + "-shm"));
    EXPECT_EQ(Prefs::open(dir)->getInt("Curreny"), 5) << "the fresh store is whole";
  }
}

TEST_F(PrefsTest, AStoreDamagedAgainKeepsTheOneMovedAsideBefore) {
  // Files kept from earlier damage, named as this second's and the next one's would be.
  std::vector<fs::path> kept;
  // The clock may tick between here and the open below, so the names of two seconds in a row are
  // taken.
  for (int later : {0, 1}) {
    const std::time_t t = std::time(nullptr) + later;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    // Time zero, for example, would give 19700101T000000Z, in UTC.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    kept.push_back(dir / (std::string("prefs.sqlite.damaged-") + stamp));
    std::ofstream(kept.back(), std::ios::binary) << "kept " << later;
  }
  std::ofstream(dir / "prefs.sqlite", std::ios::binary) << "damaged again";
  auto p = Prefs::open(dir);
  EXPECT_TRUE(p->persistent());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::ifstream in(kept[i], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "kept " + std::to_string(i)) << kept[i];
  }
  int aside = 0;
  bool newOneKept = false;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("prefs.sqlite.damaged-", 0) != 0) continue;
    ++aside;
    std::ifstream in(e.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    newOneKept = newOneKept || text == "damaged again";
  }
  // Two planted files and the new one: a clash of names must cost neither the old copies nor the
  // new.
  EXPECT_EQ(aside, 3);
  EXPECT_TRUE(newOneKept);
}

TEST_F(PrefsTest, UnwritableFolderPlaysOnInMemory) {
  { std::ofstream f(dir / "file"); }
  // A folder cannot be made beneath a plain file. This fails for root too, which a folder without
  // write permission would not.
  auto p = Prefs::open(dir / "file" / "sub");
  EXPECT_FALSE(p->persistent());
  EXPECT_EQ(Log::captured().size(), 1u);
  p->setInt("A", 1);
  EXPECT_TRUE(p->save());
  EXPECT_EQ(p->getInt("A"), 1);
}

TEST_F(PrefsTest, AStoreThePlayerMayNotWriteIsReadNotMovedAside) {
  struct Case {
    const char* what;
    mode_t dirMode, fileMode;
    bool damaged;
  };
  // A folder of mode 0555 lets files be read but not created or renamed in it, so neither a
  // journal nor a moved copy can appear there. Mode 0444 blocks writing the file itself.
  const Case cases[] = {
      {"read-only folder", 0555, 0644, false},
      {"read-only file", 0777, 0444, false},
      {"damaged file in a read-only folder", 0555, 0644, true},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.damaged) {
      std::ofstream(dir / "prefs.sqlite", std::ios::binary) << "scribbled over";
    } else {
      auto p = Prefs::open(dir);
      p->setInt("Curreny", 2500);
      p->setString("Gdpr", "ShowIrrelevant");
      ASSERT_TRUE(p->save());
    }
    fs::permissions(dir / "prefs.sqlite", static_cast<fs::perms>(c.fileMode));
    fs::permissions(dir, static_cast<fs::perms>(c.dirMode));
    // The checks run in a child that is not root, since root may write anything.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is dropped first, because a process that has given up root may no longer change
      // it. The code 100 cannot be mistaken for the bits below, which add up to 15 at most.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
      Log::clearCaptured();
      auto p = Prefs::open(dir);
      // Failed expectations in the child would stay in its own memory, so it reports through its
      // exit status, one bit per kind of failure. A status of 10, for example, means 2 and 8.
      int failed = 0;
      if (p->persistent()) failed |= 1;
      if (p->getInt("Curreny", -1) != (c.damaged ? -1 : 2500)) failed |= 2;
      if (!c.damaged && p->getString("Gdpr") != "ShowIrrelevant") failed |= 2;
      if (Log::captured().size() != 1 || Log::contains("was damaged")) failed |= 4;
      // The store in memory must take the change and add no second log line.
      p->setInt("Curreny", 100);
      if (!p->save() || p->getInt("Curreny") != 100 || Log::captured().size() != 1) failed |= 8;
      _exit(failed);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Comes before the assertions, so that the folder can be emptied even when one of them ends
    // the test.
    fs::permissions(dir, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << ": 1 persistent, 2 saved values not read, 4 not one plain line, "
                                         "8 memory store refused a change, 100 cannot drop root";
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite")) << c.what << ": the file stays where it was";
    for (auto& e : fs::directory_iterator(dir)) {
      EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << c.what;
    }
    if (!c.damaged) {
      // The child's 100 lived in memory alone, so the file still holds 2500.
      EXPECT_EQ(Prefs::open(dir)->getInt("Curreny"), 2500) << c.what << ": the file is unchanged";
    }
  }
}
