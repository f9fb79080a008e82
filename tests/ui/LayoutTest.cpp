#include "UiFixture.h"

#include "engine/core/Screen.h"
#include "engine/ui/Text.h"

namespace hf::test {
namespace {

struct ScaleCase {
  Vec2 screen;
  float match;
  float factor;
};

TEST_F(UiTest, CanvasScalesTheReferenceResolutionToTheScreen) {
  const ScaleCase cases[] = {
      {{1920, 1080}, 0.5f, 1.0f},
      {{1280, 720}, 0.5f, 2.0f / 3.0f},
      {{3840, 2160}, 0.0f, 2.0f},
      // Twice as wide, half as high: the log blend at 0.5 keeps scale 1.
      {{3840, 540}, 0.5f, 1.0f},
      {{3840, 540}, 0.0f, 2.0f},
      {{3840, 540}, 1.0f, 0.5f},
  };
  for (const auto& c : cases) {
    ui().setScreenSize(c.screen);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-5) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    EXPECT_NEAR(canvas->size().x * c.factor, c.screen.x, 1e-2);
    // Everything else sized to the screen (adverts) sees the same size.
    EXPECT_EQ(hf::screen(w()).width, static_cast<int>(c.screen.x));
    EXPECT_EQ(hf::screen(w()).height, static_cast<int>(c.screen.y));
  }
}

TEST_F(UiTest, AnchorsPivotAndSizePlaceAWidget) {
  ui().setScreenSize({1280, 720});  // 2/3 pixel per canvas unit
  GameObject* panel = w().createObject("Panel", canvasObject);
  auto* prt = panel->addComponent<RectTransform>();
  prt->stretch({100, 60}, {100, 60});  // 1720x960 units, centred
  GameObject* corner = w().createObject("Corner", panel);
  auto* crt = corner->addComponent<RectTransform>();
  // Top-right corner of the panel, 20 units in from both edges, 300x90 units.
  crt->place({1, 1}, {-20, -20}, {300, 90});

  auto panelRect = prt->screenRect();
  ASSERT_TRUE(panelRect);
  EXPECT_NEAR(panelRect->x, 100 * 2 / 3.0f, 1e-3);
  EXPECT_NEAR(panelRect->y, 60 * 2 / 3.0f, 1e-3);
  EXPECT_NEAR(panelRect->w, 1720 * 2 / 3.0f, 1e-3);
  auto r = crt->screenRect();
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->x + r->w, (1920 - 100 - 20) * 2 / 3.0f, 1e-3);
  EXPECT_NEAR(r->y, (60 + 20) * 2 / 3.0f, 1e-3);
  EXPECT_NEAR(r->w, 200, 1e-3);
  EXPECT_NEAR(r->h, 60, 1e-3);
}

TEST_F(UiTest, LocalPositionAndScaleFromTheTransformMoveAndShrinkTheWidget) {
  GameObject* panel = w().createObject("Panel", canvasObject);
  panel->addComponent<RectTransform>()->stretch();
  auto* button = widget("B", panel, {960, 540}, {200, 100});
  // A panel slid to local x -4000 takes its children with it, off the screen.
  panel->transform().localPosition.x = -4000;
  EXPECT_NEAR(button->getComponent<RectTransform>()->screenRect()->x, 860 - 4000, 1e-3);
  EXPECT_FALSE(ui().shown(*button));
  panel->transform().localPosition.x = 0;
  EXPECT_TRUE(ui().shown(*button));
  // Half scale about the panel's pivot (the screen centre): the widget keeps its centre.
  panel->transform().localScale = {0.5f, 0.5f, 1};
  auto r = button->getComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(r->w, 100, 1e-3);
  EXPECT_NEAR(r->center().x, 960, 1e-3);
  panel->transform().localScale = {0, 0, 0};
  EXPECT_FALSE(ui().shown(*button));
}

TEST_F(UiTest, DrawListFollowsCanvasOrderThenTheHierarchy) {
  GameObject* a = imageAt("A", nullptr, {100, 100}, {50, 50});
  GameObject* a1 = imageAt("A1", a, {25, 25}, {10, 10});
  GameObject* b = imageAt("B", nullptr, {300, 100}, {50, 50});
  auto* label = w().createObject("Label", b);
  label->addComponent<Text>()->text = "Go";
  GameObject* hidden = imageAt("Hidden", nullptr, {500, 100}, {50, 50});
  hidden->transform().localScale = {0, 0, 0};
  GameObject* off = imageAt("Off", nullptr, {600, 100}, {50, 50});
  off->setActive(false);
  GameObject* overlay = w().createObject("Overlay");
  overlay->addComponent<Canvas>()->sortOrder = 5;
  GameObject* top = w().createObject("Top", overlay);
  top->addComponent<Image>();
  // The overlay canvas was made later but sorts before nothing else; give the first canvas a higher
  // order to see the order win over creation.
  canvas->sortOrder = 10;

  std::vector<const GameObject*> order;
  for (auto& item : ui().drawList()) order.push_back(item.object);
  EXPECT_EQ(order, (std::vector<const GameObject*>{top, a, a1, b, label}));
  // The text fills its parent when it has no rect transform of its own.
  EXPECT_EQ(ui().drawList().back().rect, *b->getComponent<RectTransform>()->screenRect());
}

TEST_F(UiTest, DrawItemsCarryColourFillSpriteAndButtonTint) {
  int clicks = 0;
  Button* b = buttonAt("B", nullptr, {100, 100}, {50, 50}, &clicks);
  auto* img = b->gameObject().getComponent<Image>();
  img->color = {1, 0.5f, 0.25f, 0.8f};
  img->setFillAmount(1.7f);
  EXPECT_EQ(img->fillAmount(), 1.0f);
  img->setFillAmount(0.25f);
  auto pic = Picture::make(64, 32);
  img->sprite = Sprite{pic, 32, 0, 64, 16};
  EXPECT_EQ(img->sprite.regionW(), 32);  // clamped to the picture
  EXPECT_EQ(img->sprite.regionH(), 16);

  auto item = ui().drawList().at(0);
  EXPECT_EQ(item.image, img);
  EXPECT_EQ(item.fill, 0.25f);
  EXPECT_EQ(item.color, img->color);
  b->interactable = false;
  item = ui().drawList().at(0);
  EXPECT_NEAR(item.color.a, 0.8f * 0.5f, 1e-6);
  img->setEnabled(false);
  EXPECT_TRUE(ui().drawList().empty());
}

TEST_F(UiTest, AButtonTintsItsTargetGraphicOnADirectChildButNoDeeper) {
  int clicks = 0;
  Button* b = buttonAt("B", nullptr, {100, 100}, {80, 80}, &clicks);
  GameObject* face = widget("Face", &b->gameObject(), {100, 100}, {60, 60});
  auto* faceImage = face->addComponent<Image>();
  GameObject* deeper = widget("Deeper", face, {100, 100}, {40, 40});
  auto* deeperImage = deeper->addComponent<Image>();
  auto colourOf = [&](const Image* img) {
    for (auto& item : ui().drawList())
      if (item.image == img) return item.color;
    return Vec4(-1);
  };
  b->targetGraphic = faceImage;
  b->interactable = false;
  EXPECT_EQ(colourOf(faceImage), b->disabledTint);
  EXPECT_EQ(colourOf(b->gameObject().getComponent<Image>()), Vec4(1)) << "the edge keeps its colour";
  b->targetGraphic = deeperImage;
  EXPECT_EQ(colourOf(deeperImage), Vec4(1));
}

}  // namespace
}  // namespace hf::test
