#pragma once
// A level's layout as its file gives it (content/levels/<mode>/NN.json; the format is described in
// content/levels/README.md). Plain data in world metres and degrees; the "GamePlay" recipe turns it
// into objects, the level checker and the automated driver read it too.
//
// A file that cannot be read, does not parse, or holds a field that is missing, unknown, of the wrong
// type or out of range is refused as a whole: readLevelFile() writes one log line naming the file and
// the field and gives back the safe empty field of defaultLevel(), so that the level is still played.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levels {

// The modes' folder names, by the menu's mode numbers 1..4.
enum class Mode { Hill, Offroad, City, Bumpy };
const char* modeFolder(Mode mode);
std::optional<Mode> modeFromName(std::string_view name);  // "hill", "offroad", "city", "bumpy"

using Point = std::array<float, 2>;  // x, z
using PointList = std::vector<Point>;

struct Pose {
  float x = 0, z = 0;
  float heading = 0;  // degrees, 0 faces +z, 90 faces +x
};

// A rectangle `width` across and `length` along its heading, centred on x, z.
struct Zone {
  float x = 0, z = 0, heading = 0;
  float width = 0, length = 0;
};

struct Hill {
  float x = 0, z = 0, radius = 0, height = 0;
};

struct Slope {
  float x = 0, z = 0, heading = 0, length = 0, width = 0, rise = 0;
};

struct TerrainShape {
  std::vector<Hill> hills;
  std::vector<Slope> slopes;
  float roughness = 0;  // 0..1
};

struct Road {
  float width = 8;
  PointList points;
};

enum class LoadKind { Flatbed, Hay, Tipper, Tanker, Logs, Car, Bus };
const char* loadKindName(LoadKind kind);

struct Load {
  LoadKind kind = LoadKind::Flatbed;
  float mass = 900;  // kg
  float x = 0, z = 0, heading = 0;
  int cargo = 0;  // pieces riding on the deck
};

struct HitchZone {
  float width = 2.6f, length = 8;  // metres across and along
};

struct Gate {
  std::string tag = "Gate";  // "Gate" or "Gate2"
  float x = 0, z = 0, heading = 0, width = 8;
};

struct Block {
  std::string kind;  // hurdles: barrier, cone, rock, log, barrel; bumps: bump, ramp, rut; buildings: empty
  float x = 0, z = 0, heading = 0;
  float width = 1, height = 1, length = 1;
};

struct Stones {
  float x = 0, z = 0;
  int count = 6;
  float spread = 4, height = 6;
};

struct Landslide {
  Zone trigger;
  Stones stones;
};

struct Traffic {
  std::string kind = "car";  // car or bus
  float speed = 4;           // m/s
  PointList points;
};

struct Fence {
  float x = 0, z = 0, heading = 0, length = 10;
};

struct Decoration {
  std::vector<std::array<float, 3>> trees;   // x, z, height
  std::vector<Fence> fences;
  std::vector<std::array<float, 3>> stones;  // x, z, size
};

struct Route {
  PointList walk, approach, tow;
};

struct LevelLayout {
  std::string number = "Level";
  std::string description = "Hitch the trailer and tow it to the bay";
  int reward = 100;
  float worldSize = 400;
  TerrainShape terrain;
  std::optional<Road> road;
  Pose tractorStart;
  Pose onFootStart;
  Load load;
  HitchZone hitchZone;
  std::vector<Gate> gates;
  Zone parkingBay;
  std::vector<Block> hurdles;
  std::vector<Zone> water;
  std::vector<Zone> mud;
  std::optional<Landslide> landslide;
  std::vector<Block> bumps;
  std::vector<Block> buildings;
  std::vector<Traffic> traffic;
  Decoration decoration;
  std::optional<Point> levelEnd;  // none: the bay's centre
  Route route;
};

// The empty field a missing or wrong file is played as: a flatbed to tow, the tractor ahead of it,
// the bay up the field, nothing in the way.
LevelLayout defaultLevel();

// Parses a level file's text. On failure gives nothing and the offending field in `field` ("load.kind",
// "gates[1].width", or "file" when the text is not JSON) and what is wrong with it in `problem`.
std::optional<LevelLayout> parseLevel(std::string_view text, std::string* field = nullptr,
                                      std::string* problem = nullptr);

// content/levels/<mode>/NN.json under `contentDir`, NN the two-digit level Id.
std::string levelFilePath(const std::string& contentDir, Mode mode, int id);

// Reads and parses a level file; a missing or wrong one logs one line with its path and the field,
// and gives defaultLevel(). `ok`, when given, tells which happened.
LevelLayout readLevelFile(const std::string& path, bool* ok = nullptr);

}  // namespace levels
