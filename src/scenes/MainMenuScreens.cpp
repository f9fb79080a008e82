// The garage, the mode cards and the four level grids of the "MainMenu" recipe.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "frontend/InteractableBadge.h"
#include "frontend/MainMenu.h"
#include "frontend/MenuFocus.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MenuArt.h"
#include "scenes/MenuKit.h"

#include <fmt/format.h>

namespace scenes::menu {

using namespace hf;
using namespace kit;

namespace {

constexpr float kWaiting = 4000;  // canvas units: where a panel waits before it slides in
// With five columns this makes three rows of levels. The "15 levels" pill on the mode cards is a
// plain string, so a change here has to be made there too.
constexpr int kLevelsPerMode = 15;
constexpr int kLevelColumns = 5;

// One row of the stats card: the name, and the bar whose fill (`name`) shows the value.
Image* statRow(World& w, GameObject* card, const char* name, const char* label, float y, Vec4 colourOf) {
  // Both parts hang from the card's top left corner and are placed by their centres: the label
  // covers x 30 to 300 and the bar 315 to 615, which fits the 640-wide stats card.
  text(w, std::string(label) + "Label", card, label, 36, colour::kMuted, {0, 1}, {165, y}, {270, 50},
       TextAlign::Left);
  // The track is named after the label and the fill after `name`. The image handed back is the
  // fill, so that is what the menu's bar fields point at.
  return bar(w, std::string(label) + "Bar", name, card, {0, 1}, {465, y}, {300, 30}, colourOf);
}

}  // namespace

void buildGarage(World& w, GameObject* canvas, MainMenu& menu, MenuFocus& focus) {
  GameObject* panel = slidingPanel(w, "TruckSelectionPanel", canvas, kWaiting);
  menu.TruckSelectionPanel = panel;
  GameObject* back = backButton(w, panel, menu, 1);
  title(w, panel, "GARAGE");

  // The tractor's name under the stand.
  GameObject* plate = card(w, "NamePlate", panel, {0.5f, 0}, {0, 320}, {440, 100});
  menu.TruckNameText = text(w, "TruckNameText", plate, "Tractor 1", 56, colour::kPaper, {0.5f, 0.5f}, {0, 0},
                            {420, 90});

  // The empty label makes button() skip its text, which leaves the face free for the chevron. The
  // other arrow is the same with the x offset negated, since it is measured from the right edge.
  Button* left = button(w, "OnTruckSelectionLeftArrowButtonClicked", panel, {0, 0.5f}, {150, 40}, {160, 170}, "",
                        Style::Plain);
  icon(w, "Arrow", faceOf(*left), art::chevron(110, false), {0.5f, 0.5f}, {0, 0}, {110, 110});
  onClick(left, &menu, [](MainMenu& m) { m.OnTruckSelectionLeftArrowButtonClicked(); });
  Button* right = button(w, "OnTruckSelectionRightArrowButtonClicked", panel, {1, 0.5f}, {-150, 40}, {160, 170}, "",
                         Style::Plain);
  icon(w, "Arrow", faceOf(*right), art::chevron(110, true), {0.5f, 0.5f}, {0, 0}, {110, 110});
  onClick(right, &menu, [](MainMenu& m) { m.OnTruckSelectionRightArrowButtonClicked(); });

  // Four rows, 70 units apart from y -55 to -265, fill the card's 320 units with 55 left at the
  // top and at the bottom.
  GameObject* stats = card(w, "Stats", panel, {0, 0}, {350, 200}, {640, 320});
  const Vec4 statColour{0.55f, 0.85f, 0.35f, 1};
  menu.PowerFillBar = statRow(w, stats, "PowerFillBar", "Power", -55, statColour);
  menu.SuspensionFillBar = statRow(w, stats, "SuspensionFillBar", "Suspension", -125, statColour);
  menu.BrakesFillBar = statRow(w, stats, "BrakesFillBar", "Brakes", -195, statColour);
  menu.TorqueFillBar = statRow(w, stats, "TorqueFillBar", "Torque", -265, statColour);

  Button* play = button(w, "PlayButtonOnTruckSelection", panel, {1, 0}, {-340, 150}, {540, 170}, "DRIVE",
                        Style::Main, 72);
  onClick(play, &menu, [](MainMenu& m) { m.OnTruckSelectionPlayClick(); });
  menu.PlayButtonOnTruckSelection = &play->gameObject();

  // BUY has the same anchor, position and size as DRIVE, so the two must not be active together.
  Button* buy = button(w, "BuyButtonOnTruckSelection", panel, {1, 0}, {-340, 150}, {540, 170}, "", Style::Buy);
  GameObject* buyFace = faceOf(*buy);
  text(w, "Label", buyFace, "BUY", 64, colour::kPaper, {0.5f, 0.5f}, {-140, 0}, {200, 100});
  icon(w, "Coin", buyFace, art::coin(72), {0.5f, 0.5f}, {0, 0}, {72, 72}, {1, 1, 1, 1});
  menu.TruckPriceText = text(w, "TruckPriceText", buyFace, "0", 64, colour::kPaper, {0.5f, 0.5f}, {140, 0},
                             {220, 100}, TextAlign::Left);
  // This position replaces the x of 140 given above. The 220-wide box now runs from 50 to 270, so
  // the left-aligned price starts 14 units past the coin's right edge at 36 and ends at the
  // button's edge.
  menu.TruckPriceText->gameObject().getComponent<RectTransform>()->setAnchoredPosition({160, 0});
  onClick(buy, &menu, [](MainMenu& m) { m.OnBuyTruckButtonClicked(); });
  menu.BuyButtonOnTruckSelection = &buy->gameObject();
  // DRIVE is the one showing when the panel is built. Hiding comes after the children and the
  // click handler are in place.
  buy->gameObject().setActive(false);

  // The third entry is DRIVE because BUY is inactive at this point.
  focus.Layers.push_back({panel, back->getComponent<Button>(), &play->gameObject()});
}

void buildModes(World& w, GameObject* canvas, MainMenu& menu, MenuFocus& focus) {
  GameObject* panel = slidingPanel(w, "ModeSelectionPanel", canvas, kWaiting);
  menu.ModeSelectionPanel = panel;
  GameObject* back = backButton(w, panel, menu, 4);
  title(w, panel, "CHOOSE A MODE");

  struct Mode {
    const char* button;
    const char* name;
    const char* line;
  };
  // The order is part of the meaning: a row's index plus one picks the picture in art::modeScene
  // and is the number passed to the menu's click handler. Moving a row changes which mode its card
  // starts.
  const Mode modes[] = {{"HillModeButton", "HILL", "Tow up steep farm tracks"},
                        {"OffroadModeButton", "OFF-ROAD", "Mud, rocks and ruts"},
                        {"CityModeButton", "CITY", "Park it in town"},
                        {"BumpyModeButton", "BUMPY ROAD", "Keep the load on"}};
  GameObject* firstCard = nullptr;
  for (int i = 0; i < 4; ++i) {
    // Centres fall at -660, -220, 220 and 660, symmetric about the middle of the panel, and
    // 400-wide cards leave gaps of 40.
    const float x = -660.0f + 440.0f * static_cast<float>(i);
    Button* b = button(w, modes[i].button, panel, {0.5f, 0.5f}, {x, -30}, {400, 620}, "", Style::Plain);
    GameObject* face = faceOf(*b);
    auto* art = icon(w, "Picture", face, art::modeScene(i + 1, 360, 300), {0.5f, 1}, {0, -170}, {360, 300},
                     {1, 1, 1, 1});
    (void)art;
    text(w, "Name", face, modes[i].name, 58, colour::kPaper, {0.5f, 1}, {0, -375}, {380, 70});
    text(w, "Line", face, modes[i].line, 36, colour::kMuted, {0.5f, 1}, {0, -445}, {380, 90});
    GameObject* pill = at(w, "Levels", face, {0.5f, 0}, {0, 60}, {250, 64});
    // A radius of 32 is half the pill's height of 64, so its ends are half circles. The pill takes
    // no pointer hits, which leaves the whole card to the button.
    box(pill, colour::kTrack, 32)->raycastTarget = false;
    text(w, "Text", pill, "15 levels", type::kSmall, colour::kYellow, {0.5f, 0.5f}, {0, 0}, {240, 60});
    // The handler runs long after this loop, so it captures its own copy of the number and not a
    // reference to the counter.
    const int mode = i + 1;
    onClick(b, &menu, [mode](MainMenu& m) { m.OnHillOrOffroadModeClick(mode); });
    // HILL, the leftmost card, becomes the panel's entry in the focus layer.
    if (!firstCard) firstCard = &b->gameObject();
  }
  focus.Layers.push_back({panel, back->getComponent<Button>(), firstCard});
}

void buildLevels(World& w, GameObject* canvas, MainMenu& menu, MenuFocus& focus) {
  // A row points straight at the menu's own fields, so the loop below can fill four sets of panels
  // and lists with the same code.
  struct Mode {
    const char* panel;
    const char* heading;
    MainMenu::ObjectRef* panelField;
    MainMenu::Objects* buttons;
    MainMenu::Objects* glows;
    void (MainMenu::*click)(int);
  };
  // The columns of different modes have the same types, so the compiler will not notice a list or
  // handler paired with the wrong mode. Check each row as a whole when editing.
  const Mode modes[] = {
      {"HillLevelsPanel", "HILL  \u00b7  PICK A LEVEL", &menu.HillLevelsPanel, &menu.HillLevels,
       &menu.HillLevelButtonGlow, &MainMenu::OnHillLevelButtonClick},
      {"OffroadLevelsPanel", "OFF-ROAD  \u00b7  PICK A LEVEL", &menu.OffroadLevelsPanel, &menu.OffroadLevels,
       &menu.OffroadLevelButtonGlow, &MainMenu::OnOffroadLevelButtonClick},
      {"CityLevelsPanel", "CITY  \u00b7  PICK A LEVEL", &menu.CityLevelsPanel, &menu.CityLevels,
       &menu.CityLevelButtonGlow, &MainMenu::OnCityLevelButtonClick},
      {"BumpyLevelsPanel", "BUMPY ROAD  \u00b7  PICK A LEVEL", &menu.BumpyLevelsPanel, &menu.BumpyLevels,
       &menu.BumpyLevelButtonGlow, &MainMenu::OnBumpyLevelButtonClick},
  };
  for (const Mode& m : modes) {
    GameObject* panel = slidingPanel(w, m.panel, canvas, kWaiting);
    *m.panelField = panel;
    GameObject* back = backButton(w, panel, menu, 5);
    title(w, panel, m.heading);
    GameObject* grid = at(w, "Levels", panel, {0.5f, 0.5f}, {0, 40}, {1300, 700});
    for (int n = 1; n <= kLevelsPerMode; ++n) {
      // Levels count from 1, the grid from 0. Level 7 gives column 6 % 5 = 1 and row 6 / 5 = 1,
      // which puts it at x -260, y 0.
      const int col = (n - 1) % kLevelColumns, row = (n - 1) / kLevelColumns;
      const Vec2 pos{-520.0f + 260.0f * static_cast<float>(col), 230.0f - 230.0f * static_cast<float>(row)};
      Button* b = button(w, fmt::format("Level{}", n), grid, {0.5f, 0.5f}, pos, {210, 190}, std::to_string(n),
                         Style::Secondary, 84);
      // Locked until the menu finds the level open.
      b->interactable = false;
      // The padlock hangs on the button itself and not on its face. It is centred 34 units in from
      // the right edge and 44 up, so its 76 units reach 4 past that edge.
      Image* lock = icon(w, "Lock", &b->gameObject(), art::padlock(76), {1, 0}, {-34, 44}, {76, 76});
      lock->gameObject().addComponent<InteractableBadge>();
      // The glow is 30 units larger than the 210 by 190 button on every side. That equals the
      // spread passed to glowFrame, so the brightest line of the halo runs along the button's
      // edge.
      GameObject* glow = at(w, "Glow", &b->gameObject(), {0.5f, 0.5f}, {0, 0}, {270, 250});
      auto* halo = glow->addComponent<Image>();
      halo->sprite = Sprite::of(art::glowFrame(270, 250, 50, 30));
      halo->color = colour::kYellow;
      // The halo covers the whole button and its surroundings, so it must not take pointer hits.
      halo->raycastTarget = false;
      glow->setActive(false);
      // Copied out because `m` refers to the local table, which is gone by the time a click
      // arrives.
      auto click = m.click;
      onClick(b, &menu, [click, n](MainMenu& menu) { (menu.*click)(n); });
      // Both lists grow together, so index n - 1 holds the button and the glow of level n in
      // either one.
      m.buttons->push_back(&b->gameObject());
      m.glows->push_back(glow);
    }
    Button* play = button(w, "OnLevelSelectionPlayButtonClick", panel, {1, 0}, {-320, 130}, {500, 160}, "PLAY",
                          Style::Main, 72);
    // The four panels share this handler and it gets no mode or level, so the menu has to know the
    // choice from its own state.
    onClick(play, &menu, [](MainMenu& menu) { menu.OnLevelSelectionPlayButtonClick(); });
    GameObject* hint = at(w, "Hint", panel, {0, 0}, {420, 130}, {640, 80});
    box(hint, colour::kCard, 40)->raycastTarget = false;
    text(w, "Text", hint, "Finish a level to open the next one", 36, colour::kPaper, {0.5f, 0.5f}, {0, 0},
         {620, 70});
    focus.Layers.push_back({panel, back->getComponent<Button>(), &play->gameObject()});
  }
}

}  // namespace scenes::menu
