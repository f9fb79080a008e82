#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"

namespace scenes {
namespace {

hf::Text* addText(hf::World& world, hf::GameObject* parent, const char* name, const char* text, float size,
                  hf::Vec2 position) {
  auto* o = world.createObject(name, parent);
  o->addComponent<hf::RectTransform>()->place({0.5f, 0.5f}, position, {1600, size * 1.5f});
  auto* t = o->addComponent<hf::Text>();
  t->text = text;
  t->fontSize = size;
  return t;
}

// What the player sees while the game boots: the green sky and the game's name.
void buildBootScreen(hf::World& world) {
  hf::RenderSettings::of(world).skybox = hf::makeSkyMaterial("BootSky", hf::greenSkyLook());
  auto* camera = world.createObject("Main Camera");
  camera->setTag("MainCamera");
  camera->transform().localPosition = {0, 1.6f, -10};
  camera->addComponent<hf::Camera>();

  auto* canvas = world.createObject("Canvas");
  canvas->addComponent<hf::RectTransform>();
  canvas->addComponent<hf::Canvas>();
  addText(world, canvas, "Title", "Haulfield", 160, {0, 120});
  addText(world, canvas, "Subtitle", "Reverse up, hitch, tow it home", 56, {0, -60});

  // Until the menu is in, the boot screen offers the one drivable scene there is.
  auto* button = world.createObject("TestTrackButton", canvas);
  button->addComponent<hf::RectTransform>()->place({0.5f, 0.5f}, {0, -260}, {620, 120});
  button->addComponent<hf::Image>()->color = {0.85f, 0.33f, 0.12f, 1};
  button->addComponent<hf::Button>()->onClick.addListener([&world] {
    if (auto* sound = SoundManager::instance()) sound->PlayButtonClickSound();
    world.loadScene("TestTrack");
  });
  addText(world, button, "Label", "Drive the test track", 52, {0, 0});
}

}  // namespace

void buildLoading(hf::World& world) {
  world.createObject("GameManager")->addComponent<GameManager>();
  addSoundManager(world);
  addAdsManager(world);
  buildBootScreen(world);
}

}  // namespace scenes
