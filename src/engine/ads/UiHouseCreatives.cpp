// The house adverts drawn with the interface widgets on a canvas of their own, above the game's.
#include "engine/ads/HouseCreatives.h"
#include "engine/ads/HouseProvider.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace hf::ads {
namespace {

// Above every canvas of the game.
constexpr int kSortOrder = 1000;
// Ad units on the screen's shorter side (as the ads layer measures banners).
constexpr float kShortSideUnits = 360.0f;

const Vec4 kShade{0.05f, 0.08f, 0.05f, 0.94f};
const Vec4 kStrip{0.16f, 0.36f, 0.12f, 1.0f};
const Vec4 kAccent{0.96f, 0.74f, 0.16f, 1.0f};
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kTrack{0.25f, 0.25f, 0.25f, 1.0f};
const Vec4 kHint{1, 1, 1, 0.8f};

GameObject* widget(World& w, const std::string& name, GameObject* parent) {
  GameObject* o = w.createObject(name, parent);
  o->addComponent<RectTransform>();
  return o;
}

Image* image(GameObject* o, Vec4 color) {
  auto* img = o->addComponent<Image>();
  img->color = color;
  return img;
}

Text* text(World& w, const std::string& name, GameObject* parent, const std::string& s, float size, Vec2 anchor,
           Vec2 position, Vec2 box) {
  GameObject* o = widget(w, name, parent);
  o->getComponent<RectTransform>()->place(anchor, position, box);
  auto* t = o->addComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = kWhite;
  return t;
}

Vec2 anchorOf(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return {0.5f, 1};
    case AdPosition::TopRight: return {1, 1};
    case AdPosition::TopLeft: return {0, 1};
    case AdPosition::Bottom: return {0.5f, 0};
    case AdPosition::BottomRight: return {1, 0};
    case AdPosition::BottomLeft: return {0, 0};
    case AdPosition::Center: return {0.5f, 0.5f};
  }
  return {0.5f, 1};
}

class UiHouseCreatives final : public HouseCreatives {
 public:
  void openInterstitial(const HousePromo& promo, std::function<void()> closed) override {
    World& w = World::current();
    closeInterstitial();
    GameObject* panel = fullScreenPanel(w, "Interstitial");
    promoTexts(w, panel, promo);
    text(w, "Invite", panel, "Pick it in the main menu", 40, {0.5f, 0.5f}, {0, -120}, {1400, 60});
    closeButton(w, panel, std::move(closed));
    interstitial_ = panel;
  }

  void closeInterstitial() override {
    if (auto* p = interstitial_.get()) p->world().destroy(p);
    interstitial_ = nullptr;
  }

  void openRewardedVideo(const HousePromo& promo, double seconds, std::function<void()> closed) override {
    World& w = World::current();
    closeRewardedVideo();
    GameObject* panel = fullScreenPanel(w, "RewardedVideo");
    promoTexts(w, panel, promo);
    GameObject* track = widget(w, "Progress", panel);
    track->getComponent<RectTransform>()->place({0.5f, 0.5f}, {0, -160}, {1000, 36});
    image(track, kTrack);
    GameObject* fill = widget(w, "Fill", track);
    fill->getComponent<RectTransform>()->stretch();
    progress_ = image(fill, kAccent);
    progress_->setFillAmount(0);
    countdown_ = text(w, "Countdown", panel, countdownText(seconds), 40, {0.5f, 0.5f}, {0, -230}, {1400, 60});
    closeButton(w, panel, std::move(closed));
    video_ = panel;
  }

  void setRewardedProgress(double watched, double secondsLeft) override {
    if (auto* p = progress_.get()) p->setFillAmount(static_cast<float>(watched));
    if (auto* t = countdown_.get()) t->text = countdownText(secondsLeft);
  }

  void closeRewardedVideo() override {
    if (auto* p = video_.get()) p->world().destroy(p);
    video_ = nullptr;
  }

  void drawBanners(const std::vector<HouseBanner>& banners) override {
    World* w = World::currentOrNull();
    if (!w) return;
    if (banners.empty() && !bannerLayer_) return;
    GameObject* layer = bannerLayer(*w);
    // Banners that left the screen are removed; new ones are made; each is placed every frame
    // (the screen may have turned).
    for (auto* child : std::vector<GameObject*>(layer->children())) {
      const bool keep = std::any_of(banners.begin(), banners.end(),
                                    [&](const HouseBanner& b) { return child->name() == bannerName(b.unit); });
      if (!keep) w->destroy(child);
    }
    const float unitsToCanvas = canvasUnitsPerAdUnit(*w);
    for (const HouseBanner& b : banners) {
      GameObject* o = layer->findChild(bannerName(b.unit));
      if (!o || o->destroyed()) o = makeBanner(*w, layer, b);
      const Vec2 size{b.size.width * unitsToCanvas, b.size.height * unitsToCanvas};
      o->getComponent<RectTransform>()->place(anchorOf(b.position), {0, 0}, size);
      // Two lines that fit a 50 unit strip and stay readable on a large rectangle.
      const float font = std::clamp(size.y * 0.28f, 12.0f, 44.0f);
      for (const char* part : {"Title", "Line"})
        if (auto* t = o->findChild(part)) t->getComponent<Text>()->fontSize = font;
    }
  }

