// The countdown and the three endings: the texts, the first ending winning, the unlock of the next
// level in the store, the reward, and the game standing still with an advert.
#include "LevelScene.h"
#include "state/GameUtils.h"

namespace hf::test {
namespace {

class PlayOutcomeTest : public LevelSceneTest {
 protected:
  // Sets the limit of the level the test will load.
  void limit(Mode mode, int levelId, int seconds) {
    LevelList* lists[4] = {&game->HillLevelsDataList, &game->OffroadLevelsDataList, &game->CityLevelsDataList,
                           &game->BumpyLevelsDataList};
    (*lists[static_cast<int>(mode)])[static_cast<std::size_t>(levelId - 1)]->TimeSeconds = seconds;
  }
  std::string shown() { return ui()->TimeLeft->text; }
  int panelsShown() {
    return ui()->TimesUpPanel->activeSelf() + ui()->LevelFailPanel->activeSelf() +
           ui()->LevelCompletePanel->activeSelf();
  }
  // The engine button, then `seconds` of play.
  void drive(double seconds) {
    ui()->OnStartEngineClick();
    advance(seconds);
  }
  void expectStopped(GameObject* panel) {
    EXPECT_TRUE(game->IsGameEnded);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(panelsShown(), 1);
    EXPECT_FALSE(ui()->PlayPanel->activeSelf());
    EXPECT_FALSE(ui()->MobileDragPanel->activeSelf());
    EXPECT_FLOAT_EQ(sfxDb(), -80);
    EXPECT_EQ(w().time().timeScale, 0);
    // The advert follows in real time while the game stands still.
    EXPECT_EQ(interstitialShows(), 0);
    advance(1.1);
    EXPECT_EQ(interstitialShows(), 1);
    EXPECT_EQ(w().time().timeScale, 0);
  }
};

TEST_F(PlayOutcomeTest, A250SecondLimitShows0409AfterOneSecondAndTimesUpAt0000) {
  limit(Mode::Hill, 2, 250);
  load(Mode::Hill, 2);
  ui()->OnStartEngineClick();
  advance(0.98);
  EXPECT_EQ(shown(), "");
  advance(0.05);
  EXPECT_EQ(shown(), "04:09");
  advance(248);
  EXPECT_EQ(shown(), "00:01");
  EXPECT_FALSE(ui()->TimesUpPanel->activeSelf());
  advance(1);
  EXPECT_EQ(shown(), "00:00");
  expectStopped(ui()->TimesUpPanel.get());
  // The game stands still: the text stays.
  advance(20);
  EXPECT_EQ(shown(), "00:00");
}

TEST_F(PlayOutcomeTest, A61SecondLimitShows0100Then0059InEveryMode) {
  for (Mode mode : {Mode::Hill, Mode::Offroad, Mode::City, Mode::Bumpy}) {
    SCOPED_TRACE(static_cast<int>(mode));
    limit(mode, 3, 61);
    load(mode, 3);
    drive(1.02);
    EXPECT_EQ(shown(), "01:00");
    advance(1);
    EXPECT_EQ(shown(), "00:59");
  }
}

TEST_F(PlayOutcomeTest, ThePauseHoldsTheCountdown) {
  limit(Mode::City, 1, 100);
  load(Mode::City, 1);
  drive(10.02);
  EXPECT_EQ(shown(), "01:30");
  ui()->OnPauseClick();
  advance(30);
  EXPECT_EQ(shown(), "01:30");
  ui()->OnResumeClick();
  advance(1);
  EXPECT_EQ(shown(), "01:29");
}

TEST_F(PlayOutcomeTest, CompletionUnlocksTheNextLevelPaysTheRewardAndStopsTheGame) {
  load(Mode::Hill, 3);
  ui()->OnStartLevelClick();  // the level's reward, 300, becomes the manager's
  const std::string key = game->HillLevelsDataList[3]->Name + "IsLocked";
  ASSERT_EQ(prefs().getInt(key, 1), 1);
  const int coins = game->Currency;
  ui()->LevelComplete();
  EXPECT_EQ(prefs().getInt(key, 1), 0);
  EXPECT_TRUE(logged("Unlocked"));
  EXPECT_FALSE(game->HillLevelsDataList[3]->IsLocked);
  EXPECT_EQ(ui()->RewardText->text, "300");
  EXPECT_EQ(game->Currency, coins + 300);
  expectStopped(ui()->LevelCompletePanel.get());
  // Saved: another reader of the store sees the unlock and the coins.
  auto reader = Prefs::open(dir);
  EXPECT_EQ(reader->getInt(key, 1), 0);
  EXPECT_EQ(reader->getInt(GameUtils::TAG_CURRENCY, 0), coins + 300);
  // The completed level's own key is not touched.
  EXPECT_FALSE(reader->hasKey(game->HillLevelsDataList[2]->Name + "IsLocked"));
}

TEST_F(PlayOutcomeTest, CompletingTheLastLevelOrAnOpenOnesPredecessorWritesNoUnlock) {
  struct Case {
    Mode mode;
    int levelId;
    bool nextAlreadyOpen;
  };
  const Case cases[] = {{Mode::Offroad, 15, false}, {Mode::City, 15, false}, {Mode::Bumpy, 15, false},
                        {Mode::Offroad, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelId);
    Log::clearCaptured();
    if (c.nextAlreadyOpen) {
      prefs().setInt(game->OffroadLevelsDataList[5]->Name + "IsLocked", 0);
      prefs().save();
    }
    load(c.mode, c.levelId);
    lm()->RewardAmount = 100 * c.levelId;  // as the level's start copies it
    const int coins = game->Currency;
    ui()->LevelComplete();
    EXPECT_FALSE(logged("Unlocked"));
    EXPECT_EQ(game->Currency, coins + 100 * c.levelId);
    EXPECT_TRUE(ui()->LevelCompletePanel->activeSelf());
    EXPECT_EQ(ui()->RewardText->text, std::to_string(100 * c.levelId));
  }
}

TEST_F(PlayOutcomeTest, TheFirstEndingWinsAndLaterOnesChangeNothing) {
  enum Ending { Fail, Complete, TimeUp };
  struct Case {
    const char* what;
    Ending first, second;
  };
  const Case cases[] = {{"fail, then complete", Fail, Complete},
                        {"complete, then fail", Complete, Fail},
                        {"time up, then complete", TimeUp, Complete},
                        {"fail, then the count reaches zero", Fail, TimeUp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    limit(Mode::Hill, 1, 5);
    load(Mode::Hill, 1);
    ui()->OnStartLevelClick();
    ui()->OnStartEngineClick();
    const int coins = game->Currency;
    auto end = [&](Ending e) {
      if (e == Fail) ui()->LevelFail({"the test's hurdle", w().time().time, "The tractor hit a hurdle"});
      if (e == Complete) ui()->LevelComplete();
      if (e == TimeUp) {
        // The countdown runs on only while the game does.
        w().time().timeScale = 1;
        advance(6);
      }
    };
    end(c.first);
    GameObject* panels[3] = {ui()->LevelFailPanel.get(), ui()->LevelCompletePanel.get(), ui()->TimesUpPanel.get()};
    end(c.second);
    EXPECT_TRUE(panels[c.first]->activeSelf());
    EXPECT_EQ(panelsShown(), 1);
    // What ended it is the first ending's.
    const char* causes[3] = {"the test's hurdle", "the tractor stood in the bay with its load", "the countdown ran out"};
    EXPECT_EQ(ui()->endCause().what, causes[c.first]);
    EXPECT_EQ(game->Currency, coins + (c.first == Complete ? 100 : 0));
    advance(3);
    EXPECT_EQ(interstitialShows(), 1);
    ads->clearCalls();
  }
}

}  // namespace
}  // namespace hf::test
