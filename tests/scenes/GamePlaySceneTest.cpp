// The "GamePlay" recipe: what it authors for each mode, and the scene's own button set-up.
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "scenes/GamePlayFixture.h"

#include <glm/geometric.hpp>

namespace hf::test {
namespace {

class GamePlaySceneTest : public GamePlayTest, public ::testing::WithParamInterface<const char*> {};

float apart(const GameObject* a, const GameObject* b) {
  return glm::length(a->transform().position() - b->transform().position());
}

TEST_P(GamePlaySceneTest, EveryModeHasItsArraysTheSelectedLevelAndTractor) {
  const std::string mode = GetParam();
  open(mode, 1, 1);
  LevelManager* m = LevelManager::Instance;
  ASSERT_TRUE(m);
  for (const auto* list : {&m->HillLevels, &m->OffroadLevels, &m->CityLevels, &m->TractorStartPositionHillLevels,
                           &m->FPStartPositionHillLevels, &m->TractorParkingPositionHillLevels,
                           &m->TractorStartPositionOffroadLevels, &m->FPStartPositionOffroadLevels,
                           &m->TractorParkingPositionOffroadLevels, &m->TractorStartPositionCityLevels,
                           &m->FPStartPositionCityLevels, &m->TractorParkingPositionCityLevels}) {
    ASSERT_EQ(list->size(), 15u);
    for (const auto& entry : *list) EXPECT_TRUE(entry.get());
  }
  ASSERT_EQ(m->Tractors.size(), 3u);
  // The remembered tractor (garage index 1) and no other.
  EXPECT_FALSE(m->Tractors[0]->activeSelf());
  EXPECT_TRUE(m->Tractors[1]->activeSelf());
  EXPECT_FALSE(m->Tractors[2]->activeSelf());

  if (mode == "bumpy") {
    // Nothing of the other modes is switched on; the bumpy level is the scene's own content.
    for (const auto* list : {&m->HillLevels, &m->OffroadLevels, &m->CityLevels})
      for (const auto& level : *list) EXPECT_FALSE(level->activeSelf());
    EXPECT_TRUE(active("BumpyLevel01"));
    EXPECT_LT(apart(m->Tractors[1].get(), find("BumpyLevel01/TractorStartPosition")), 0.2f);
  } else {
    const auto& levels = mode == "hill" ? m->HillLevels : mode == "offroad" ? m->OffroadLevels : m->CityLevels;
    const auto& starts = mode == "hill"      ? m->TractorStartPositionHillLevels
                         : mode == "offroad" ? m->TractorStartPositionOffroadLevels
                                             : m->TractorStartPositionCityLevels;
    EXPECT_TRUE(levels[0]->activeSelf());
    for (std::size_t i = 1; i < 15; ++i) EXPECT_FALSE(levels[i]->activeSelf());
    EXPECT_LT(apart(m->Tractors[1].get(), starts[0].get()), 0.2f);
  }
  // The load stands at the root (the level's set-up detached it) with its attach points.
  GameObject* load = mode == "city" ? find("Car") : find("Trailer");
  ASSERT_TRUE(load) << mode;
  EXPECT_FALSE(load->transform().parent());
  for (const char* ap : {"AttachPoint1", "AttachPoint3"}) EXPECT_FALSE(load->findChild(ap)->activeSelf());
}

TEST_P(GamePlaySceneTest, TheControlsLieWhereThePlayerNeedsThem) {
  open(GetParam(), 2);
  // The named buttons, each under its panel.
  for (const char* path :
       {"PlayUI/LevelIntroPanel/Card/OnStartLevelClick", "DriveCanvas/OnStartEngineClick", "FPCanvas/EnterButton",
        "PlayUI/PlayPanel/ExitVehicleAndAttachTractorButton", "PlayUI/PlayPanel/ChangeCamera",
        "PlayUI/PlayPanel/OnHeadlightsButtonClick", "PlayUI/PlayPanel/SwitchBtweenArrowSteer", "PlayUI/PlayPanel/OnPauseClick",
        "PlayUI/TractorAttachingPanel/OnAttachCar", "PlayUI/PausePanel/Box/OnResumeClick", "PlayUI/PausePanel/Box/OnReplay",
        "PlayUI/PausePanel/Box/OnHomeClick", "PlayUI/PausePanel/Box/CameraFarSlider", "PlayUI/TimesUpPanel/Box/OnReplay",
        "PlayUI/LevelFailPanel/Box/OnReplay", "PlayUI/LevelFailPanel/Box/OnHomeClick",
        "PlayUI/LevelCompletePanel/Box/OnNextLevel", "PlayUI/LevelCompletePanel/Box/RewardText"})
    EXPECT_TRUE(find(path)) << path;
  // At the intro: the intro is up, and nothing of the later phases.
  EXPECT_TRUE(active("PlayUI/LevelIntroPanel"));
  for (const char* path : {"FPCanvas", "DriveCanvas", "PlayUI/PlayPanel", "PlayUI/PausePanel", "PlayUI/TimesUpPanel",
                           "PlayUI/LevelFailPanel", "PlayUI/LevelCompletePanel", "PlayUI/TractorAttachingPanel",
                           "FadeInOutCanvas", "FirstPersonCharacter", "DriveMainCamera", "MinimapObj"})
    EXPECT_FALSE(active(path)) << path;
  EXPECT_TRUE(active("HintLayer"));
  // The level's own texts are on the intro.
  EXPECT_EQ(find("PlayUI/LevelIntroPanel/Card/LevelNumber")->getComponent<Text>()->text, "Level 2");
}

TEST_P(GamePlaySceneTest, StartTakesTheIntroAwayAndWalksThePlayerOn) {
  open(GetParam(), 1);
  play("click PlayUI/LevelIntroPanel/Card/OnStartLevelClick\n");
  EXPECT_FALSE(active("PlayUI/LevelIntroPanel"));
  play("wait 2.2\n");
  EXPECT_TRUE(active("FirstPersonCharacter"));
  EXPECT_TRUE(active("FPCanvas"));
  const std::string mode = GetParam();
  GameObject* marker = mode == "bumpy" ? find("BumpyLevel01/FPStartPosition")
                                       : find((mode == "hill"      ? "HillLevels/HillLevel01/FPStartPosition"
                                               : mode == "offroad" ? "OffroadLevels/OffroadLevel01/FPStartPosition"
                                                                   : "CityLevels/CityLevel01/FPStartPosition"));
  ASSERT_TRUE(marker);
  EXPECT_LT(apart(find("FirstPersonCharacter"), marker), 0.5f);
  play("wait 2.5\n");
  EXPECT_FALSE(active("FadeInOutCanvas"));
  EXPECT_EQ(find("HintLayer/HintText")->getComponent<Text>()->text, "Walk to the tractor");
}

// Nothing on a panel lies over anything else on it, on a wide and on a small window: the dialogs'
// buttons and texts, the driving view's clock, hint, coupling guide, minimap and controls, and the
// on-foot view's stick, texts and enter button.
TEST_F(GamePlaySceneTest, NothingOnScreenCoversSomethingElse) {
  open("hill", 1);
  for (const char* path : {"PlayUI/PlayPanel", "PlayUI/PlayPanel/CouplingGuide", "DriveCanvas", "PlayUI/MinimapBG",
                           "HintLayer/HintBackdrop"}) {
    ASSERT_TRUE(find(path)) << path;
    find(path)->setActive(true);
  }
  std::vector<std::pair<std::string, GameObject*>> groups;
  for (const char* box : {"PlayUI/PausePanel/Box", "PlayUI/TimesUpPanel/Box", "PlayUI/LevelFailPanel/Box",
                          "PlayUI/LevelCompletePanel/Box"}) {
    find(box)->transform().parent()->gameObject().setActive(true);
    groups.emplace_back(box, find(box));
  }
  std::vector<GameObject*> driving;
  for (GameObject* o : find("PlayUI/PlayPanel")->children())
    if (o->name() != "ExitVehicleAndAttachTractorButton" && o->activeSelf()) driving.push_back(o);
  for (const char* path : {"HintLayer/HintBackdrop", "PlayUI/MinimapBG", "DriveCanvas/SteerButtons/Left", "DriveCanvas/SteerButtons/Right", "DriveCanvas/Gas",
                           "DriveCanvas/Brake", "DriveCanvas/GearSelector", "DriveCanvas/DriveIndicator",
                           "DriveCanvas/NeutralIndicator", "DriveCanvas/ReverseIndicator"})
    driving.push_back(find(path));
  std::vector<GameObject*> onFoot;
  for (const char* path : {"HintLayer/HintBackdrop", "FPCanvas/Joystick", "FPCanvas/InstructionText", "FPCanvas/EnterText",
                           "FPCanvas/EnterButton"}) {
    onFoot.push_back(find(path));
    if (onFoot.back()) onFoot.back()->setActive(true);
  }
  find("FPCanvas")->setActive(true);
  // One gear's indicator shows at a time; each has to stay clear.
  for (const char* path : {"DriveCanvas/NeutralIndicator", "DriveCanvas/ReverseIndicator"}) find(path)->setActive(true);
  Ui& ui = Ui::of(*world_);
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  auto check = [&](const std::string& where, const std::vector<GameObject*>& items) {
    for (std::size_t i = 0; i < items.size(); ++i)
      for (std::size_t j = i + 1; j < items.size(); ++j) {
        ASSERT_TRUE(items[i] && items[j]) << where;
        const auto a = ui.screenRect(*items[i]), b = ui.screenRect(*items[j]);
        ASSERT_TRUE(a && b) << where << ": " << items[i]->name() << ", " << items[j]->name();
        EXPECT_FALSE(overlap(*a, *b)) << where << ": " << items[i]->name() << " and " << items[j]->name();
      }
  };
  for (Vec2 size : {Vec2(1280, 720), Vec2(854, 480)}) {
    ui.setScreenSize(size);
    const std::string at = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
    for (auto& [name, box] : groups) check(name + " at " + at, box->children());
    check("the driving view at " + at, driving);
    check("the on-foot view at " + at, onFoot);
  }
}

// The road, its kerbs and the city's street are ribbons along the road's points: none folds over on
// itself at a corner (where the inside edge's quads used to run backwards and show their edge lines
// as loose white pieces beside the road), and each keeps the road's width to its corners.
TEST_F(GamePlaySceneTest, RoadRibbonsTurnTheirCornersWithoutFoldingOver) {
  for (auto [mode, number] : {std::pair{"city", 15}, {"city", 8}, {"hill", 15}, {"offroad", 15}}) {
    SCOPED_TRACE(std::string(mode) + " " + std::to_string(number));
    open(mode, number);
    int ribbons = 0;
    for (MeshRenderer* r : world_->findObjectsOfType<MeshRenderer>(true)) {
      if (!r->mesh || r->mesh->name != "Ribbon") continue;
      ++ribbons;
      const Mesh& m = *r->mesh;
      int folded = 0;
      for (std::size_t t = 0; t < m.triangleCount(); ++t) {
        const Vec3 a = m.vertices[m.indices[3 * t]].position, b = m.vertices[m.indices[3 * t + 1]].position,
                   c = m.vertices[m.indices[3 * t + 2]].position;
        // Seen from above, every triangle turns the same way as a straight stretch's.
        const float turn = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
        if (!(turn < 0)) ++folded;
      }
      EXPECT_EQ(folded, 0) << r->gameObject().name() << " of " << m.triangleCount() << " triangles";
      // Its two edges stay as far apart as the ribbon is wide, at the corners too.
      const float width = glm::length(m.vertices[1].position - m.vertices[0].position);
      for (std::size_t i = 0; i + 1 < m.vertices.size(); i += 2) {
        const Vec3 across = m.vertices[i + 1].position - m.vertices[i].position;
        EXPECT_GE(glm::length(Vec2(across.x, across.z)), width - 0.01f) << r->gameObject().name() << " at " << i / 2;
      }
    }
    EXPECT_GE(ribbons, 3) << "the road and its two kerbs";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, GamePlaySceneTest, ::testing::Values("hill", "offroad", "city", "bumpy"));

}  // namespace
}  // namespace hf::test
