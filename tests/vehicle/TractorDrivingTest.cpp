// Driving the level's tractor: reverse through the gear selector with the beep, and the coupling
// guide while backing up to the load.
#include "TractorSideFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/DrivingControls.h"
#include "engine/vehicle/GearSelector.h"
#include "vehicle/CouplingGuide.h"

#include <cmath>

namespace hf::test {
namespace {

class TractorDrivingTest : public TractorSideTest {
 protected:
  GameObject* widget(const char* name, GameObject* parent, Vec2 at, Vec2 size) {
    GameObject* o = w().createObject(name, parent);
    o->addComponent<RectTransform>()->place({0, 0}, at, size);
    o->addComponent<Image>();
    return o;
  }
  // The driving canvas with its gear selector bound to the tractor's reverse beep, as in a level.
  void addDriveCanvas() {
    w().build([&] {
      GameObject* canvas = w().createObject("DriveCanvas");
      canvas->addComponent<Canvas>();
      canvas->addComponent<RectTransform>();
      controls = canvas->addComponent<DrivingControls>();
      GameObject* g = widget("GearSelector", canvas, {1850, 500}, {80, 400});
      g->addComponent<Slider>()->direction = Slider::Direction::TopToBottom;
      selector = g->addComponent<GearSelector>();
      selector->driveIndicator = widget("D", canvas, {1750, 650}, {40, 40});
      selector->neutralIndicator = widget("N", canvas, {1750, 500}, {40, 40});
      selector->reverseIndicator = widget("R", canvas, {1750, 350}, {40, 40});
      selector->onChanged.addListener([](int p) { GamePlay::GearSelectorChanged(p); });
      controls->gearSelector = selector;
    });
  }
  bool beeping() { return SoundManager::instance()->BeepSound->isPlaying(); }
  Input& input() { return Input::of(w()); }
  DrivingControls* controls = nullptr;
  GearSelector* selector = nullptr;
};

TEST_F(TractorDrivingTest, BackingUpWithTheKeysGoesThroughTheSelectorWhichBeepsInReverse) {
  addTractor(0, 0);
  addDriveCanvas();
  gamePlay->StartEngine();
  frames(2);
  EXPECT_FALSE(beeping());
  input().keyDown("down");
  advance(1.5);
  EXPECT_EQ(selector->position(), GearSelector::Reverse);
  EXPECT_TRUE(selector->reverseIndicator->activeSelf());
  EXPECT_FALSE(selector->driveIndicator->activeSelf());
  EXPECT_TRUE(beeping());
  EXPECT_LT(vc->forwardSpeed(), -0.3f);
  input().keyUp("down");
  input().keyDown("up");
  advance(4);
  EXPECT_EQ(selector->position(), GearSelector::Drive);
  EXPECT_TRUE(selector->driveIndicator->activeSelf());
  EXPECT_FALSE(beeping());
  EXPECT_GT(vc->forwardSpeed(), 0.3f);
  input().keyUp("up");

  // Neutral stops the beep too; the R key picks reverse again.
  input().keyDown("r");
  frames(1);
  input().keyUp("r");
  frames(1);
  EXPECT_TRUE(beeping());
  input().keyDown("n");
  frames(1);
  input().keyUp("n");
  frames(1);
  EXPECT_FALSE(beeping());
  EXPECT_TRUE(vc->neutral());
}

class CouplingGuideTest : public TractorDrivingTest {
 protected:
  void SetUp() override {
    TractorDrivingTest::SetUp();
    addTrailer();
    zone = addZone("AttachingPointParking", {0, 1, coupledZ()}, {3, 2, 5});
    w().build([&] {
      GameObject* host = w().createObject("PlayPanelHost");
      guidePanel = w().createObject("Guide", host);
      heading = w().createObject("HeadingText", guidePanel)->addComponent<Text>();
      gap = w().createObject("GapText", guidePanel)->addComponent<Text>();
      sideways = w().createObject("SidewaysText", guidePanel)->addComponent<Text>();
      guide = host->addComponent<CouplingGuide>();
      guide->SidewaysText = sideways;
      guide->GuidePanel = guidePanel;
      guide->HeadingText = heading;
      guide->GapText = gap;
    });
  }
  GameObject* zone = nullptr;
  GameObject* guidePanel = nullptr;
  Text* heading = nullptr;
  Text* gap = nullptr;
  Text* sideways = nullptr;
  CouplingGuide* guide = nullptr;
};

TEST_F(CouplingGuideTest, ShowsTheHeadingErrorAndTheGapOnlyInTheHitchZone) {
  addTractor(0, 30);
  frames(2);
  EXPECT_FALSE(guidePanel->activeSelf()) << "outside the zone";
  EXPECT_TRUE(std::isnan(guide->headingError()));

  // Two metres out, turned 5 degrees to the right: both readings out of reach, in white.
  body->teleport({0.5f, 0, coupledZ() + 2}, angleAxis(5, kUp));
  steps(4);
  frames(1);
  ASSERT_TRUE(guidePanel->activeSelf());
  EXPECT_NEAR(guide->headingError(), 5, 0.3f);
  EXPECT_EQ(heading->text.rfind("Heading 5.0°", 0), 0u) << heading->text;
  // Backing up (or standing), steering towards the nose's side brings it back in line.
  EXPECT_NE(heading->text.find("steer right"), std::string::npos) << heading->text;
  EXPECT_GT(guide->gap(), 1.8f);
  EXPECT_LT(guide->gap(), 2.4f);
  EXPECT_EQ(gap->text.substr(0, 4), "Gap ");
  EXPECT_FALSE(guide->headingWithinReach());
  EXPECT_FALSE(guide->gapWithinReach());
  EXPECT_EQ(heading->color, guide->OutOfReachColour);
  EXPECT_EQ(gap->color, guide->OutOfReachColour);

  // Turned the other way: the side follows.
  body->teleport({0, 0, coupledZ() + 2}, angleAxis(-3, kUp));
  steps(2);
  frames(1);
  EXPECT_NEAR(guide->headingError(), -3, 0.3f);
  EXPECT_NE(heading->text.find("steer left"), std::string::npos) << heading->text;
  // Rolling forwards the same error wants the wheel the other way.
  body->setVelocity(body->gameObject().transform().forward() * 1.5f);
  frames(1);
  EXPECT_NE(heading->text.find("steer right"), std::string::npos) << heading->text;
  body->setVelocity({0, 0, 0});

  // In line and close: both green.
  body->teleport({0, 0, coupledZ() + 0.2f}, Quat(1, 0, 0, 0));
  steps(2);
  frames(1);
  EXPECT_NEAR(guide->headingError(), 0, 0.3f);
  EXPECT_LT(guide->gap(), 0.3f);
  EXPECT_NEAR(guide->lateralOffset(), 0, 0.05f);
  EXPECT_TRUE(guide->headingWithinReach());
  EXPECT_TRUE(guide->gapWithinReach());
  EXPECT_EQ(heading->color, guide->WithinReachColour);
  EXPECT_EQ(gap->color, guide->WithinReachColour);
  EXPECT_EQ(sideways->text, "Sideways 0.0 m");
  EXPECT_EQ(sideways->color, guide->WithinReachColour);

  // In line but to one side of the eye: the guide names the miss and the way to steer, in white.
  for (auto [x, words] : {std::pair{0.8f, "Sideways 0.8 m, steer left"}, {-1.3f, "Sideways 1.3 m, steer right"}}) {
    body->teleport({x, 0, coupledZ() + 0.3f}, Quat(1, 0, 0, 0));
    steps(2);
    frames(1);
    EXPECT_NEAR(guide->headingError(), 0, 0.3f);
    EXPECT_TRUE(guide->headingWithinReach());
    EXPECT_NEAR(guide->lateralOffset(), x, 0.05f) << "the ball right of the eye reads positive";
    EXPECT_EQ(sideways->text, words);
    EXPECT_EQ(sideways->color, guide->OutOfReachColour);
  }

  // Out of the zone again: hidden.
  body->teleport({0, 0, 40}, Quat(1, 0, 0, 0));
  steps(3);
  frames(1);
  EXPECT_FALSE(guidePanel->activeSelf());
}

// Backing up as the sideways reading says brings the ball across towards the eye, from either side.
TEST_F(CouplingGuideTest, SteeringTheWayTheSidewaysReadingSaysBringsTheBallToTheLine) {
  addTractor(0, coupledZ() + 2.2f);
  gamePlay->StartEngine();
  vc->changeGear(-1);
  for (float x : {0.9f, -0.9f}) {
    SCOPED_TRACE(x);
    body->teleport({x, 0, coupledZ() + 2.2f}, Quat(1, 0, 0, 0));
    steps(2);
    frames(1);
    ASSERT_TRUE(std::isfinite(guide->lateralOffset()));
    const float before = std::fabs(guide->lateralOffset());
    const bool left = sideways->text.find("steer left") != std::string::npos;
    ASSERT_TRUE(left || sideways->text.find("steer right") != std::string::npos) << sideways->text;
    for (int i = 0; i < 100 && std::isfinite(guide->lateralOffset()); ++i) {
      vc->controls.steer = left ? -1.0f : 1.0f;
      vc->controls.throttle = -vc->forwardSpeed() < 0.8f ? 0.5f : 0.0f;
      frames(1);
    }
    vc->controls.steer = vc->controls.throttle = 0;
    ASSERT_TRUE(std::isfinite(guide->lateralOffset()));
    EXPECT_LT(std::fabs(guide->lateralOffset()), before - 0.1f) << "from " << before;
  }
}

TEST_F(CouplingGuideTest, ADriverSteeringByTheGuideCouplesFromTheZone) {
  // A start off to the side and turned, inside the zone.
  addTractor(0.4f, coupledZ() + 2.2f, 4);
  gamePlay->StartEngine();
  vc->changeGear(-1);
  frames(5);
  ASSERT_TRUE(guidePanel->activeSelf());
  EXPECT_FALSE(gamePlay->IsDirectionOk);
  for (int i = 0; i < 60 * 20 && !probe->IsAttached; ++i) {
    if (std::isfinite(guide->headingError())) {
      // Aim the tail at the eye: head across while off to a side, straight once on the line.
      const float lateral = std::isfinite(guide->lateralOffset()) ? guide->lateralOffset() : 0;
      const float want = std::clamp(lateral * 8.0f, -6.0f, 6.0f);
      // Backing up, steering right turns the nose left.
      vc->controls.steer = std::clamp((guide->headingError() - want) * 0.2f, -1.0f, 1.0f);
      vc->controls.throttle = -vc->forwardSpeed() < 0.3f ? 0.4f : 0.0f;
    }
    frames(1);
  }
  EXPECT_TRUE(probe->IsAttached) << "ended " << guide->gap() << " m short, " << guide->headingError() << " degrees off";
  frames(1);
  EXPECT_FALSE(guidePanel->activeSelf()) << "nothing left to guide once the load is found";
}

}  // namespace
}  // namespace hf::test
