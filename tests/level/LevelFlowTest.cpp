// The level's sequence on the real scene, played through its keys: in at the tractor, engine,
// reversing onto the load until the tractor stops, out to the hitch view, coupled and back to
// driving; a pause with its advert; the keys doing nothing while their buttons are not there.
#include "engine/core/Settings.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Text.h"
#include "level/LevelData.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "scenes/GamePlayFixture.h"
#include "state/GameManager.h"
#include "vehicle/GamePlay.h"

namespace hf::test {
namespace {

class LevelFlowTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    // No advert provider: every advert wait lets go after its 3 s.
    Settings::set("ads.provider", "none");
  }
  void TearDown() override {
    GamePlayTest::TearDown();
    Settings::clear();
  }
  // Puts the tractor `ahead` metres in front of its hitch pose, in line, with the player beside it.
  void standTractorBeforeTheLoad(float ahead) {
    LevelManager* m = LevelManager::Instance;
    GameObject* marker = m->TractorParkingPositionHillLevels[0].get();
    GameObject* tractor = m->Tractors[static_cast<std::size_t>(m->SelectedTractor)].get();
    const Vec3 at = marker->transform().position() + marker->transform().forward() * ahead + Vec3(0, 0.3f, 0);
    tractor->getComponent<RigidBody>()->teleport(at, marker->transform().rotation());
    // The walker takes a new place when it is switched on again.
    GameObject* walker = m->FirstPersonCharacter.get();
    walker->setActive(false);
    walker->transform().setPosition(at + marker->transform().right() * 2.2f);
    walker->setActive(true);
  }
  void key(const char* name) { play(std::string("key ") + name + " down\nwait-real 0.05\nkey " + name + " up\nwait-real 0.05\n"); }
  bool shown(const char* path) { return active(path); }
};

TEST_F(LevelFlowTest, TheHitchSequencePlaysThroughItsKeys) {
  open("hill", 1);
  key("return");  // the intro's start
  play("wait 4.2\n");
  ASSERT_TRUE(active("FirstPersonCharacter"));
  // Keys of buttons that are not up do nothing: no pause, no exit, no engine on foot.
  key("escape");
  key("p");
  EXPECT_EQ(world_->time().timeScale, 1);
  EXPECT_FALSE(shown("PlayUI/PausePanel"));

  standTractorBeforeTheLoad(2.5f);
  play("wait 0.5\n");
  key("e");  // in
  play("wait 0.3\n");
  ASSERT_TRUE(GamePlay::Instance);
  ASSERT_FALSE(active("FirstPersonCharacter"));
  key("return");  // the engine, and the countdown with it
  play("wait 1.1\n");
  EXPECT_TRUE(shown("PlayUI/PlayPanel"));
  EXPECT_EQ(find("PlayUI/PlayPanel/Clock/TimeLeft")->getComponent<Text>()->text, "04:09");

  // Back up until the tractor stops at the load (the probe freezes it and offers the exit button).
  play("key down down\n");
  for (int i = 0; i < 200 && !shown("PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton"); ++i) play("wait 0.1\n");
  play("key down up\n");
  ASSERT_TRUE(shown("PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton"));
  ASSERT_TRUE(GamePlay::Instance->IsDirectionOk);

  key("e");  // out, to the hitch view
  EXPECT_FALSE(shown("PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton"));
  play("wait 1.5\n");
  EXPECT_TRUE(shown("PlayUI/TractorAttachingPanel"));
  EXPECT_TRUE(LevelData::Instance->AttachingPointCamera->activeInHierarchy());
  EXPECT_FALSE(shown("PlayUI/PlayPanel"));
  play("wait 2\n");
  EXPECT_FALSE(active("FadeInOutCanvas"));

  key("return");  // couple
  EXPECT_TRUE(GamePlay::Instance->IsTrailerConnected);
  play("wait 2.1\n");
  EXPECT_FALSE(shown("PlayUI/TractorAttachingPanel"));
  EXPECT_FALSE(LevelData::Instance->AttachingPointCamera->activeInHierarchy());
  EXPECT_TRUE(shown("PlayUI/PlayPanel"));
  EXPECT_TRUE(LevelData::Instance->IsStartingPointGateOpen);
  play("wait 2\n");
  EXPECT_FALSE(active("FadeInOutCanvas"));

  // Pause by key: the game stands still, the advert wait runs in real time, the same key resumes.
  const std::string before = find("PlayUI/PlayPanel/Clock/TimeLeft")->getComponent<Text>()->text;
  key("escape");
  EXPECT_TRUE(shown("PlayUI/PausePanel"));
  EXPECT_EQ(world_->time().timeScale, 0);
  play("wait-real 5\n");
  EXPECT_EQ(find("PlayUI/PlayPanel/Clock/TimeLeft")->getComponent<Text>()->text, before);
  key("escape");
  EXPECT_FALSE(shown("PlayUI/PausePanel"));
  EXPECT_EQ(world_->time().timeScale, 1);
  EXPECT_TRUE(shown("PlayUI/PlayPanel"));
}

TEST_F(LevelFlowTest, AfterAnEndingThePauseKeyDoesNothingAndEnterReplays) {
  open("hill", 2);
  key("return");
  play("wait 4.2\n");
  PlayUI::Instance->LevelFail();
  key("p");
  EXPECT_FALSE(shown("PlayUI/PausePanel"));
  EXPECT_TRUE(shown("PlayUI/LevelFailPanel"));
  // While the advert notice covers the panel its buttons cannot be pressed, by key or click.
  key("return");
  EXPECT_TRUE(GameManager::Instance()->IsGameEnded);
  play("wait-real 3.2\n");
  key("return");
  play("wait-real 0.2\n");
  EXPECT_FALSE(GameManager::Instance()->IsGameEnded);
  EXPECT_EQ(world_->time().timeScale, 1);
  EXPECT_TRUE(shown("PlayUI/LevelIntroPanel"));
}

}  // namespace
}  // namespace hf::test