 private:
  static std::string bannerName(std::uint64_t unit) { return fmt::format("Banner{}", unit); }
  static std::string countdownText(double secondsLeft) {
    return fmt::format("Reward in {} s", static_cast<int>(std::ceil(std::max(0.0, secondsLeft) - 1e-6)));
  }

  GameObject* root(World& w) {
    if (auto* r = root_.get()) return r;
    GameObject* r = w.createObject("HouseAds");
    r->addComponent<RectTransform>();
    r->addComponent<Canvas>()->sortOrder = kSortOrder;
    w.dontDestroyOnLoad(r);
    root_ = r;
    // The banners' layer is the canvas's first child, so that a full-screen advert always covers
    // them, whichever came up first.
    makeBannerLayer(w, r);
    return r;
  }

  GameObject* makeBannerLayer(World& w, GameObject* r) {
    GameObject* l = widget(w, "Banners", r);
    l->getComponent<RectTransform>()->stretch();
    bannerLayer_ = l;
    return l;
  }

  GameObject* bannerLayer(World& w) {
    GameObject* r = root(w);
    if (auto* l = bannerLayer_.get()) return l;
    return makeBannerLayer(w, r);
  }

  static void promoTexts(World& w, GameObject* panel, const HousePromo& promo) {
    text(w, "Brand", panel, "HAULFIELD", 72, {0.5f, 0.5f}, {0, 260}, {1400, 100})->color = kAccent;
    text(w, "Title", panel, promo.title, 96, {0.5f, 0.5f}, {0, 110}, {1400, 120});
    text(w, "Line", panel, promo.line, 48, {0.5f, 0.5f}, {0, -10}, {1400, 70});
  }

  GameObject* fullScreenPanel(World& w, const std::string& name) {
    GameObject* panel = widget(w, name, root(w));
    panel->getComponent<RectTransform>()->stretch();
    // The shade takes every pointer: the game below cannot be touched while the advert is up.
    image(panel, kShade);
    return panel;
  }

  void closeButton(World& w, GameObject* panel, std::function<void()> closed) {
    GameObject* b = widget(w, "CloseButton", panel);
    b->getComponent<RectTransform>()->place({1, 1}, {-40, -40}, {120, 120});
    image(b, kStrip);
    b->addComponent<Button>()->onClick.addListener(std::move(closed));
    // Escape (a gamepad's B) closes it too, so a player without a mouse is not stuck behind it.
    b->addComponent<KeyShortcut>(std::vector<std::string>{"escape"});
    text(w, "Label", b, "X", 64, {0.5f, 0.5f}, {0, 0}, {120, 120});
    // Under the X, for a player with a gamepad or only a keyboard: the buttons that close it.
    text(w, "CloseHint", panel, "B / Esc", 40, {1, 1}, {0, -168}, {200, 56})->color = kHint;
  }

  // A strip with the promotion's title over its line, each in half of the banner.
  GameObject* makeBanner(World& w, GameObject* layer, const HouseBanner& b) {
    GameObject* o = widget(w, bannerName(b.unit), layer);
    image(o, kStrip);
    auto half = [&](const std::string& name, const std::string& s, float bottom, Vec4 color) {
      GameObject* h = widget(w, name, o);
      auto* rt = h->getComponent<RectTransform>();
      rt->anchorMin = {0, bottom};
      rt->anchorMax = {1, bottom + 0.5f};
      rt->sizeDelta = {-16, 0};
      auto* t = h->addComponent<Text>();
      t->text = s;
      t->color = color;
    };
    // Marked as an advert, so that a promotion's line is not taken for a hint of the level below.
    half("Title", "Ad  \u00b7  HAULFIELD  " + b.promo.title, 0.5f, kAccent);
    half("Line", b.promo.line, 0.0f, kWhite);
    return o;
  }

  // Canvas units of one ad unit: the ads layer puts 360 units on the screen's shorter side.
  float canvasUnitsPerAdUnit(World& w) {
    const Vec2 screen = Ui::of(w).screenSize();
    const float pixelsPerAdUnit = std::max(1.0f, std::min(screen.x, screen.y)) / kShortSideUnits;
    const Canvas* canvas = root(w)->getComponent<Canvas>();
    return pixelsPerAdUnit / canvas->scaleFactor();
  }

  Ref<GameObject> root_;
  Ref<GameObject> bannerLayer_;
  Ref<GameObject> interstitial_;
  Ref<GameObject> video_;
  Ref<Image> progress_;
  Ref<Text> countdown_;
};

}  // namespace

std::unique_ptr<HouseCreatives> makeUiCreatives() { return std::make_unique<UiHouseCreatives>(); }

}  // namespace hf::ads
