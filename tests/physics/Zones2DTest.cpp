// 2D trigger zones: enter and exit between rectangles.
#include "Recorder.h"
#include "support/TestWorld.h"

namespace hf::test {
namespace {

class Zones2DTest : public WorldTest {
 protected:
  GameObject* rect(const std::string& name, Vec2 pos, Vec2 size, bool trigger) {
    GameObject* o = w().createObject(name);
    o->transform().localPosition = {pos.x, pos.y, 0};
    auto* c = o->addComponent<Collider2D>();
    c->setSize(size);
    c->setTrigger(trigger);
    return o;
  }
};

TEST_F(Zones2DTest, ABoardEnteringAndLeavingAZoneIsReportedToBoth) {
  GameObject* zone = rect("Zone", {0, 0}, {100, 50}, true);
  auto* zoneLog = zone->addComponent<Recorder>();
  GameObject* board = rect("Board", {200, 0}, {40, 40}, false);
  auto* boardLog = board->addComponent<Recorder>();
  frames(3);
  EXPECT_TRUE(zoneLog->counts.empty());
  board->transform().localPosition.x = 60;  // edges 40..80 against the zone's -50..50
  frames(3);
  EXPECT_EQ(zoneLog->count("enter2D Board"), 1);
  EXPECT_EQ(boardLog->count("enter2D Zone"), 1);
  board->transform().localPosition.x = 70;  // edges touching: apart
  frames(3);
  EXPECT_EQ(zoneLog->count("exit2D Board"), 1);
  EXPECT_EQ(boardLog->count("exit2D Zone"), 1);
  // Scale counts: the board doubled reaches in again.
  board->transform().localScale = {2, 2, 1};
  frames(2);
  EXPECT_EQ(boardLog->count("enter2D Zone"), 2);
  // Switching the zone off ends the overlap at once.
  zone->getComponent<Collider2D>()->setEnabled(false);
  EXPECT_EQ(boardLog->count("exit2D Zone"), 2);
}

TEST_F(Zones2DTest, TwoSolidRectanglesRaiseNothing) {
  rect("A", {0, 0}, {10, 10}, false);
  auto* log = rect("B", {2, 2}, {10, 10}, false)->addComponent<Recorder>();
  frames(3);
  EXPECT_TRUE(log->counts.empty());
}

}  // namespace
}  // namespace hf::test
