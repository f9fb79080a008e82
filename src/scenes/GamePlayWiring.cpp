// The game's components on the objects of "GamePlay", every field of theirs that a level designer
// would set, and the scene's own button set-up: clicks to handlers, keys and gamepad buttons to the
// on-screen buttons they stand for, and what a button does to the interface around it.
#include "audio/GameClips.h"
#include "audio/GameMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Slider.h"
#include "engine/vehicle/DrivingControls.h"
#include "engine/vehicle/FollowCamera.h"
#include "engine/vehicle/GearSelector.h"
#include "engine/vehicle/TrailerWheels.h"
#include "frontend/MenuFocus.h"
#include "level/GameFail.h"
#include "level/LevelData.h"
#include "level/LevelFail.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "scenes/GamePlayBuild.h"
#include "scenes/GamePlayLayout.h"
#include "scenes/MenuKit.h"
#include "vehicle/ActionManager.h"
#include "vehicle/ArrowFollow.h"
#include "vehicle/CouplingGuide.h"
#include "vehicle/FirstPerson.h"
#include "vehicle/GamePlay.h"
#include "vehicle/Horn.h"
#include "vehicle/HornKey.h"
#include "vehicle/LevelHint.h"
#include "vehicle/LookAt.h"
#include "vehicle/ObjectShake.h"
#include "vehicle/Patrol.h"
#include "vehicle/ReverseView.h"
#include "vehicle/SpeedGearReadout.h"
#include "vehicle/TrailerAttach.h"
#include "vehicle/TrailerAttachPoint.h"
#include "vehicle/VehicleExhaust.h"
#include "vehicle/WaterParticle.h"

#include <fmt/format.h>

