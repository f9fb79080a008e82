#pragma once
// The "GamePlay" recipe's working state: what the menu selected, the selected level's layout, its
// ground, and every object built so far, so that the parts of the recipe (the world, the level, the
// interface) and the final wiring of the components' fields can find each other's objects.
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "scenes/LevelFile.h"
#include "scenes/LevelGround.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace hf {
class GameObject;
class World;
class Terrain;
class Light;
class Image;
class Text;
class Slider;
class Camera;
}  // namespace hf

namespace scenes::gameplay {

// What the menu chose (or the defaults of a scene booted on its own: hill level 1, tractor 1).
struct Selection {
  levels::Mode mode = levels::Mode::Hill;
  int levelId = 1;       // 1..15
  int tractorIndex = 0;  // 0..2
};

// The objects of one level entry: the level object and its three markers.
struct LevelEntry {
  hf::GameObject* level = nullptr;
  hf::GameObject* tractorStart = nullptr;
  hf::GameObject* fpStart = nullptr;
  hf::GameObject* tractorParking = nullptr;
};

// The selected level's content.
struct LevelContent {
  hf::GameObject* carToTow = nullptr;
  std::array<hf::GameObject*, 3> attachPoints{};
  hf::GameObject* animatedCamera = nullptr;
  hf::GameObject* attachingPointCamera = nullptr;
  hf::GameObject* hitchZone = nullptr;
  hf::GameObject* parkingBay = nullptr;
  hf::GameObject* parkingPoint = nullptr;
  std::vector<hf::GameObject*> failGrounds;  // where dropped cargo fails the level
  std::vector<hf::GameObject*> cargo;
  // Patrolling vehicles with the holder of their points, in order.
  std::vector<std::pair<hf::GameObject*, hf::GameObject*>> traffic;
  // Objects that keep facing the level's end.
  std::vector<hf::GameObject*> facingEnd;
};

struct Tractor {
  hf::GameObject* root = nullptr;
  hf::GameObject* driverCamera = nullptr;
  hf::GameObject* topCamera = nullptr;
  hf::GameObject* headlights = nullptr;
  hf::GameObject* lights = nullptr;
  hf::GameObject* rain = nullptr;
  hf::GameObject* probe = nullptr;
  hf::GameObject* exhaust = nullptr;
  std::vector<hf::GameObject*> wheelSplashes;
};

// The interface's objects that components point at.
struct Interface {
  hf::GameObject* playUi = nullptr;
  hf::GameObject* introPanel = nullptr;
  hf::Text* levelNumber = nullptr;
  hf::Text* levelDescription = nullptr;
  hf::GameObject* fadeCanvas = nullptr;
  hf::Image* fadeImage = nullptr;
  hf::GameObject* fpCanvas = nullptr;
  hf::GameObject* instructionText = nullptr;
  hf::GameObject* enterText = nullptr;
  hf::GameObject* enterButton = nullptr;
  hf::GameObject* driveCanvas = nullptr;
  hf::GameObject* startEngineButton = nullptr;
  hf::GameObject* playPanel = nullptr;
  hf::GameObject* exitButton = nullptr;
  hf::GameObject* tractorAttachingPanel = nullptr;
  hf::GameObject* attachButton = nullptr;
  hf::GameObject* pausePanel = nullptr;
  hf::GameObject* timesUpPanel = nullptr;
  hf::GameObject* levelFailPanel = nullptr;
  hf::GameObject* levelCompletePanel = nullptr;
  hf::GameObject* mobileDragPanel = nullptr;
  hf::GameObject* minimapBg = nullptr;
  hf::GameObject* minimapObj = nullptr;
  hf::Text* timeLeft = nullptr;
  hf::Text* rewardText = nullptr;
  hf::Text* levelFailMessage = nullptr;
  hf::GameObject* arrowIcon = nullptr;
  hf::GameObject* steerIcon = nullptr;
  hf::GameObject* headlightsOnIcon = nullptr;
  hf::GameObject* headlightsOffIcon = nullptr;
  hf::Slider* cameraFarSlider = nullptr;
  hf::Text* cameraFarText = nullptr;
  hf::GameObject* hornButton = nullptr;
  hf::GameObject* hintLayer = nullptr;
  hf::Text* hintText = nullptr;
  hf::Text* hintKeysText = nullptr;
  hf::GameObject* hintBackdrop = nullptr;
  hf::Text* speedText = nullptr;
  hf::Text* gearText = nullptr;
  hf::GameObject* couplingGuide = nullptr;
  hf::Text* headingErrorText = nullptr;
  hf::Text* gapText = nullptr;
  hf::Text* sidewaysText = nullptr;
  // Buttons by handler name, for the wiring.
  std::vector<std::pair<std::string, hf::GameObject*>> buttons;
};

struct Environment {
  hf::Light* sun = nullptr;
  hf::GameObject* road = nullptr;
  hf::GameObject* hillAndOffroad = nullptr;
  hf::GameObject* city = nullptr;
  hf::GameObject* offroadMinimap = nullptr;
  hf::GameObject* hillMinimap = nullptr;
  hf::GameObject* cityMinimap = nullptr;
  hf::MaterialRef rockMat, roadMat, roadSidesMat;
  hf::TextureRef rockSnow, rockSimple, roadSimple, roadSnow, roadSideSimple, roadSideSnow;
  hf::MaterialRef greenSky, nightSky, snowSky, rainSky;
  hf::GameObject* snowTrees = nullptr;
  hf::GameObject* greenTrees = nullptr;
  hf::GameObject* rainTrees = nullptr;
  hf::Terrain* terrain = nullptr;
  std::vector<hf::TextureRef> snowTextures, greenTextures;
  hf::GameObject* firstPersonCharacter = nullptr;
  hf::GameObject* driveCamera = nullptr;
  hf::GameObject* arrow = nullptr;
  hf::GameObject* levelEnd = nullptr;
};

struct Build {
  hf::World& w;
  Selection sel;
  levels::LevelLayout layout;
  // Shared: the traffic's navigation agents keep reading it after the recipe has run.
  std::shared_ptr<LevelGround> ground;
  Environment env;
  std::array<Tractor, 3> tractors{};
  std::array<std::vector<LevelEntry>, 3> levels;  // hill, off-road, city: 15 each
  LevelEntry bumpy;                               // the bumpy mode's level object (bumpy mode only)
  LevelContent content;
  Interface ui;

  Build(hf::World& world, Selection s, levels::LevelLayout l) : w(world), sel(s), layout(std::move(l)) {}

  // The level entry whose content is built: the selected one of its mode (the bumpy one in bumpy mode).
  LevelEntry& selectedEntry();
  bool bumpyMode() const { return sel.mode == levels::Mode::Bumpy; }
  bool cityMode() const { return sel.mode == levels::Mode::City; }

  // A ground point at (x, z), lifted by `lift` metres.
  hf::Vec3 at(float x, float z, float lift = 0) const;
};

// The parts of the recipe, in the order it runs them.
void buildEnvironment(Build& b);   // sun, skies, materials, terrain, road, city, trees, minimaps, cameras
void buildTractors(Build& b);      // the three tractors, inactive
void buildLevelEntries(Build& b);  // 15 level objects per mode with markers; the selected one's content
void buildInterface(Build& b);     // canvases, panels, texts, buttons, sliders, the on-foot character
void wireComponents(Build& b);     // the game's components and their fields

// Where the tractor's pivot stands when its tow ball is on the load's eye (the hitch zone's centre
// and the parking marker), and the heading it faces.
hf::Vec3 hitchPose(const Build& b, int tractorIndex);

}  // namespace scenes::gameplay
