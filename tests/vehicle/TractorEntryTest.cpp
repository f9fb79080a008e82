// Getting into the tractor on foot: the prompt near the tractor, and the enter button handing over
// to the driving controls and the follow camera.
#include "TractorSideFixture.h"
#include "ads/AdsManager.h"
#include "engine/ui/Input.h"
#include "engine/vehicle/Walker.h"
#include "vehicle/FirstPerson.h"

namespace hf::test {
namespace {

class TractorEntryTest : public TractorSideTest {
 protected:
  void SetUp() override {
    TractorSideTest::SetUp();
    addTractor(0, 0);
    w().build([&] {
      fpCanvas = w().createObject("FPCanvas");
      enterButton = panel("EnterButton", fpCanvas);
      enterText = panel("EnterText", fpCanvas);
      instruction = w().createObject("InstructionText", fpCanvas);
      driveCanvas = panel("DriveCanvas", nullptr);
      walkerObject = w().createObject("FirstPersonCharacter");
      // Beside the tractor's left side, facing it.
      walkerObject->transform().setPositionAndRotation({-5, 0, 0}, lookRotation(kRight));
      walkerObject->addComponent<Walker>();
      onFoot = walkerObject->addComponent<FirstPerson>();
      onFoot->DriveCanvas = driveCanvas;
      onFoot->FPCanvas = fpCanvas;
      onFoot->DriveMainCamera = driveCamera;
      onFoot->InstructionText = instruction;
      onFoot->EnterText = enterText;
      onFoot->EnterButton = enterButton;
    });
    driveCamera->setActive(false);
    frames(5);
  }
  // Walks with a key held until `done` holds, for at most `seconds`.
  bool walk(const char* key, const std::function<bool()>& done, double seconds = 4) {
    Input& in = Input::of(w());
    in.keyDown(key);
    bool ok = false;
    for (int i = 0; i < int(seconds * 60) && !(ok = done()); ++i) frames(1);
    in.keyUp(key);
    frames(2);
    return ok;
  }
  GameObject *fpCanvas = nullptr, *enterButton = nullptr, *enterText = nullptr, *instruction = nullptr;
  GameObject *driveCanvas = nullptr, *walkerObject = nullptr;
  FirstPerson* onFoot = nullptr;
};

TEST_F(TractorEntryTest, ThePromptShowsInTheEntryVolumeAndGoesWhenThePlayerWalksAway) {
  EXPECT_FALSE(enterButton->activeSelf());
  ASSERT_TRUE(walk("w", [&] { return enterButton->activeSelf(); }));
  EXPECT_TRUE(enterText->activeSelf());
  ASSERT_TRUE(walk("s", [&] { return !enterButton->activeSelf(); }));
  EXPECT_FALSE(enterText->activeSelf());
  ASSERT_TRUE(walk("w", [&] { return enterButton->activeSelf(); })) << "and again on the way back";
  EXPECT_TRUE(enterText->activeSelf());
}

TEST_F(TractorEntryTest, EnterHandsOverToDrivingAndTakesTheWalkerOutOfTheScene) {
  ASSERT_TRUE(walk("w", [&] { return enterButton->activeSelf(); }));
  onFoot->OnEnterButtonClick();
  auto* entryVolume = tractor->getComponent<BoxCollider>();
  ASSERT_TRUE(entryVolume->isTrigger());
  EXPECT_FALSE(entryVolume->enabled());
  EXPECT_TRUE(driveCanvas->activeSelf());
  EXPECT_FALSE(fpCanvas->activeSelf());
  EXPECT_FALSE(instruction->activeSelf());
  EXPECT_FALSE(enterText->activeSelf());
  // The button goes with the on-foot canvas (and the walker leaving the scene ends its overlap).
  EXPECT_FALSE(enterButton->activeInHierarchy());
  EXPECT_TRUE(driveCamera->activeSelf());
  EXPECT_FALSE(walkerObject->activeSelf());
  EXPECT_TRUE(Log::contains("Enter"));
  EXPECT_FALSE(vc->engineRunning()) << "the engine waits for its own button";
  ASSERT_NE(AdsManager::Instance(), nullptr);

  // Nothing brings the prompt back: the walker is gone and the volume is off.
  fpCanvas->setActive(true);
  enterText->setActive(false);
  advance(2);
  EXPECT_FALSE(enterText->activeSelf());
}

}  // namespace
}  // namespace hf::test