namespace scenes::gameplay {

using namespace hf;

namespace {

// Picks one member object out of each entry by its member pointer. The result has one slot per
// entry in the same order, and a null member still takes its slot, so index levelId - 1 means the
// same level in every list made here: level 5 is slot 4 in the levels, the starts and the parking
// places alike.
std::vector<Ref<GameObject>> refs(const std::vector<LevelEntry>& entries, GameObject* LevelEntry::*member) {
  std::vector<Ref<GameObject>> out;
  for (const auto& e : entries) out.emplace_back(e.*member);
  return out;
}

// Only hands over what the builders have already made, so it has to run after them: the drive
// camera, for one, is dereferenced without a check. All modes' lists are filled, whichever level
// was selected; the bumpy entry is kept outside b.levels and goes into none of them.
void wireLevelManager(Build& b, LevelManager& m) {
  Environment& e = b.env;
  Interface& ui = b.ui;
  m.DirectionalLight = e.sun;
  m.TractorAttachingPanel = ui.tractorAttachingPanel;
  m.FirstPersonControls = ui.fpCanvas;
  m.FadeInOutCanvas = ui.fadeCanvas;
  m.FadeInOutImage = ui.fadeImage;
  m.LevelNumber = ui.levelNumber;
  m.LevelDescription = ui.levelDescription;
  m.Road = e.road;
  m.HillAndOffroadEnvironment = e.hillAndOffroad;
  m.CityEnvironment = e.city;
  m.OffroadMinimap = e.offroadMinimap;
  m.HillMinimap = e.hillMinimap;
  m.CityMinimap = e.cityMinimap;
  m.RockMat = e.rockMat;
  m.RoadMat = e.roadMat;
  m.RoadSidesMat = e.roadSidesMat;
  m.RockSnowTex = e.rockSnow;
  m.RockSimpleTex = e.rockSimple;
  m.RoadSimpleTex = e.roadSimple;
  m.RoadSnowTex = e.roadSnow;
  m.RoadSideSimpleTex = e.roadSideSimple;
  m.RoadSideSnowTex = e.roadSideSnow;
  m.GreenSky = e.greenSky;
  m.NightSky = e.nightSky;
  m.SnowSky = e.snowSky;
  m.RainSky = e.rainSky;
  m.SnowTrees = e.snowTrees;
  m.GreenTrees = e.greenTrees;
  m.RainTrees = e.rainTrees;
  m.HillandOffroadtrn = e.terrain;
  // Both sets hold three textures in the order of the terrain's layers, with the rock at index 1
  // in each. Keep that order: the layer weights painted in buildTerrain go by index, so a shuffled
  // set would put rock on the flat and grass on the slopes.
  m.SnowTextures = e.snowTextures;
  m.GreenTextures = e.greenTextures;
  m.FirstPersonCharacter = e.firstPersonCharacter;
  // The Camera component is wanted here, whereas PlayUI and FirstPerson are given the object that
  // carries it.
  m.DriveCamera = e.driveCamera->getComponent<Camera>();
  m.Arrow = e.arrow;
  // A tractor without a root still gets its slot, so that position i stays the tractor with index
  // i.
  for (const Tractor& t : b.tractors) m.Tractors.emplace_back(t.root);
  // The mode's enum value is the index into b.levels, as in Build::selectedEntry, so reordering
  // the enum changes which list is read.
  const auto& hill = b.levels[static_cast<std::size_t>(levels::Mode::Hill)];
  const auto& offroad = b.levels[static_cast<std::size_t>(levels::Mode::Offroad)];
  const auto& city = b.levels[static_cast<std::size_t>(levels::Mode::City)];
  m.HillLevels = refs(hill, &LevelEntry::level);
  m.OffroadLevels = refs(offroad, &LevelEntry::level);
  m.CityLevels = refs(city, &LevelEntry::level);
  // These marker lists run parallel to the level lists above: the same index has to give a level
  // and its own markers, which holds because refs walks the same entries each time.
  m.TractorStartPositionOffroadLevels = refs(offroad, &LevelEntry::tractorStart);
  m.FPStartPositionOffroadLevels = refs(offroad, &LevelEntry::fpStart);
  m.TractorParkingPositionOffroadLevels = refs(offroad, &LevelEntry::tractorParking);
  m.TractorStartPositionHillLevels = refs(hill, &LevelEntry::tractorStart);
  m.FPStartPositionHillLevels = refs(hill, &LevelEntry::fpStart);
  m.TractorParkingPositionHillLevels = refs(hill, &LevelEntry::tractorParking);
  m.TractorStartPositionCityLevels = refs(city, &LevelEntry::tractorStart);
  m.FPStartPositionCityLevels = refs(city, &LevelEntry::fpStart);
  m.TractorParkingPositionCityLevels = refs(city, &LevelEntry::tractorParking);
}

void wirePlayUi(Build& b, PlayUI& p) {
  Interface& ui = b.ui;
  p.DriveMainCamera = b.env.driveCamera;
  p.ExitVehicleAndAttachTractorButton = ui.exitButton;
  p.PlayPanel = ui.playPanel;
  p.PausePanel = ui.pausePanel;
  p.TimesUpPanel = ui.timesUpPanel;
  p.LevelFailPanel = ui.levelFailPanel;
  p.LevelCompletePanel = ui.levelCompletePanel;
  p.MobileDragPanel = ui.mobileDragPanel;
  p.MinimapBG = ui.minimapBg;
  // The parent of all three minimaps. While it is inactive none of them draws, even one whose own
  // object is switched on, as the hill map is in the bumpy mode.
  p.MinimapObj = ui.minimapObj;
  p.TimeLeft = ui.timeLeft;
  p.RewardText = ui.rewardText;
  p.LevelFailMessage = ui.levelFailMessage;
  // This is the icon in the interface; the Arrow object standing in the world goes to the level
  // manager.
  p.Arrow = ui.arrowIcon;
  p.Steer = ui.steerIcon;
  p.HeadlightsOn = ui.headlightsOnIcon;
  p.HeadlightsOff = ui.headlightsOffIcon;
  p.CameraFarSlider = ui.cameraFarSlider;
  p.CameraFarText = ui.cameraFarText;
}

void wireLevelData(Build& b, LevelData& d) {
  const LevelContent& c = b.content;
  d.CarToTow = c.carToTow;
  d.AnimatedCamera = c.animatedCamera;
  d.AttachingPointCamera = c.attachingPointCamera;
  // One slot per tractor, in tractor order with nulls kept, to match the indexing in
  // wireAttachPoints.
  for (GameObject* ap : c.attachPoints) d.CarAttachPoints.emplace_back(ap);
  d.LevelReward = b.layout.reward;
  d.LevelNumber = b.layout.number;
  d.LevelDescription = b.layout.description;
}

// The caller guarantees a root. The probe, the exhaust and the wheel guards are optional, and a
// tractor that lacks one goes without the component that belongs to it.
void wireTractor(Build& b, const Tractor& t) {
  auto* gp = t.root->addComponent<GamePlay>();
  gp->DriverCamera = t.driverCamera;
  gp->TopCamera = t.topCamera;
  gp->Headlights = t.headlights;
  gp->Lights = t.lights;
  gp->Rain = t.rain;
  // There is one follow camera in the scene, so all the tractors' GamePlay and ReverseView
  // components point at the same one, and a change made through any of them shows for the rest.
  gp->DriveCamera = b.env.driveCamera->getComponent<FollowCamera>();
  gp->BodyCameraTpsDistance = layout::kBodyCameraDistance;
  gp->BodyCameraTpsHeight = layout::kBodyCameraHeight;
  t.root->addComponent<ReverseView>()->DriveCamera = gp->DriveCamera;
  if (t.probe) t.probe->addComponent<TrailerAttach>()->RayCastDistance = layout::kRayCastDistance;
  if (t.exhaust) {
    auto* exhaust = t.root->addComponent<VehicleExhaust>();
    exhaust->SmokeParticle.emplace_back(t.exhaust->getComponent<ParticleSystem>());
    exhaust->MinimumParticles = 12;
    exhaust->MaximumParticles = 45;
  }
  // Splashes at the wheels: the wheel guards are the colliders that meet the water.
  for (const char* guard : {"FrontWheelGuard", "RearWheelGuard"}) {
    GameObject* g = t.root->findChild(guard);
    if (!g) continue;
    // As a child of the guard the splash travels with the wheel. It is switched off below, so that
    // nothing sprays until the object is turned on.
    GameObject* splash = b.w.createObject("TireWater", g);
    splash->addComponent<ParticleSystem>(ParticleSettings::splash());
    splash->setActive(false);
    g->addComponent<WaterParticle>()->TireWater = splash;
  }
}

// Attach point i belongs to tractor i. A level without a load returns before the list is indexed;
// with a load, the list needs three entries, though any of them may be null.
void wireAttachPoints(Build& b) {
  GameObject* load = b.content.carToTow;
  if (!load) return;
  for (int i = 0; i < 3; ++i) {
    GameObject* apObj = b.content.attachPoints[static_cast<std::size_t>(i)];
    const Tractor& t = b.tractors[static_cast<std::size_t>(i)];
    if (!apObj) continue;
    // The three points share one load with its body, joint and wheels; what differs is the anchor.
    // That is the probe's local position, an offset within its parent, so it stays right wherever
    // the tractor is standing. Without a probe the anchor keeps its default.
    auto* ap = apObj->addComponent<TrailerAttachPoint>();
    ap->TractorChain = load->findChild("TractorChain");
    ap->WheelColliders = load->findChild("WheelColliders");
    ap->RootRigidbody = load->getComponent<RigidBody>();
    ap->AttachingJoint = load->getComponent<ConfigurableJoint>();
    ap->DriveTrailerScript = load->getComponent<TrailerWheels>();
    // The eye goes onto this tractor's tow ball.
    if (t.probe) ap->TractorConnectedAnchor = t.probe->transform().localPosition;
    ap->DriveCamera = b.env.driveCamera->getComponent<FollowCamera>();
    ap->PickPoint = load->findChild("PickPoint");
    ap->TpsDistance = layout::kTowDistance;
    ap->TpsHeight = layout::kTowHeight;
  }
}

// A button's click runs the handler of its name on `target`.
void bindClick(GameObject* button, Component* target, std::string handler) {
  // Either one may be missing, and then nothing is bound.
  if (!button || !target) return;
  // The listener may outlive its target, so it keeps a Ref and asks it again at each click; once
  // the target is gone the click does nothing. The handler's name is copied into the listener for
  // the same reason.
  Ref<Component> ref(target);
  button->getComponent<Button>()->onClick.addListener([ref, handler] {
    if (Component* c = ref.get()) c->callMethod(handler);
  });
}

// A null button is ignored, so the result of a findChild can be passed in unchecked.
void keys(GameObject* button, std::vector<std::string> names) {
  if (button) button->addComponent<KeyShortcut>(std::move(names));
}

// A button's name in ui.buttons doubles as the name of the PlayUI method its click calls. The call
// is looked up by string at run time, so renaming a button or a handler on one side breaks the
// link without a compile error.
void wireButtons(Build& b, PlayUI& playUi, FirstPerson* onFoot) {
  Interface& ui = b.ui;
  for (auto& [name, button] : ui.buttons) {
    // This one's handler lives on FirstPerson, not on PlayUI; it is bound further down.
    if (name == "EnterButton") continue;
    if (name.rfind("SiblingGame", 0) == 0) {
      // The prefix is 11 characters long, so "SiblingGame2" calls "OpenSiblingGame2".
      bindClick(button, &playUi, "OpenSiblingGame" + name.substr(11));
      continue;
    }
    // The exit button is named after the object rather than its handler, so its handler has to be
    // spelled out.
    bindClick(button, &playUi, name == "ExitVehicleAndAttachTractorButton" ? "OnExitVehicle" : name);
  }
  // What the scene does around the handlers: start also takes the intro away, the engine button
  // and the exit button go once pressed (the code never hides them).
  Ref<GameObject> intro(ui.introPanel), engine(ui.startEngineButton), exitButton(ui.exitButton);
  // Adds a second listener next to the handler's instead of replacing it. The object hidden need
  // not be the button itself: starting the level hides the whole intro panel.
  auto hideOnClick = [](GameObject* button, Ref<GameObject> what) {
    button->getComponent<Button>()->onClick.addListener([what] {
      if (GameObject* o = what.get()) o->setActive(false);
    });
  };
  for (auto& [name, button] : ui.buttons) {
    if (name == "OnStartLevelClick") hideOnClick(button, intro);
    if (name == "OnStartEngineClick") hideOnClick(button, engine);
    if (name == "ExitVehicleAndAttachTractorButton") hideOnClick(button, exitButton);
  }
  // Bound straight to the method, so here the compiler does check the name.
  if (onFoot && ui.enterButton) {
    Ref<FirstPerson> fp(onFoot);
    ui.enterButton->getComponent<Button>()->onClick.addListener([fp] {
      if (FirstPerson* f = fp.get()) f->OnEnterButtonClick();
    });
  }
  if (ui.cameraFarSlider) {
    Ref<PlayUI> p(&playUi);
    // The new value is dropped because the handler takes no argument; PlayUI holds the slider
    // itself from wirePlayUi.
    ui.cameraFarSlider->onValueChanged.addListener([p](float) {
      if (PlayUI* u = p.get()) u->OnCameraFarValueChange();
    });
  }

  // Keys and gamepad buttons (A reads as "return", B and Start as "escape"): each presses its
  // on-screen button only while that one is shown and could be clicked.
  for (auto& [name, button] : ui.buttons) {
    // Five names answer to "return", and pause and resume share both of their keys, so that the
    // same key pauses and then resumes. This works only as long as buttons sharing a key are not
    // on show together.
    if (name == "OnStartLevelClick" || name == "OnStartEngineClick" || name == "OnAttachCar")
      keys(button, {"return"});
    else if (name == "EnterButton" || name == "ExitVehicleAndAttachTractorButton")
      keys(button, {"e", "return"});
    else if (name == "ChangeCamera")
      keys(button, {"c"});
    else if (name == "OnHeadlightsButtonClick")
      keys(button, {"l"});
    else if (name == "OnPauseClick" || name == "OnResumeClick")
      keys(button, {"p", "escape"});
  }
  // On the end panels escape goes home. Enter presses the panel's prompt (replay, or next level),
  // and the arrows (or the D-pad) move a focus frame to every other button of the pause and end
  // panels, which Enter (or A) then presses.
  for (GameObject* panel : {ui.timesUpPanel, ui.levelFailPanel, ui.levelCompletePanel})
    keys(panel->findChild("Box/OnHomeClick"), {"escape"});
  auto& focus = *b.w.createObject("PanelFocus", ui.playUi)->addComponent<MenuFocus>();
  // The pause panel's prompt is resume, which already has escape as a key. That is why the loop
  // above leaves this panel out: escape would otherwise stand for both resume and home there.
  const std::pair<GameObject*, const char*> prompts[] = {{ui.pausePanel, "Box/OnResumeClick"},
                                                         {ui.timesUpPanel, "Box/OnReplay"},
                                                         {ui.levelFailPanel, "Box/OnReplay"},
                                                         {ui.levelCompletePanel, "Box/OnNextLevel"}};
  for (auto [panel, prompt] : prompts)
    focus.Layers.push_back({panel->findChild("Box"), nullptr, panel->findChild(prompt), true});
  focus.FocusFrame = scenes::kit::focusFrame(b.w);
}

}  // namespace

// Runs after the tractors, the environment, the level entries and the interface are built, since
// it takes objects from all of them, many without a null check.
void wireComponents(Build& b) {
  World& w = b.w;
  for (const Tractor& t : b.tractors)
    if (t.root) wireTractor(b, t);
  wireAttachPoints(b);

  // Only the selected level's object gets a LevelData. The other entries carry markers alone.
  LevelEntry& selected = b.selectedEntry();
  wireLevelData(b, *selected.level->addComponent<LevelData>());
  if (b.content.carToTow) b.content.carToTow->addComponent<GameFail>();

  // The interface comes first so that its instance is there when the level's set-up runs.
  auto* playUi = b.ui.playUi->addComponent<PlayUI>();
  wirePlayUi(b, *playUi);
  auto* guide = b.ui.playUi->addComponent<CouplingGuide>();
  guide->GuidePanel = b.ui.couplingGuide;
  guide->HeadingText = b.ui.headingErrorText;
  guide->GapText = b.ui.gapText;
  guide->SidewaysText = b.ui.sidewaysText;
  // The landscape's terrain is in this list in every mode, and the city's ground joins it in the
  // city mode.
  for (GameObject* ground : b.content.failGrounds) {
    auto* fail = ground->addComponent<LevelFail>();
    fail->PlayPanel = b.ui.playPanel;
    fail->Temp = playUi;
  }

  auto* readout = b.ui.playPanel->addComponent<SpeedGearReadout>();
  readout->SpeedText = b.ui.speedText;
  readout->GearText = b.ui.gearText;
  auto* hint = b.ui.hintLayer->addComponent<LevelHint>();
  hint->HintText = b.ui.hintText;
  hint->KeysText = b.ui.hintKeysText;
  hint->Backdrop = b.ui.hintBackdrop;
  // The panel object that the guide above holds as its GuidePanel, not the component of the same
  // name.
  hint->CouplingGuide = b.ui.couplingGuide;
  hint->IntroPanel = b.ui.introPanel;
  hint->EnterButton = b.ui.enterButton;
  hint->DriveCanvas = b.ui.driveCanvas;

  // Has to exist before wireButtons, which binds the enter button to it.
  auto* onFoot = b.env.firstPersonCharacter->addComponent<FirstPerson>();
  onFoot->DriveCanvas = b.ui.driveCanvas;
  onFoot->FPCanvas = b.ui.fpCanvas;
  onFoot->DriveMainCamera = b.env.driveCamera;
  onFoot->InstructionText = b.ui.instructionText;
  onFoot->EnterText = b.ui.enterText;
  onFoot->EnterButton = b.ui.enterButton;
  wireButtons(b, *playUi, onFoot);

  // The canvas may lack the controls, or the controls a selector. The listener captures nothing,
  // because GearSelectorChanged is called on the class and not on one tractor, so it needs no
  // rewiring when another tractor is chosen.
  if (auto* controls = b.ui.driveCanvas->getComponent<DrivingControls>(); controls && controls->gearSelector)
    controls->gearSelector->onChanged.addListener([](int position) { GamePlay::GearSelectorChanged(position); });

  if (b.ui.hornButton) {
    // The source is added and set up before Horn and HornKey join it on the same object. Its clip
    // loops, so the sound can last longer than the recording.
    auto* horn = b.ui.hornButton->addComponent<AudioSource>();
    horn->setClip(GameClips::horn());
    horn->setLoop(true);
    horn->setOutput(GameMixer::of(w).sfx);
    b.ui.hornButton->addComponent<Horn>();
    b.ui.hornButton->addComponent<HornKey>();
  }
  b.env.arrow->addComponent<ArrowFollow>();
  // The route is the children of the points object in their order there, so reordering those
  // children changes the path.
  for (auto [vehicle, points] : b.content.traffic) {
    auto* patrol = vehicle->addComponent<Patrol>();
    for (GameObject* p : points->children()) patrol->points.emplace_back(p);
  }
  for (GameObject* o : b.content.facingEnd) o->addComponent<LookAt>();
  // The fail panel's title wobbles.
  if (GameObject* title = b.ui.levelFailPanel->findChild("Box/Title")) title->addComponent<ObjectShake>();
  // The attention getters: the buttons that move the level on pulse gently.
  for (GameObject* o : {b.ui.exitButton, b.ui.attachButton}) o->addComponent<ActionManager>()->actionType = TweenActionType::SCALE;

  // Created last, when the objects it refers to have their components. Its fields are filled only
  // after addComponent has returned, so the level's set-up must not run from inside that call.
  GameObject* manager = w.createObject("LevelManager");
  wireLevelManager(b, *manager->addComponent<LevelManager>());
}

}  // namespace scenes::gameplay
