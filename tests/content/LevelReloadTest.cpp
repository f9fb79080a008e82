// A designer's window reloads the level when its file is saved.
#include "app/App.h"
#include "app/LevelReloader.h"
#include "engine/prefs/Prefs.h"
#include "level/LevelData.h"
#include "scenes/LevelFile.h"
#include "scenes/Scenes.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hf::test {
namespace {

class LevelReloadTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // A content folder of our own holding hill level 1, so that the test may rewrite it.
    dir_ = fs::temp_directory_path() / ("hf-level-reload-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "levels" / "hill");
    const char* env = std::getenv("HF_CONTENT_DIR");
    path_ = levels::levelFilePath(dir_.string(), levels::Mode::Hill, 1);
    fs::copy_file(levels::levelFilePath(env ? env : "content", levels::Mode::Hill, 1), path_);
    scenes::registerScenes();
    world_->provide<Prefs>(std::make_unique<Prefs>());
    world_->emplace<scenes::ContentFolder>(scenes::ContentFolder{dir_.string()});
    ASSERT_TRUE(app::bootIntoLevel(*world_, "hill", 1));
    reloader_ = &world_->provide<app::LevelReloader>(std::make_unique<app::LevelReloader>(path_));
  }
  void TearDown() override {
    WorldTest::TearDown();
    fs::remove_all(dir_);
  }

  std::string description() const {
    auto* data = world_->findObjectOfType<LevelData>(true);
    return data ? data->LevelDescription : "(no level)";
  }
  // Rewrites the file's description; its time moves on by `later` so that the change shows whatever
  // the file system's clock resolution.
  void edit(const std::string& from, const std::string& to, std::chrono::seconds later) {
    std::stringstream text;
    text << std::ifstream(path_).rdbuf();
    std::string s = text.str();
    const auto at = s.find(from);
    ASSERT_NE(at, std::string::npos);
    s.replace(at, from.size(), to);
    const auto before = fs::last_write_time(path_);
    std::ofstream(path_, std::ios::trunc) << s;
    fs::last_write_time(path_, before + later);
  }

  fs::path dir_;
  std::string path_;
  app::LevelReloader* reloader_ = nullptr;
};

TEST_F(LevelReloadTest, ASavedEditReloadsTheLevelWithinAboutASecondAndOnlyThen) {
  const std::string first = description();
  ASSERT_NE(first, "(no level)");
  advance(2.5);
  EXPECT_EQ(reloader_->reloads(), 0) << "an untouched file reloads nothing";

  edit(first, "Tow the flatbed to the yard, edited", std::chrono::seconds(2));
  advance(1.6);
  EXPECT_EQ(reloader_->reloads(), 1);
  EXPECT_EQ(world_->activeSceneName(), "GamePlay");
  EXPECT_EQ(description(), "Tow the flatbed to the yard, edited") << "the scene plays the file as it is now";
  advance(2.5);
  EXPECT_EQ(reloader_->reloads(), 1) << "one save is one reload";

  // A second save reloads again; a file that goes missing for a while is waited for.
  fs::rename(path_, path_ + ".saving");
  advance(1.6);
  EXPECT_EQ(reloader_->reloads(), 1);
  fs::rename(path_ + ".saving", path_);
  edit("edited", "edited twice", std::chrono::seconds(4));
  advance(1.6);
  EXPECT_EQ(reloader_->reloads(), 2);
  EXPECT_EQ(description(), "Tow the flatbed to the yard, edited twice");

  // A save that does not parse leaves the level as it was; the save that mends it reloads.
  edit("\"reward\": 250,", "\"reward\": 250,,", std::chrono::seconds(6));
  advance(1.6);
  EXPECT_EQ(reloader_->reloads(), 2);
  EXPECT_EQ(reloader_->refused(), 1);
  EXPECT_EQ(description(), "Tow the flatbed to the yard, edited twice");
  edit("\"reward\": 250,,", "\"reward\": 250,", std::chrono::seconds(8));
  advance(1.6);
  EXPECT_EQ(reloader_->reloads(), 3);
  EXPECT_EQ(reloader_->refused(), 1);
}

TEST_F(LevelReloadTest, AnEditWhileTheMenuIsShownDoesNotPullThePlayerBackIntoTheLevel) {
  const std::string first = description();
  ASSERT_TRUE(world_->loadSceneNow("MainMenu"));
  edit(first, "Changed while in the menu", std::chrono::seconds(2));
  advance(1.6);
  EXPECT_EQ(reloader_->reloads(), 0);
  EXPECT_EQ(world_->activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace hf::test
