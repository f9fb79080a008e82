// "MainMenu": the farm with the tractor stand, and the menu's screens over it: the main panel, the
// garage, the modes and levels, the loading panel, the settings and privacy pop-ups, notifications
// and the promotion.
#include "audio/GameMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "frontend/CameraRotation.h"
#include "frontend/InteractableBadge.h"
#include "frontend/MainMenu.h"
#include "frontend/MenuFocus.h"
#include "frontend/PrivacyAndGdprPanel.h"
#include "promo/AdShakeScale.h"
#include "promo/CPIconAd.h"
#include "promo/CPPopUpAd.h"
#include "promo/GameAds.h"
#include "promo/GameAdsScaling.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MenuArt.h"
#include "scenes/MenuKit.h"
#include "scenes/MenuScenery.h"
#include "scenes/Models.h"
#include "scenes/Scenes.h"

#include <fmt/format.h>

namespace scenes {

// Three values that a build can override by key: the key, the default, then a description.
// buildMainMenu reads each with get() while it builds the scene and hands the result to MainMenu.
const hf::Setting<std::string> kPackageIdentifier{"store.package_id", "org.haulfield.game",
                                                  "This game's package identifier (its store page)"};
// The market: scheme is answered by the store app on Android, not by a web browser, so this
// default and the next suit that platform.
const hf::Setting<std::string> kDeveloperPage{"store.developer_page", "market://search?q=pub:Haulfield",
                                              "The developer's page in the store"};
const hf::Setting<std::string> kSiblingGame{"store.sibling_game", "market://details?id=org.haulfield.orchard",
                                            "Store page of the sibling game promoted in the menu"};

namespace menu {

using namespace hf;
using namespace kit;

// Only x is changed, after fill() has laid the panel over the canvas, so the panel keeps the
// full-screen size and moves sideways as a whole with everything placed in it.
GameObject* slidingPanel(World& w, const char* name, GameObject* canvas, float x) {
  GameObject* panel = fill(w, name, canvas);
  panel->transform().localPosition.x = x;
  return panel;
}

// The button gets an empty label because its face carries a drawn arrow instead. `value` is copied
// into the handler, so it stays valid after this call returns; MainMenu uses one OnBackClick for
// several screens and tells them apart by this number.
GameObject* backButton(World& w, GameObject* panel, MainMenu& menu, int value) {
  Button* b = button(w, "OnBackClick", panel, {0, 1}, {120, -95}, {150, 130}, "", Style::Plain);
  icon(w, "Arrow", faceOf(*b), art::chevron(90, false), {0.5f, 0.5f}, {0, 0}, {90, 90});
  onClick(b, &menu, [value](MainMenu& m) { m.OnBackClick(value); });
  return &b->gameObject();
}

void title(World& w, GameObject* panel, const char* s) {
  text(w, "Title", panel, s, type::kHeading, colour::kPaper, {0.5f, 1}, {0, -95}, {1200, 100});
}

namespace {

// The x at which a panel waits out of sight. It has to stay well beyond half the width of the
// promotion zone made in buildMainMenu (3000 / 2 = 1500), or a waiting panel's boards would still
// count as in view.
constexpr float kWaiting = 4000;

// The stand with the three tractors, under two spot lights; the object the orbit camera circles.
GameObject* buildStand(World& w, MainMenu& menu) {
  // The stand has no parent, so its local position is also its world position. It must be set
  // before the tractors are placed, since they take their world position from it.
  GameObject* stand = w.createObject("vehicleRoot");
  stand->transform().localPosition = {0, 0.9f, 0};
  auto base = makeMaterial("StandBase", Vec4(0.20f, 0.22f, 0.25f, 1));
  auto top = makeMaterial("StandTop", Vec4(0.36f, 0.38f, 0.42f, 1));
  auto rim = makeMaterial("StandRim", Vec4(0.98f, 0.74f, 0.15f, 1));
  // Three discs make the steps of the stand: the radii shrink from 4.4 to 4.1 to 3.8 while the
  // centres rise from -0.75 to -0.68 to -0.6, so a narrow ring of each lower disc stays visible.
  GameObject* b = w.createObject("Platform", stand);
  b->transform().localPosition = {0, -0.75f, 0};
  b->addComponent<MeshRenderer>(Mesh::cylinder(4.4f, 0.3f, 48), rim, true);
  GameObject* t = w.createObject("Turntable", stand);
  t->transform().localPosition = {0, -0.68f, 0};
  t->addComponent<MeshRenderer>(Mesh::cylinder(4.1f, 0.3f, 48), base, true);
  GameObject* d = w.createObject("Deck", stand);
  d->transform().localPosition = {0, -0.6f, 0};
  d->addComponent<MeshRenderer>(Mesh::cylinder(3.8f, 0.3f, 48), top, true);
  // The order of the loop matters: entry i of menu.Tractors is the model built with index i,
  // though its object is named from 1 (index 0 is "Tractor1").
  for (int i = 0; i < 3; ++i) {
    VehicleModel m = buildTractor(w, fmt::format("Tractor{}", i + 1), i, stand);
    // This is a world position: 0.9 - 0.45 = 0.45. The deck's centre is at 0.9 - 0.6 = 0.3, and
    // half its 0.3 thickness brings its top to the same 0.45, so the wheels rest on it. Move the
    // deck or change its thickness and this offset must follow.
    m.root->transform().setPositionAndRotation(stand->transform().position() + Vec3(0, -0.45f, 0), angleAxis(-35, kUp));
    // The tractors all stand on the same spot, so they start hidden; otherwise they would be drawn
    // through each other. Showing the chosen one is left to the menu.
    m.root->setActive(false);
    menu.Tractors.push_back(m.root);
  }
  // Two lamps on the cameras' side (negative z) and one behind. The front ones are about 8.1 from
  // the point they aim at and the back one about 7.4, well inside the range of 14 set below.
  const Vec3 lamps[] = {{-4.5f, 6, -4}, {4.5f, 6, -4}, {0, 6, 5}};
  for (int i = 0; i < 3; ++i) {
    GameObject* lamp = w.createObject(fmt::format("StandLight{}", i + 1));
    lamp->transform().localPosition = lamps[i];
    // The aim is worked out from where the lamp is, so the position has to be set first. The same
    // holds for both cameras below.
    lamp->transform().lookAt({0, 0.5f, 0});
    auto* l = lamp->addComponent<Light>();
    l->type = LightType::Spot;
    l->intensity = 0.9f;
    l->range = 14;
    l->spotAngle = 55;
    l->color = {1, 0.95f, 0.85f};
  }
  return stand;
}

// Makes the menu's two cameras and hands both to MainMenu. They share the MainCamera tag, so the
// second is switched off here and the menu starts with a single active one.
void buildCameras(World& w, MainMenu& menu, GameObject* stand) {
  // The main panel's view: the stand to the right of the buttons, the camera swaying slowly.
  GameObject* animated = w.createObject("AnimatedCamera");
  animated->setTag("MainCamera");
  animated->transform().localPosition = {-4.2f, 2.3f, -9.2f};
  // The aim is at x = -3.4 while the stand is at x = 0, which is what pushes the stand to the
  // right of the picture and leaves the left for the buttons.
  animated->transform().lookAt({-3.4f, 1.3f, 0});
  animated->addComponent<Camera>()->farClipPlane = 350;
  // The turn is relative to the pose set above, so it must start after lookAt. It goes 7 degrees
  // one way and back without end, 9 seconds each way.
  tween::rotateBy(animated->transform(), {0, 7, 0}, 9).ease(Ease::InOutSine).loops(-1, LoopType::PingPong);
  menu.AnimatedCamera = animated;

  GameObject* rotating = w.createObject("RotatingCamera");
  rotating->setTag("MainCamera");
  rotating->transform().localPosition = {0, 2.6f, -8.8f};
  rotating->transform().lookAt(stand->transform().position());
  rotating->addComponent<Camera>()->farClipPlane = 350;
  // The orbit needs its centre, which is why the stand is built before the cameras.
  rotating->addComponent<CameraRotation>()->vehicleRoot = stand;
  rotating->setActive(false);
  menu.RotatingCamera = rotating;
}

// A small button with a label, for the main panel's second row.
Button* smallButton(World& w, const char* name, GameObject* parent, Vec2 pos, const char* label) {
  // Anchored to the middle of the left edge, so `pos` counts from there, as for the Play and video
  // buttons of the same column.
  return button(w, name, parent, {0, 0.5f}, pos, {290, 110}, label, Style::Plain, type::kBody);
}

// Builds the first screen, the one panel here that starts in view (x = 0). Later children are
// drawn over earlier ones, so the shade comes before the texts and buttons.
void buildMainPanel(World& w, GameObject* canvas, MainMenu& menu, MenuFocus& focus) {
  GameObject* panel = slidingPanel(w, "MainMenuPanel", canvas, 0);
  menu.MainMenuPanel = panel;
  // The centre line of the button column, counted from the left edge. The small buttons sit 160 to
  // either side of it: their centres are 320 apart and each is 290 wide, which leaves a gap of 30.
  const float cx = 500;
  // A shade behind the title and the buttons, so that they read over any sky.
  GameObject* shade = w.createObject("Shade", panel);
  auto* shadeRect = shade->addComponent<RectTransform>();
  // Anchored along the whole left edge: the height follows the canvas (a size delta of 0) while
  // the width stays at 1300.
  shadeRect->anchorMin = {0, 0};
  shadeRect->anchorMax = {0, 1};
  shadeRect->pivot = {0, 0.5f};
  shadeRect->sizeDelta = {1300, 0};
  auto* shadeImage = shade->addComponent<Image>();
  shadeImage->sprite = Sprite::of(art::fadeToRight(256, 4, 0.55f));
  shadeImage->color = {0.02f, 0.06f, 0.03f, 1};
  // The shade is only a picture; as a raycast target it could take presses meant for what lies
  // beneath it.
  shadeImage->raycastTarget = false;
  text(w, "Title", panel, "HAULFIELD", 136, colour::kPaper, {0, 1}, {cx, -170}, {1000, 160});
  text(w, "Subtitle", panel, "Reverse up  \u00b7  Hitch  \u00b7  Tow it home", 42, colour::kYellow, {0, 1},
       {cx, -270}, {1000, 60});

  Button* play = button(w, "OnPlayClick", panel, {0, 0.5f}, {cx, 110}, {620, 180}, "PLAY", Style::Main, 88);
  onClick(play, &menu, [](MainMenu& m) { m.OnPlayClick(); });
  // The label is left empty because the face gets a coin and a text of its own. The coin's white
  // tint keeps the colours of its picture.
  Button* watch = button(w, "WatchAdButton", panel, {0, 0.5f}, {cx, -80}, {620, 130}, "", Style::Secondary);
  GameObject* watchFace = faceOf(*watch);
  icon(w, "Coin", watchFace, art::coin(70), {0.5f, 0.5f}, {-235, 0}, {70, 70}, {1, 1, 1, 1});
  text(w, "Label", watchFace, "Watch a video  +100", 48, colour::kPaper, {0.5f, 0.5f}, {45, 0}, {480, 100});
  onClick(watch, &menu, [](MainMenu& m) { m.OnWatchAdClick(); });
  // MainMenu keeps the whole object and not just the button, so it can show or hide the offer with
  // its coin and text together.
  menu.WatchAdButton = &watch->gameObject();

  onClick(smallButton(w, "OnSettingsClick", panel, {cx - 160, -240}, "Settings"), &menu,
          [](MainMenu& m) { m.OnSettingsClick(); });
  onClick(smallButton(w, "OnGdprClick", panel, {cx + 160, -240}, "Privacy"), &menu,
          [](MainMenu& m) { m.OnGdprClick(); });
  onClick(smallButton(w, "RateUs", panel, {cx - 160, -370}, "Rate us"), &menu, [](MainMenu& m) { m.RateUs(); });
  onClick(smallButton(w, "OnMoreGamesClick", panel, {cx + 160, -370}, "More games"), &menu,
          [](MainMenu& m) { m.OnMoreGamesClick(); });
  // The height given here is replaced just below. The coins' card is centred 90 below the top edge
  // and is 110 high, so it ends at 145; Quit, centred at 230 and 120 high, begins at 170.
  Button* exit = button(w, "OnExitClick", panel, {1, 1}, {-130, -95}, {170, 120}, "Quit", Style::Leave, type::kBody);
  onClick(exit, &menu, [](MainMenu& m) { m.OnExitClick(); });
  // Keep the coins clear of the quit button.
  exit->gameObject().getComponent<RectTransform>()->setAnchoredPosition({-130, -230});

  // The sibling game's board: it grows a little while the main panel is in view (the zone below),
  // and its badge shakes for attention.
  Button* sibling = button(w, "OnSiblingGameClick", panel, {1, 0}, {-560, 150}, {330, 190}, "", Style::Buy);
  GameObject* siblingFace = faceOf(*sibling);
  text(w, "Line", siblingFace, "From the same farm", 28, colour::kPaper, {0.5f, 1}, {0, -45}, {310, 40});
  text(w, "Name", siblingFace, "Orchard Run", 50, colour::kPaper, {0.5f, 0.5f}, {0, -12}, {310, 70});
  onClick(sibling, &menu, [](MainMenu& m) { m.OnSiblingGameClick(); });
  sibling->gameObject().addComponent<GameAdsScaling>();
  // The collider has the size of the board, so that it meets the trigger zone of buildMainMenu
  // when the panel is in view. If the board's size changes, change this with it.
  sibling->gameObject().addComponent<Collider2D>()->setSize({330, 190});
  // On the board's corner, above its first line.
  GameObject* badge = at(w, "NewBadge", &sibling->gameObject(), {1, 1}, {-15, 22}, {120, 56});
  // The badge hangs over the board's corner, so its box lets presses through to the button below.
  box(badge, colour::kRed, 28)->raycastTarget = false;
  text(w, "Text", badge, "FREE", 30, colour::kPaper, {0.5f, 0.5f}, {0, 0}, {110, 50});
  badge->addComponent<AdShakeScale>();

  // The promotion icon from the feed, hidden until its picture is in.
  GameObject* iconAd = at(w, "CPIconAd", panel, {1, 0}, {-180, 185}, {200, 200});
  // The component sits on the holder and the button is its child, so hiding the button does not
  // switch the component off. The image gets no picture and the button no handler here; both are
  // left to CPIconAd.
  auto* iconView = iconAd->addComponent<CPIconAd>();
  GameObject* adButton = at(w, "MyAdBtn", iconAd, {0.5f, 0.5f}, {0, 0}, {200, 200});
  adButton->addComponent<Image>();
  adButton->addComponent<Button>();
  text(w, "Caption", adButton, "Try this game", 28, colour::kPaper, {0.5f, 0}, {0, -30}, {260, 40});
  iconView->MyAdBtn = adButton;

  // A layer names the object shown, the button that closes it and a control inside it. The main
  // panel has nothing to close it, hence the null. Its place in the list matters: see the
  // reordering in buildMainMenu.
  focus.Layers.push_back({panel, nullptr, &play->gameObject()});
}

// The coins are on a bar of their own and not on a panel, so they stay in place while the panels
// slide beneath them.
void buildTopBar(World& w, GameObject* canvas, MainMenu& menu) {
  GameObject* bar = fill(w, "TopBar", canvas);
  GameObject* pill = card(w, "Coins", bar, {1, 1}, {-220, -90}, {360, 110});
  // The card only shows a number, so its pictures must not catch presses. The loop reaches just
  // the images that exist at this moment, not those added to the card afterwards.
  for (auto* img : pill->getComponentsInChildren<Image>(true)) img->raycastTarget = false;
  icon(w, "Coin", pill, art::coin(80), {0, 0.5f}, {65, 0}, {80, 80}, {1, 1, 1, 1});
  // Aligned left, so that the number grows to the right and its first digit keeps its distance
  // from the coin. The "0" stands only until the menu writes the real total.
  menu.TotalCash = text(w, "TotalCash", pill, "0", 60, colour::kPaper, {0, 0.5f}, {245, 0}, {220, 90},
                        TextAlign::Left);
}

// Builds the panel that covers the menu while a level is prepared. It waits at the side like the
// other sliding panels, and its fill is opaque so that nothing shows through once it is in.
void buildLoadingPanel(World& w, GameObject* canvas, MainMenu& menu) {
  GameObject* panel = slidingPanel(w, "LoadingPanel", canvas, kWaiting);
  panel->addComponent<Image>()->color = {0.07f, 0.15f, 0.09f, 1};
  text(w, "Title", panel, "LOADING", type::kTitle, colour::kPaper, {0.5f, 0.5f}, {0, 120}, {1400, 150});
  text(w, "Tip", panel, "Tip: back up slowly, in line with the drawbar, and let the hitch find it.", type::kBody,
       colour::kMuted, {0.5f, 0.5f}, {0, -190}, {1400, 120});
  // A runner that goes to and fro while the level is prepared.
  GameObject* track = at(w, "Track", panel, {0.5f, 0.5f}, {0, -40}, {900, 36});
  box(track, colour::kTrack, 18);
  GameObject* runner = at(w, "Runner", track, {0.5f, 0.5f}, {-340, 0}, {220, 36});
  box(runner, colour::kYellow, 18);
  // The runner's centre moves between -340 and 340. With half its width, 110, it reaches 450,
  // exactly half of the 900 track, so it touches the ends without leaving them. Real time keeps it
  // moving even if game time is stopped or slowed.
  tween::moveLocalX(runner->transform(), 340, 0.9f).ease(Ease::InOutSine).loops(-1, LoopType::PingPong).realTime();
  menu.LoadingPanel = panel;
}

// A pop-up: a shade over the screen and a card in the middle; hidden by zero scale.
GameObject* popUp(World& w, const char* name, GameObject* canvas, Vec2 size, const char* heading) {
  // Returns the card, for the caller to fill; the panel with the shade is its parent. It is the
  // panel that must be scaled up to show the pop-up. Zero scale, unlike setActive(false), leaves
  // the object and its components active while nothing is seen.
  GameObject* panel = fill(w, name, canvas);
  panel->addComponent<Image>()->color = colour::kShade;
  GameObject* c = card(w, "Card", panel, {0.5f, 0.5f}, {0, 0}, size, {0.10f, 0.21f, 0.13f, 0.98f});
  // The heading gives up 300 of the width for the close button. On a card 1240 wide it spans 470
  // to each side of the middle, and the button (centre 90 from the right edge, 120 wide) begins at
  // 620 - 150 = 470.
  text(w, "Title", c, heading, type::kHeading, colour::kYellow, {0.5f, 1}, {0, -85}, {size.x - 300, 90});
  panel->transform().localScale = {0, 0, 0};
  return c;
}

Button* closeButton(World& w, GameObject* card, const char* name) {
  return button(w, name, card, {1, 1}, {-90, -85}, {120, 120}, "\u2715", Style::Leave, 60);
}

// Adds only the label at the left of a row; the caller places the controls at the same y. What it
// returns is the card it was given, not a new object for the row.
GameObject* settingsRow(World& w, GameObject* card, const char* label, float y) {
  text(w, "Label", card, label, type::kBody, colour::kPaper, {0.5f, 0.5f}, {-380, y}, {340, 70}, TextAlign::Left);
  return card;
}

// Builds the settings pop-up. The controls are stored in MainMenu's fields, and their handlers
// pass no value for the sliders, so the menu has to read it from those fields.
void buildSettings(World& w, GameObject* canvas, MainMenu& menu, MenuFocus& focus) {
  GameObject* c = popUp(w, "SettingsPanel", canvas, {1240, 820}, "SETTINGS");
  menu.SettingsPanel = c->parent();
  Button* close = closeButton(w, c, "OnBackClick");
  onClick(close, &menu, [](MainMenu& m) { m.OnBackClick(2); });

  settingsRow(w, c, "Graphics", 160);
  const char* names[] = {"Fast", "Good", "Beautiful"};
  // Runs in step with `names`: index 2 is labelled "Beautiful", is stored in menu.Beautiful and
  // calls QualitySetting(2). A reordering has to be made in both arrays and agree with what
  // QualitySetting expects.
  hf::Ref<Button>* fields[] = {&menu.Fast, &menu.Good, &menu.Beautiful};
  for (int q = 0; q < 3; ++q) {
    // The centres are at -90, 160 and 410; at 230 wide the buttons are 20 apart, and the last ends
    // at 525, inside the card's half width of 620.
    Button* b = button(w, names[q], c, {0.5f, 0.5f}, {-90.0f + 250.0f * static_cast<float>(q), 160}, {230, 110},
                       names[q], Style::Plain, type::kBody);
    // The chosen quality is shown by a bright rim, not by fading.
    b->disabledTint = {1, 1, 1, 1};
    // The rim is a child that fills the button and is drawn at the button's own size, 230 by 110.
    // It is no raycast target, so presses still reach the button under it.
    GameObject* mark = fill(w, "Chosen", &b->gameObject());
    auto* rim = mark->addComponent<Image>();
    rim->sprite = Sprite::of(art::roundedFrame(230, 110, 30, 7));
    rim->color = colour::kYellow;
    rim->raycastTarget = false;
    mark->addComponent<InteractableBadge>();
    // `q` is captured by value; a reference would point at a loop variable that is gone by the
    // time of the press.
    onClick(b, &menu, [q](MainMenu& m) { m.QualitySetting(q); });
    *fields[q] = b;
  }

  settingsRow(w, c, "Effects volume", 0);
  // Decibels: the left end is silence (-80 dB), the right end full volume.
  menu.SfxSlider = slider(w, "SfxSlider", c, {0.5f, 0.5f}, {140, 0}, {560, 56}, -80, 0, 0);
  // The handler holds a Ref and tests it, so a change that arrives after the menu is destroyed
  // does nothing. It is added after the slider has its starting value, so building the panel does
  // not report a change.
  menu.SfxSlider->onValueChanged.addListener([ref = hf::Ref<MainMenu>(&menu)](float) {
    if (ref) ref->OnSfxValueChange();
  });

  settingsRow(w, c, "View distance", -160);
  // Metres of the level's far clip plane. It starts where the level's own slider starts (50), so that
  // a distance chosen in a level is shown as it is and not rewritten by a visit to the menu. Whole
  // metres: the distance beside it reads "361", not "361.3394".
  menu.CameraFarSlider = slider(w, "CameraFarSlider", c, {0.5f, 0.5f}, {140, -160}, {560, 56}, 50, 600, 300);
  // Set before the listener is added, so that any rounding of the starting value is not taken for
  // a choice by the player.
  menu.CameraFarSlider->setWholeNumbers(true);
  menu.CameraFarSlider->onValueChanged.addListener([ref = hf::Ref<MainMenu>(&menu)](float) {
    if (ref) ref->OnCameraFarValueChange();
  });
  // The text repeats the slider's starting value of 300; change the two together.
  menu.CameraFarText = text(w, "CameraFarText", c, "300", type::kBody, colour::kYellow, {0.5f, 0.5f}, {555, -160},
                            {110, 70}, TextAlign::Left);
  text(w, "Hint", c, "Settings are kept for your next game", type::kSmall, colour::kMuted, {0.5f, 0}, {0, 80},
       {1000, 50});
  focus.Layers.push_back({menu.SettingsPanel, close, &menu.Good->gameObject()});
}

// Builds the pop-up where the advert choice can be changed later. Its buttons call a
// PrivacyAndGdprPanel of its own, not MainMenu, which only gets the panel to open.
void buildPrivacy(World& w, GameObject* canvas, MainMenu& menu, MenuFocus& focus) {
  GameObject* c = popUp(w, "GdprPanel", canvas, {1240, 760}, "PRIVACY");
  GameObject* panel = c->parent();
  // The component is on the panel itself, which stays active at zero scale, so it is alive before
  // the pop-up is first opened.
  auto* privacy = panel->addComponent<PrivacyAndGdprPanel>();
  privacy->PrivacyAndGdprPanelObj = panel;
  menu.GdprPanel = panel;
  Button* close = closeButton(w, c, "ClosePrivacyPanel");
  onClick(close, privacy, [](PrivacyAndGdprPanel& p) { p.ClosePrivacyPanel(); });
  text(w, "Body", c,
       "Adverts keep the game free. Choose whether they may be picked for you from how you use this device.",
       type::kBody, colour::kPaper, {0.5f, 1}, {0, -250}, {1080, 160});
  Button* relevant = button(w, "ShowRelevant", c, {0.5f, 0}, {-290, 250}, {540, 130}, "Personalised ads", Style::Main,
                            48);
  // The choice travels as a string, and these are the same two that the consent card of the boot
  // scene passes. A misspelling would compile, so keep them exact.
  onClick(relevant, privacy, [](PrivacyAndGdprPanel& p) { p.RelevantOrIrrelevantAds("ShowRelevant"); });
  Button* irrelevant = button(w, "ShowIrrelevant", c, {0.5f, 0}, {290, 250}, {540, 130}, "Non-personalised",
                              Style::Plain, 48);
  onClick(irrelevant, privacy, [](PrivacyAndGdprPanel& p) { p.RelevantOrIrrelevantAds("ShowIrrelevant"); });
  Button* policy = button(w, "OpenPrivacyPolicy", c, {0.5f, 0}, {0, 95}, {560, 96}, "Read the privacy policy",
                          Style::Plain, type::kSmall);
  onClick(policy, privacy, [](PrivacyAndGdprPanel& p) { p.OpenPrivacyPolicy(); });
  focus.Layers.push_back({panel, close, &relevant->gameObject()});
}

// Builds the short messages shown over the menu. Both the common panel and every message start at
// zero scale, so both have to be scaled up before a message is seen. There is no focus layer,
// since there is nothing to press.
void buildNotifications(World& w, GameObject* canvas, MainMenu& menu) {
  GameObject* panel = fill(w, "NotificationsPanel", canvas);
  panel->transform().localScale = {0, 0, 0};
  struct Message {
    const char* name;
    const char* text;
    Vec4 colour;
    // Points at the MainMenu field that receives the card, so that one loop can both build a
    // message and hand it over.
    MainMenu::ObjectRef* field;
  };
  // The "+100" is plain text, as it is on the video button of the main panel; neither sets the
  // reward, so all must be changed together.
  const Message messages[] = {
      {"NoAdAvailableMsg", "No video right now. Try again later.", {0.25f, 0.36f, 0.29f, 0.97f}, &menu.NoAdAvailableMsg},
      {"NoCashMsg", "Not enough coins for this tractor yet", {0.70f, 0.20f, 0.16f, 0.97f}, &menu.NoCashMsg},
      {"EarnedCashMsg", "+100 coins! Thanks for watching", {0.22f, 0.52f, 0.20f, 0.97f}, &menu.EarnedCashMsg},
      {"NewTruckUnlockMsg", "New tractor unlocked!", {0.86f, 0.45f, 0.10f, 0.97f}, &menu.NewTruckUnlockMsg},
  };
  for (const Message& m : messages) {
    // The cards share one place, so two shown at once would overlap. Their pictures let presses
    // through, to keep a message from blocking the buttons under it.
    GameObject* c = card(w, m.name, panel, {0.5f, 1}, {0, -300}, {1100, 150}, m.colour);
    for (auto* img : c->getComponentsInChildren<Image>(true)) img->raycastTarget = false;
    text(w, "Text", c, m.text, 54, colour::kPaper, {0.5f, 0.5f}, {0, 0}, {1060, 130});
    c->transform().localScale = {0, 0, 0};
    *m.field = c;
  }
  menu.NotificationsPanel = panel;
}

// The full-screen promotion, opened by the first mode choice after its picture is in.
GameObject* buildPromotion(World& w, MainMenu& menu) {
  // A canvas of its own with a high sort order, so that the promotion lies over the menu's canvas
  // whatever is added to that one later.
  GameObject* canvas = w.createObject("PromoCanvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>()->sortOrder = 60;
  GameObject* root = fill(w, "cppopUpAd", canvas);
  auto* popUp = root->addComponent<CPPopUpAd>();
  popUp->IsWaitForCountDownToCloseAd = true;
  // The countdown text below starts at "3" to agree with this.
  popUp->CountDownTime = 3;
  GameObject* bg = fill(w, "BgImage", root);
  popUp->BgImage = bg->addComponent<Image>();
  popUp->BgImage->color = colour::kShade;
  GameObject* holder = at(w, "AdHolder", root, {0.5f, 0.5f}, {0, 0}, {1400, 820});
  popUp->AdHolder = holder;
  GameObject* picture = fill(w, "AdImage", holder);
  popUp->AdImage = picture->addComponent<Image>();
  picture->addComponent<Button>()->onClick.addListener(popUp, &CPPopUpAd::OnAdClick);
  // Made after the picture, which fills the same holder and is itself a button: the close button
  // has to lie on top, or a press on it would open the advert.
  GameObject* close = at(w, "CloseBtn", holder, {1, 1}, {-10, -10}, {120, 120});
  auto* disc = close->addComponent<Image>();
  disc->sprite = Sprite::of(art::disc(120));
  disc->color = colour::kRed;
  close->addComponent<Button>()->onClick.addListener(popUp, &CPPopUpAd::OnAdClose);
  popUp->CloseBtn = close;
  // The cross and the number occupy the same spot on the close button. CPPopUpAd gets them as
  // separate objects, so it can show one without the other.
  popUp->CloseIcon = &text(w, "CloseIcon", close, "\u2715", 60, colour::kPaper, {0.5f, 0.5f}, {0, 0}, {110, 110})
                          ->gameObject();
  popUp->CountDownText =
      &text(w, "CountDownText", close, "3", 60, colour::kPaper, {0.5f, 0.5f}, {0, 0}, {110, 110})->gameObject();
  menu.cppopUpAd = popUp;
  // The holder, not the root, is returned, because the caller makes it the focus layer.
  return holder;
}

}  // namespace
}  // namespace menu

void buildMainMenu(hf::World& w) {
  using namespace hf;
  using namespace menu;
  using namespace kit;
  buildFarmScenery(w, true);

  // The menu component comes first because the builders below fill in its fields as they go.
  auto* menuComponent = w.createObject("MainMenu")->addComponent<MainMenu>();
  MainMenu& m = *menuComponent;
  m.InTime = 0.6f;
  m.EaseInwards = Ease::OutCubic;
  m.EaseOutwards = Ease::InCubic;
  m.Audio = GameMixer::of(w).mixer;
  m.PackageIdentifier = kPackageIdentifier.get();
  m.DeveloperPageLink = kDeveloperPage.get();
  m.SiblingGameLink = kSiblingGame.get();

  GameObject* stand = buildStand(w, m);
  buildCameras(w, m, stand);

  GameObject* canvas = w.createObject("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  auto& focus = *w.createObject("MenuFocus")->addComponent<MenuFocus>();

  // The promotion boards grow while they are inside this zone (the middle of the screen).
  GameObject* zone = at(w, "GameAdsZone", canvas, {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto* zoneCollider = zone->addComponent<Collider2D>();
  // The object's own rectangle is a mere 10 by 10; it is the collider that makes the zone,
  // reaching 1500 to each side of the centre. A panel waiting at 4000 is far outside it.
  zoneCollider->setSize({3000, 3000});
  zoneCollider->setTrigger(true);
  zone->addComponent<GameAds>();

  // Pop-ups come first for the keys: they cover the panels while shown.
  GameObject* promoHolder = buildPromotion(w, m);
  // This must follow buildPromotion, which sets cppopUpAd and its CloseBtn, and must be the first
  // layer added, because the reordering below takes the front entry to be the promotion.
  focus.Layers.push_back({promoHolder, m.cppopUpAd->CloseBtn->getComponent<Button>(), nullptr});

  // The order of these calls is the drawing order on the canvas: the loading panel covers the
  // screens before it, and the coins lie over them all.
  buildMainPanel(w, canvas, m, focus);
  buildGarage(w, canvas, m, focus);
  buildModes(w, canvas, m, focus);
  buildLevels(w, canvas, m, focus);
  buildLoadingPanel(w, canvas, m);
  buildTopBar(w, canvas, m);
  // Pop-ups above the panels and the coins; the keys look at them first.
  std::vector<MenuFocus::Layer> panels = std::move(focus.Layers);
  // Drawing and keys want opposite orders: pop-ups are built late to be drawn on top, but must
  // come early in the list. So the list is set aside, restarted with the promotion, and the
  // pop-ups add themselves. The result is promotion, privacy, settings, then the main panel and
  // the other screens.
  focus.Layers = {panels.front()};
  buildPrivacy(w, canvas, m, focus);
  buildSettings(w, canvas, m, focus);
  // Starts at the second entry because the promotion is already at the front; from begin() it
  // would be listed twice.
  focus.Layers.insert(focus.Layers.end(), panels.begin() + 1, panels.end());
  // Built last on this canvas, so that a message is drawn over the pop-ups too.
  buildNotifications(w, canvas, m);
  focus.FocusFrame = focusFrame(w);
}

}  // namespace scenes
