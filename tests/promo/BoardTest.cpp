#include "engine/tween/Tween.h"
#include "promo/AdShakeScale.h"
#include "promo/GameAdsScaling.h"
#include "support/TestWorld.h"

namespace hf::test {
namespace {

using BoardTest = WorldTest;

TEST_F(BoardTest, BoardEasesFivePercentOfTheWayEachFrame) {
  GameObject* board = w().createObject("Board");
  auto* scaling = board->addComponent<GameAdsScaling>();
  EXPECT_FLOAT_EQ(scaling->LerpValue, 1.0f);
  scaling->LerpValue = 1.1f;
  frames(1);
  EXPECT_NEAR(board->transform().localScale.x, 1.005f, 1e-6);
  EXPECT_NEAR(board->transform().localScale.y, 1.005f, 1e-6);
  EXPECT_EQ(board->transform().localScale.z, 0.0f);
  frames(9);
  EXPECT_NEAR(board->transform().localScale.x, 1.0401f, 1e-4);
  frames(200);
  EXPECT_LT(board->transform().localScale.x, 1.1f);
  EXPECT_GT(board->transform().localScale.x, 1.0999f);
  // Sent back while growing, it eases toward 1 from wherever it stood.
  board->transform().localScale = {1.05f, 1.05f, 1};
  scaling->LerpValue = 1;
  frames(1);
  EXPECT_NEAR(board->transform().localScale.y, 1.05f - 0.05f * 0.05f, 1e-6);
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
  EXPECT_EQ(tweens.count(), 2u);
  w().destroy(board);
  frames(2);
  EXPECT_EQ(tweens.count(), 0u);
}

}  // namespace
}  // namespace hf::test
