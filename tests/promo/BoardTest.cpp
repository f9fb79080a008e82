/*
 * Drives boards, trigger zones and a shake tween in a test world and checks how they change a
 * board's scale. The fixture's helpers build objects with colliders; a test then moves one by
 * writing its localPosition and runs frames, so that a physics step finds the new overlap, the
 * zone sets the board's LerpValue, and the board eases its scale toward that value. Moving objects
 * start at x = 500, clear of the zones near the origin, so that entering is a real change of
 * overlap.
 */
#include "engine/physics/Collider2D.h"
#include "engine/tween/Tween.h"
#include "promo/AdShakeScale.h"
#include "promo/GameAds.h"
#include "promo/GameAdsScaling.h"
#include "support/TestWorld.h"

namespace hf::test {
namespace {

class BoardTest : public WorldTest {
 protected:
  GameObject* rect(const std::string& name, Vec2 position, Vec2 size, bool trigger) {
    GameObject* o = w().createObject(name);
    o->transform().localPosition = {position.x, position.y, 0};
    auto* c = o->addComponent<Collider2D>();
    c->setSize(size);
    c->setTrigger(trigger);
    return o;
  }
  GameObject* zone(const std::string& name, Vec2 position) {
    GameObject* z = rect(name, position, {100, 100}, true);
    z->addComponent<GameAds>();
    return z;
  }
  GameObject* board(const std::string& name, Vec2 position) {
    GameObject* b = rect(name, position, {10, 10}, false);
    b->addComponent<GameAdsScaling>();
    return b;
  }
  float target(GameObject* b) { return b->getComponent<GameAdsScaling>()->LerpValue; }
  // Frames until the zones have set the board's target (physics steps every 0.02 s, frames 1/60 s).
  void untilTarget(GameObject* b, float value) {
    // Stops at the first frame that shows the value, so the caller knows how little easing has
    // happened since. Five frames last about 0.083 s, long enough for four physics steps.
    for (int i = 0; i < 5 && target(b) != value; ++i) frames(1);
    ASSERT_EQ(target(b), value);
  }
};

TEST_F(BoardTest, BoardEasesFivePercentOfTheWayEachFrame) {
  GameObject* board = w().createObject("Board");
  auto* scaling = board->addComponent<GameAdsScaling>();
  EXPECT_FLOAT_EQ(scaling->LerpValue, 1.0f);
  scaling->LerpValue = 1.1f;
  frames(1);
  // One frame covers 5% of the gap: 1 + 0.1 * 0.05 = 1.005.
  EXPECT_NEAR(board->transform().localScale.x, 1.005f, 1e-6);
  EXPECT_NEAR(board->transform().localScale.y, 1.005f, 1e-6);
  EXPECT_EQ(board->transform().localScale.z, 0.0f);
  frames(9);
  // After ten frames 0.1 * 0.95^10, about 0.0599, of the gap is left: 1.1 - 0.0599 = 1.0401.
  EXPECT_NEAR(board->transform().localScale.x, 1.0401f, 1e-4);
  frames(200);
  // Each step takes a share of what remains, so the scale comes close to the target without
  // passing it.
  EXPECT_LT(board->transform().localScale.x, 1.1f);
  EXPECT_GT(board->transform().localScale.x, 1.0999f);
  // Sent back while growing, it eases toward 1 from wherever it stood.
  board->transform().localScale = {1.05f, 1.05f, 1};
  scaling->LerpValue = 1;
  frames(1);
  EXPECT_NEAR(board->transform().localScale.y, 1.05f - 0.05f * 0.05f, 1e-6);
}

TEST_F(BoardTest, ABoardGrowsInsideAZoneAndShrinksBackAfterLeaving) {
  zone("Zone", {0, 0});
  GameObject* b = board("Board", {500, 0});
  frames(3);
  EXPECT_EQ(target(b), 1.0f);
  b->transform().localPosition.x = 20;
  untilTarget(b, 1.1f);
  EXPECT_TRUE(Log::contains("Board"));
  // The frame that set the target eased once already.
  EXPECT_NEAR(b->transform().localScale.x, 1.005f, 1e-6);
  frames(5);
  const float grown = b->transform().localScale.x;
  b->transform().localPosition.x = 500;
  untilTarget(b, 1.0f);
  // One line for entering and one for leaving.
  EXPECT_EQ(Log::count("Board"), 2);
  EXPECT_LT(b->transform().localScale.x, grown);
  EXPECT_GT(b->transform().localScale.x, 1.0f);
}

TEST_F(BoardTest, LeavingEitherOfTwoZonesSendsTheBoardBack) {
  zone("ZoneA", {0, 0});
  zone("ZoneB", {60, 0});
  GameObject* b = board("Board", {500, 0});
  frames(3);
  b->transform().localPosition.x = 30;  // inside both
  untilTarget(b, 1.1f);
  // ZoneA reaches from -50 to 50 and ZoneB from 10 to 110; the board now covers 75 to 85.
  b->transform().localPosition.x = 80;  // out of A, still inside B
  untilTarget(b, 1.0f);
}

TEST_F(BoardTest, AnObjectWithoutScalingIsOnlyLogged) {
  zone("Zone", {0, 0});
  GameObject* plain = rect("Passer-by", {500, 0}, {10, 10}, false);
  frames(3);
  plain->transform().localPosition.x = 0;
  frames(5);
  // Logged on entry only: the frames spent inside add no more lines.
  EXPECT_EQ(Log::count("Passer-by"), 1);
  EXPECT_EQ(plain->transform().localScale, Vec3(1, 1, 1));
}

TEST_F(BoardTest, ShakeIsEndlessAndEachEnableAddsOne) {
  GameObject* board = w().createObject("Board");
  board->addComponent<AdShakeScale>();
  Tweens& tweens = Tweens::of(w());
  EXPECT_EQ(tweens.count(), 1u);
  advance(0.5);
  const Vec3 shaken = board->transform().localScale;
  EXPECT_NE(shaken, Vec3(1, 1, 1));
  // Many passes of 2 s later it still shakes.
  advance(30);
  EXPECT_EQ(tweens.count(), 1u);
  board->setActive(false);
  board->setActive(true);
  // Disabling leaves the first tween running, so enabling again puts a second beside it.
  // Destroying the object ends both.
  EXPECT_EQ(tweens.count(), 2u);
  w().destroy(board);
  frames(2);
  EXPECT_EQ(tweens.count(), 0u);
}

}  // namespace
}  // namespace hf::test
