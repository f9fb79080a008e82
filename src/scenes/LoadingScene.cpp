// "Loading", the boot scene: the long-lived managers, the first-run consent panel and the loading
// bar over the farm.
#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "frontend/BackdropFade.h"
#include "frontend/LoadingGame.h"
#include "frontend/MenuFocus.h"
#include "promo/CPManager.h"
#include "scenes/MenuArt.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenery.h"
#include "scenes/Models.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace scenes {

const hf::Setting<std::string> kPrivacyLink{"boot.privacy_link", "https://haulfield.example/privacy",
                                            "Address of the privacy policy (stored at the first start)"};

namespace {

using namespace hf;
using namespace kit;

// The farm as the boot camera sees it, painted for the window's first frame, before the 3D farm is
// drawn: the sky's own gradient (blended as the sky shader blends it) down to where the field ends,
// a little below the horizon, and the sunlit grass from there. The view is level, so each row has
// one colour; the camera's pitch and vertical field of view put the horizon at the same height on
// any window.
PictureRef farmBackdrop(const SkyLook& sky, float pitchDegrees, float fovDegrees, float eyeHeight, float fieldDistance) {
  constexpr int kRows = 256;
  auto p = std::make_shared<Picture>();
  p->width = 1;
  p->height = kRows;
  p->repaint = [=](Picture& pic) {
    // The field's grass in the farm's sunlight, as it looks from the boot camera.
    const Vec3 grass(0.35f, 0.57f, 0.18f);
    const float halfHeight = std::tan(glm::radians(fovDegrees) * 0.5f);
    const float fieldEdge = -std::atan(eyeHeight / fieldDistance);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    for (int y = 0; y < pic.height; ++y) {
      const float ndc = 1 - 2 * (static_cast<float>(y) + 0.5f) / static_cast<float>(pic.height);
      const float elevation = std::atan(ndc * halfHeight) - glm::radians(pitchDegrees);
      const float up = std::sin(elevation);
      const Vec3 c = up >= 0                ? glm::mix(Vec3(sky.horizon), Vec3(sky.top), 1 - std::exp(-up * 3))
                     : elevation > fieldEdge ? glm::mix(Vec3(sky.horizon), Vec3(sky.ground), 1 - std::exp(up * 6))
                                             : grass;
      std::uint8_t* px = pic.pixel(0, y);
      px[0] = byte(c.r);
      px[1] = byte(c.g);
      px[2] = byte(c.b);
      px[3] = 255;
    }
  };
  return p;
}

// The consent card: what the choice means, the two choices and the policy link.
GameObject* buildConsent(World& w, GameObject* canvas, LoadingGame& boot) {
  GameObject* panel = fill(w, "GdprPanel", canvas);
  panel->addComponent<Image>()->color = colour::kShade;
  // Below the game's name, which is drawn over the panel's shade; opaque, so that the tractor does
  // not show through the question.
  GameObject* holder = card(w, "gdprinstructionsholder", panel, {0.5f, 0.5f}, {0, -150}, {1320, 700},
                            {colour::kCard.r, colour::kCard.g, colour::kCard.b, 1});
  text(w, "Heading", holder, "Before you play", type::kHeading, colour::kYellow, {0.5f, 1}, {0, -90}, {1200, 90});
  text(w, "Body", holder,
       "Haulfield is free because it shows adverts. May they be chosen for you, using information about "
       "how you use this device? You can change this later in the menu.",
       type::kBody, colour::kPaper, {0.5f, 1}, {0, -245}, {1120, 200});
  Button* relevant = button(w, "ShowRelevant", holder, {0.5f, 0}, {-285, 250}, {540, 140}, "Yes, personalise",
                            Style::Main);
  onClick(relevant, &boot, [](LoadingGame& b) { b.RelevantOrIrrelevantAds("ShowRelevant"); });
  Button* irrelevant = button(w, "ShowIrrelevant", holder, {0.5f, 0}, {285, 250}, {540, 140}, "No, thanks",
                              Style::Plain);
  onClick(irrelevant, &boot, [](LoadingGame& b) { b.RelevantOrIrrelevantAds("ShowIrrelevant"); });
  Button* policy = button(w, "OpenPrivacyPolicy", holder, {0.5f, 0}, {0, 95}, {560, 96}, "Read the privacy policy",
                          Style::Plain, type::kSmall);
  onClick(policy, &boot, [](LoadingGame& b) { b.OpenPrivacyPolicy(); });

  auto& focus = *w.createObject("ConsentFocus", canvas)->addComponent<MenuFocus>();
  focus.Layers.push_back({holder, nullptr, &relevant->gameObject()});
  boot.GdprPanel = panel;
  boot.gdprinstructionsholder = holder;
  panel->setActive(false);
  return &focus.gameObject();
}

void buildBootScreen(World& w, GameObject* adsManager) {
  buildFarmScenery(w, false);
  GameObject* camera = w.createObject("Main Camera");
  camera->setTag("MainCamera");
  constexpr float kPitch = 4;  // degrees down
  const Vec3 eye{0, 1.7f, -9};
  camera->transform().localPosition = eye;
  camera->transform().setEulerAngles({kPitch, 0, 0});
  auto* view = camera->addComponent<Camera>();
  view->farClipPlane = 300;
  buildTractor(w, "Tractor", 0).root->transform().setPositionAndRotation({3.4f, 0, 2}, angleAxis(-120, kUp));

  GameObject* canvas = w.createObject("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  // Under everything: the farm's picture, so that the first frame is the interface alone (it shows
  // sooner), fading out as the farm itself comes up beneath.
  GameObject* backdrop = fill(w, "Backdrop", canvas);
  auto* backdropImage = backdrop->addComponent<Image>();
  backdropImage->sprite = Sprite::of(farmBackdrop(skyLookOf(*RenderSettings::of(w).skybox), kPitch, view->fieldOfView, eye.y, kFarmFieldSize / 2 - eye.z));
  backdropImage->raycastTarget = false;
  backdrop->addComponent<BackdropFade>();
  auto* boot = w.createObject("LoadingGame")->addComponent<LoadingGame>();
  boot->PrivacyLink = kPrivacyLink.get();
  boot->AdsManagerObject = adsManager;
  // First, so that the title and the shade at the top are drawn over the consent panel's shade.
  GameObject* focusObject = buildConsent(w, canvas, *boot);

  // A shade from the top, so that the title reads over the sky.
  GameObject* shade = w.createObject("Shade", canvas);
  auto* shadeRect = shade->addComponent<RectTransform>();
  shadeRect->anchorMin = {0, 1};
  shadeRect->anchorMax = {1, 1};
  shadeRect->pivot = {0.5f, 1};
  shadeRect->sizeDelta = {0, 480};
  auto* shadeImage = shade->addComponent<Image>();
  shadeImage->sprite = Sprite::of(art::fadeDown(4, 256, 0.5f));
  shadeImage->color = {0.02f, 0.06f, 0.03f, 1};
  shadeImage->raycastTarget = false;
  text(w, "Title", canvas, "HAULFIELD", 150, colour::kPaper, {0.5f, 1}, {0, -190}, {1600, 180});
  text(w, "Subtitle", canvas, "Reverse up  \u00b7  Hitch  \u00b7  Tow it home", 48, colour::kYellow, {0.5f, 1},
       {0, -300}, {1600, 70});

  // The bar at the bottom, hidden until loading begins.
  GameObject* base = at(w, "BaseBar", canvas, {0.5f, 0}, {0, 170}, {1120, 150});
  text(w, "Label", base, "Loading the farm\u2026", type::kBody, colour::kPaper, {0.5f, 1}, {0, -30}, {1100, 60});
  boot->loadingFillBar = bar(w, "Track", "loadingFillBar", base, {0.5f, 0}, {0, 30}, {1100, 48}, colour::kYellow);
  boot->loadingFillBar->setFillAmount(0);
  boot->BaseBar = base;
  base->setActive(false);

  // Beside the consent panel, not in it: loading hides the panel as it begins.
  GameObject* thanks = card(w, "thankyou", canvas, {0.5f, 0}, {0, 360}, {900, 110});
  text(w, "Text", thanks, "Thank you! Enjoy the game.", 56, colour::kPaper, {0.5f, 0.5f}, {0, 0}, {880, 100});
  boot->thankyou = thanks;
  thanks->setActive(false);

  focusObject->getComponent<MenuFocus>()->FocusFrame = focusFrame(w);
}

}  // namespace

void addBootManagers(hf::World& world) {
  world.createObject("GameManager")->addComponent<GameManager>();
  addSoundManager(world);
  addAdsManager(world);
}

void buildLoading(hf::World& world) {
  addBootManagers(world);
  // The promotion feeds are fetched once per run, from the first pass through the boot scene.
  world.createObject("CPManager")->addComponent<CPManager>();
  buildBootScreen(world, world.find("AdsManager"));
}

}  // namespace scenes
