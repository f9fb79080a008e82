// Banner slots: the size and position each slot asks for, creation on first show, the request.
#include "AdsFixture.h"
#include "ads/BannerClass.h"
#include "engine/core/Screen.h"
#include "engine/prefs/Prefs.h"

namespace hf::test {
namespace {

using ads::AdPosition;
using ads::makeAdSize;

// Drives BannerClass slots against the scripted provider of the fixture. A test fills in a slot's
// public fields, calls InitBanner or ShowBanner, then reads the outcome from the slot's View and
// from the calls that sp() recorded. Size, position and consent are read when the view is made, so
// fields, screen and prefs have to be set before that call.
class BannerClassTest : public ScriptedAdsTest {};

struct SizeCase {
  bool useSample;
  BannerSampleSizes sample;
  // The preset rows use 1 by 1, which no preset has, so a slot that read these fields despite the
  // flag would fail.
  int width, height;  // the slot's custom size
  ads::AdSize expected;
};

TEST_F(BannerClassTest, TheSlotsSizeComesFromThePresetOrTheCustomFields) {
  const std::vector<SizeCase> cases{
      {false, BannerSampleSizes::MediumRectangle300x250_Phone_Tablets, 320, 50, makeAdSize(320, 50)},
      {false, BannerSampleSizes::StandardBanner320x50_Phone_Tablets, 300, 250, makeAdSize(300, 250)},
      {true, BannerSampleSizes::StandardBanner320x50_Phone_Tablets, 1, 1, makeAdSize(320, 50)},
      {true, BannerSampleSizes::LargeBanner320x100_Phone_Tablets, 1, 1, makeAdSize(320, 100)},
      {true, BannerSampleSizes::MediumRectangle300x250_Phone_Tablets, 1, 1, makeAdSize(300, 250)},
  };
  for (const auto& c : cases) {
    BannerClass slot;
    slot.Id = "b";
    slot.UseBannerSampleSize = c.useSample;
    slot.Banner_Sample_Sizes = c.sample;
    slot.BannerWidth = c.width;
    slot.BannerHeight = c.height;
    slot.InitBanner();
    EXPECT_EQ(slot.View()->size(), c.expected) << static_cast<int>(c.sample) << " " << c.useSample;
    // The last call recorded has to carry the same size, so the provider and the view agree.
    EXPECT_EQ(sp().calls().back().size, c.expected);
  }
}

TEST_F(BannerClassTest, EveryPositionMapsToItsScreenPlace) {
  const std::vector<std::pair<BannerSamplePositions, AdPosition>> cases{
      {BannerSamplePositions::TopCentre, AdPosition::Top},
      {BannerSamplePositions::TopRight, AdPosition::TopRight},
      {BannerSamplePositions::TopLeft, AdPosition::TopLeft},
      {BannerSamplePositions::BottomCentre, AdPosition::Bottom},
      {BannerSamplePositions::BottomRight, AdPosition::BottomRight},
      {BannerSamplePositions::BottomLeft, AdPosition::BottomLeft},
      {BannerSamplePositions::ScreenCentre, AdPosition::Center},
  };
  for (const auto& [slotPosition, sdkPosition] : cases) {
    BannerClass slot;
    slot.Banner_Sample_Position = slotPosition;
    slot.InitBanner();
    EXPECT_EQ(slot.View()->position(), sdkPosition) << static_cast<int>(slotPosition);
  }
}

TEST_F(BannerClassTest, TheAdaptiveSizeFollowsTheOrientationAtCreation) {
  BannerClass slot;
  slot.UseBannerSampleSize = true;
  slot.Banner_Sample_Sizes = BannerSampleSizes::AdaptiveBannerFullWidth;
  // Wider than high counts as landscape; the size is worked out inside InitBanner, so the screen
  // is set first.
  screen().width = 1920;
  screen().height = 1080;
  slot.InitBanner();
  const ads::AdSize landscape = slot.View()->size();
  EXPECT_EQ(landscape, ads::anchoredAdaptiveBannerSize(ads::Orientation::Landscape, ads::AdSize::FullWidth));
  screen().width = 1080;
  screen().height = 1920;
  EXPECT_EQ(slot.View()->size(), landscape) << "a made banner keeps its size";
  // Only a second InitBanner makes a view for the turned screen.
  slot.InitBanner();
  const ads::AdSize portrait = slot.View()->size();
  // Three pixels make one ad unit here: 1080 / 3 = 360 across in portrait, 1920 / 3 = 640 in
  // landscape.
  EXPECT_EQ(portrait.width, 360);
  EXPECT_EQ(landscape.width, 640);
  EXPECT_TRUE(portrait.adaptive);
}

TEST_F(BannerClassTest, ShowingASlotWithoutAViewCreatesLoadsHidesThenShowsIt) {
  BannerClass slot;
  slot.Id = "late";
  EXPECT_EQ(slot.View(), nullptr);
  // With no view yet, hiding and destroying must not reach the provider at all.
  slot.HideBanner();
  slot.DestroyBanner();
  EXPECT_TRUE(sp().calls().empty());
  slot.ShowBanner();
  std::vector<Op> ops;
  for (auto& c : sp().calls()) ops.push_back(c.op);
  // Creation leaves the banner loaded but hidden, so ShowBanner has to end with its own Show.
  EXPECT_EQ(ops, (std::vector<Op>{Op::Create, Op::Load, Op::Hide, Op::Show}));
  EXPECT_TRUE(slot.View()->isVisible());
}

TEST_F(BannerClassTest, ANonPersonalisedSlotAsksWithOnlyTheNpaExtra) {
  // Stored before InitBanner because the request is built and sent there.
  prefs().setString("Gdpr", "ShowIrrelevant");
  BannerClass slot;
  slot.InitBanner();
  auto loads = sp().calls(Format::Banner, Op::Load);
  ASSERT_EQ(loads.size(), 1u);
  ads::AdRequest expected;
  expected.extras = {{"npa", "1"}};
  // Comparing the whole request also catches an extra that should not be there.
  EXPECT_EQ(*loads[0].request, expected);
}

}  // namespace
}  // namespace hf::test
