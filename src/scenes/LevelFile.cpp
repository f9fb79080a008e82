/*
 * Turns a level's JSON text into a LevelLayout, or refuses it and names one bad field.
 * readLevelFile() loads the bytes and hands them to parseLevel(), which walks the document with
 * one Parse; its Reader does the typed lookups and holds the fault that decides between a layout
 * and nothing. Parse::level() has to read the world size before any position, because the bounds
 * for coordinates come from it. Bad values are replaced by fallbacks during the walk, yet a single
 * fault discards the whole layout and readLevelFile() gives defaultLevel() instead.
 */
#include "scenes/LevelFile.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

namespace levels {

using nlohmann::json;

const char* modeFolder(Mode mode) {
  switch (mode) {
    case Mode::Hill: return "hill";
    case Mode::Offroad: return "offroad";
    case Mode::City: return "city";
    case Mode::Bumpy: return "bumpy";
  }
  // Reached only by a value outside the enumerators, so the caller still gets a usable string.
  return "hill";
}

// The inverse of modeFolder(): it compares against each folder name, so the spelling lives in one
// place. The match is exact, so "Hill" gives nothing. A new Mode has to be added to this loop as
// well as to the switch.
std::optional<Mode> modeFromName(std::string_view name) {
  for (Mode m : {Mode::Hill, Mode::Offroad, Mode::City, Mode::Bumpy})
    if (name == modeFolder(m)) return m;
  return std::nullopt;
}

namespace {

// Indexed by LoadKind's numeric value, so the order must match the enum: index 2 is "tipper" and
// LoadKind::Tipper is 2. level() and loadKindName() both rely on this.
constexpr const char* kLoadKinds[] = {"flatbed", "hay", "tipper", "tanker", "logs", "car", "bus"};

// A level file is small; anything larger is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;
// Lists are bounded so that a broken or hostile file cannot make the scene build for ever.
constexpr std::size_t kMaxItems = 2000;

// Walks the document, remembering the first field that is wrong. Every read gives a usable value,
// so the walk goes on to the end and only the first fault is reported.
class Reader {
 public:
  // Path and description of the first fault. An empty `problem` means no fault so far, so a
  // message passed to fail() must never be empty.
  std::string field, problem;
  bool failed() const { return !problem.empty(); }

  // Later calls are ignored, which makes the order of the reads decide which fault is reported.
  void fail(const std::string& path, std::string what) {
    if (failed()) return;
    field = path;
    problem = std::move(what);
  }

  // An object with exactly the known keys (`required` must be present).
  const json* object(const json& parent, const std::string& path, const char* key, bool required,
                     std::initializer_list<const char*> known) {
    // The pointer returned points into the parsed document and is usable only while that lives.
    // Null means either an absent optional object or a recorded fault, so callers need just one
    // test. An unknown key inside is recorded as a fault, but the object is still returned and
    // read.
    const std::string p = join(path, key);
    auto it = parent.find(key);
    if (it == parent.end()) {
      if (required) fail(p, "missing");
      return nullptr;
    }
    if (!it->is_object()) {
      fail(p, "not an object");
      return nullptr;
    }
    onlyKnown(*it, p, known);
    return &*it;
  }

  // Callers run this before they read the fields, so a misspelt optional key is refused instead of
  // silently falling back to its default, and a misspelt required key is reported as unknown and
  // not as missing.
  void onlyKnown(const json& obj, const std::string& path, std::initializer_list<const char*> known) {
    std::set<std::string_view> names(known.begin(), known.end());
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (!names.count(it.key())) fail(join(path, it.key().c_str()), "unknown field");
  }

  // Absent optional fields give `fallback` without a fault; a wrong type or range is a fault even
  // when the field is optional. The bounds are inclusive.
  float number(const json& obj, const std::string& path, const char* key, float fallback, bool required = true,
               float lo = -1e6f, float hi = 1e6f) {
    const std::string p = join(path, key);
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(p, "missing");
      return fallback;
    }
    if (!it->is_number()) {
      fail(p, "not a number");
      return fallback;
    }
    // Compared as a double, before narrowing, so that a value too big for a float is refused and
    // not converted.
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
      fail(p, fmt::format("{} is outside {}..{}", v, lo, hi));
      return fallback;
    }
    return static_cast<float>(v);
  }

  int integer(const json& obj, const std::string& path, const char* key, int fallback, bool required, int lo,
              int hi) {
    const std::string p = join(path, key);
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(p, "missing");
      return fallback;
    }
    // This tests how the number is written, not its value: 5 passes, while 5.0 is stored as a
    // floating-point number and is refused.
    if (!it->is_number_integer()) {
      fail(p, "not a whole number");
      return fallback;
    }
    // Read in a wider type so that the range test happens before the cast to int; 5000000000 is
    // reported as out of range and not cut down.
    const auto v = it->get<long long>();
    if (v < lo || v > hi) {
      fail(p, fmt::format("{} is outside {}..{}", v, lo, hi));
      return fallback;
    }
    return static_cast<int>(v);
  }

  std::string text(const json& obj, const std::string& path, const char* key, std::string fallback,
                   bool required = true) {
    const std::string p = join(path, key);
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(p, "missing");
      return fallback;
    }
    if (!it->is_string()) {
      fail(p, "not a string");
      return fallback;
    }
    std::string s = it->get<std::string>();
    // size() counts bytes, so text with multi-byte UTF-8 characters reaches the limit with fewer
    // than 400 characters.
    if (s.size() > 400) {
      fail(p, "longer than 400 characters");
      return fallback;
    }
    return s;
  }

  // `options` must not be empty, since its first entry is the fallback. When the field is absent
  // or unreadable, text() returns that entry, which then matches in the loop, so the "not one of"
  // fault arises only for a string that was really read.
  std::string choice(const json& obj, const std::string& path, const char* key, std::initializer_list<const char*> options,
                     bool required = true) {
    std::string s = text(obj, path, key, *options.begin(), required);
    for (const char* o : options)
      if (s == o) return s;
    fail(join(path, key), fmt::format("'{}' is not one of {}", s, fmt::join(options, ", ")));
    return *options.begin();
  }

  // An array of objects, each read by `item`.
  template <class T, class F>
  std::vector<T> list(const json& obj, const std::string& path, const char* key, bool required, F item) {
    std::vector<T> out;
    const std::string p = join(path, key);
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(p, "missing");
      return out;
    }
    if (!it->is_array()) {
      fail(p, "not an array");
      return out;
    }
    // Checked before any entry is read, so an oversized array costs no work per entry.
    if (it->size() > kMaxItems) {
      fail(p, fmt::format("more than {} entries", kMaxItems));
      return out;
    }
    // Entries go to `item` unchecked, so each callback must test for itself that it got the right
    // JSON type. A bad entry still adds a default one, which keeps the walk going. Indexes in the
    // path count from 0: the second gate is "gates[1]".
    for (std::size_t i = 0; i < it->size(); ++i) out.push_back(item((*it)[i], fmt::format("{}[{}]", p, i)));
    return out;
  }

  // [x, z] pairs.
  PointList points(const json& obj, const std::string& path, const char* key, bool required, float limit,
                   std::size_t minCount = 0) {
    const std::string p = join(path, key);
    PointList out;
    for (auto& t : tuples<2>(obj, path, key, required, limit)) out.push_back({t[0], t[1]});
    // An optional list that is absent may stay empty; the minimum applies once the key is there.
    // With a minimum of 2, a road with one point is refused.
    if (!failed() && (obj.contains(key) || required) && out.size() < minCount)
      fail(p, fmt::format("fewer than {} points", minCount));
    return out;
  }

  // Reads arrays of exactly N numbers through list(), so the entry limit holds here too. `limit`
  // is inclusive and applies to x and z only; a third value is just required to be a finite
  // number.
  template <std::size_t N>
  std::vector<std::array<float, N>> tuples(const json& obj, const std::string& path, const char* key, bool required,
                                           float limit) {
    return list<std::array<float, N>>(obj, path, key, required, [&](const json& e, const std::string& ep) {
      std::array<float, N> t{};
      if (!e.is_array() || e.size() != N) {
        fail(ep, fmt::format("not a list of {} numbers", N));
        return t;
      }
      for (std::size_t i = 0; i < N; ++i) {
        if (!e[i].is_number() || !std::isfinite(e[i].get<double>())) {
          fail(fmt::format("{}[{}]", ep, i), "not a number");
          return t;
        }
        t[i] = e[i].get<float>();
        // The first two are a ground position inside the world.
        if (i < 2 && std::fabs(t[i]) > limit) fail(fmt::format("{}[{}]", ep, i), "outside the world");
      }
      return t;
    });
  }

  // An empty path stands for the document's root: join("", "world") is "world", and
  // join("gates[1]", "width") is "gates[1].width".
  static std::string join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
};

// Reads the layout's own types on top of Reader. Each method takes the path of the object it
// reads, so that a fault deep inside a list is still named in full.
struct Parse {
  Reader r;
  float half = 200;  // half the world's size: every ground position lies within +-half

  // Uses `half` as it stands at the time of the call, so level() must have set it by then. In a
  // 300 m world, 150 passes and 150.5 is refused.
  float coord(const json& o, const std::string& p, const char* key) {
    return r.number(o, p, key, 0, true, -half, half);
  }
  // The lower bound of 0.01 shuts out zero, which matters later: the ground code divides by a
  // hill's radius and a slope's length.
  float positive(const json& o, const std::string& p, const char* key, float fallback, bool required = true,
                 float hi = 1000) {
    return r.number(o, p, key, fallback, required, 0.01f, hi);
  }
  // Two full turns either way are accepted, and the angle is kept as written, not wrapped into
  // 0..360.
  float heading(const json& o, const std::string& p, const char* key = "heading", bool required = true) {
    return r.number(o, p, key, 0, required, -720, 720);
  }

  Pose pose(const json& root, const char* key) {
    Pose out;
    if (const json* o = r.object(root, "", key, true, {"x", "z", "heading"})) {
      out.x = coord(*o, key, "x");
      out.z = coord(*o, key, "z");
      out.heading = heading(*o, key);
    }
    return out;
  }

  // Checks the JSON type itself because it is called both on list entries and directly on single
  // fields such as the parking bay, neither of which go through Reader::object().
  Zone zone(const json& o, const std::string& p) {
    Zone z;
    if (!o.is_object()) {
      r.fail(p, "not an object");
      return z;
    }
    r.onlyKnown(o, p, {"x", "z", "heading", "width", "length"});
    z.x = coord(o, p, "x");
    z.z = coord(o, p, "z");
    z.heading = heading(o, p);
    z.width = positive(o, p, "width", 4, true, 500);
    z.length = positive(o, p, "length", 4, true, 500);
    return z;
  }

  Block block(const json& o, const std::string& p, std::initializer_list<const char*> kinds) {
    Block b;
    if (!o.is_object()) {
      r.fail(p, "not an object");
      return b;
    }
    // An empty `kinds` means the block has no kind: the key then counts as unknown and is refused,
    // and b.kind stays empty. Buildings are read this way.
    if (kinds.size()) {
      r.onlyKnown(o, p, {"kind", "x", "z", "heading", "width", "height", "length"});
      b.kind = r.choice(o, p, "kind", kinds);
    } else {
      r.onlyKnown(o, p, {"x", "z", "heading", "width", "height", "length"});
    }
    b.x = coord(o, p, "x");
    b.z = coord(o, p, "z");
    b.heading = heading(o, p);
    b.width = positive(o, p, "width", 1, true, 200);
    b.height = positive(o, p, "height", 1, true, 100);
    b.length = positive(o, p, "length", 1, true, 200);
    return b;
  }

  // Reads top-level sections in a fixed order. Absent optional sections leave the defaults of
  // LevelLayout in place; the result is meaningful only if the Reader has no fault afterwards.
  LevelLayout level(const json& root) {
    LevelLayout L;
    if (!root.is_object()) {
      r.fail("file", "not a JSON object");
      return L;
    }
    r.onlyKnown(root, "",
                {"number", "description", "reward", "world", "terrain", "road", "tractorStart", "onFootStart", "load",
                 "hitchZone", "gates", "parkingBay", "hurdles", "water", "mud", "landslide", "bumps", "buildings",
                 "traffic", "decoration", "levelEnd", "route"});
    L.number = r.text(root, "", "number", L.number);
    L.description = r.text(root, "", "description", L.description);
    L.reward = r.integer(root, "", "reward", L.reward, true, 1, 1000000);
    if (const json* w = r.object(root, "", "world", true, {"size"})) L.worldSize = r.number(*w, "world", "size", 400, false, 100, 1000);
    // Must come before the first coord() call. A world size of 300 gives positions within +-150;
    // without a size, 400 gives +-200.
    half = L.worldSize * 0.5f;

    if (const json* t = r.object(root, "", "terrain", false, {"hills", "slopes", "roughness"})) {
      L.terrain.hills = r.list<Hill>(*t, "terrain", "hills", false, [&](const json& o, const std::string& p) {
        Hill h;
        // The comma expression records the fault and then returns the default object in one
        // statement; the other list callbacks below use the same form.
        if (!o.is_object()) return r.fail(p, "not an object"), h;
        r.onlyKnown(o, p, {"x", "z", "radius", "height"});
        h.x = coord(o, p, "x");
        h.z = coord(o, p, "z");
        h.radius = positive(o, p, "radius", 10, true, 1000);
        h.height = r.number(o, p, "height", 0, true, -100, 100);
        return h;
      });
      L.terrain.slopes = r.list<Slope>(*t, "terrain", "slopes", false, [&](const json& o, const std::string& p) {
        Slope s;
        if (!o.is_object()) return r.fail(p, "not an object"), s;
        r.onlyKnown(o, p, {"x", "z", "heading", "length", "width", "rise"});
        s.x = coord(o, p, "x");
        s.z = coord(o, p, "z");
        s.heading = heading(o, p);
        s.length = positive(o, p, "length", 10, true, 1000);
        s.width = positive(o, p, "width", 10, true, 1000);
        s.rise = r.number(o, p, "rise", 0, true, -100, 100);
        return s;
      });
      L.terrain.roughness = r.number(*t, "terrain", "roughness", 0, false, 0, 1);
    }
    if (const json* rd = r.object(root, "", "road", false, {"width", "points"})) {
      Road road;
      road.width = positive(*rd, "road", "width", 8, true, 60);
      // At least two points, because a road is made of segments between neighbouring points.
      road.points = r.points(*rd, "road", "points", true, half, 2);
      L.road = road;
    }
    L.tractorStart = pose(root, "tractorStart");
    L.onFootStart = pose(root, "onFootStart");
    if (const json* ld = r.object(root, "", "load", true, {"kind", "mass", "x", "z", "heading", "cargo"})) {
      const std::string kind = r.choice(*ld, "load", "kind", {"flatbed", "hay", "tipper", "tanker", "logs", "car", "bus"});
      // The position of the name becomes the enum value, so the options given to choice() above
      // must be names found in kLoadKinds; a name missing there would leave the default kind.
      for (std::size_t i = 0; i < std::size(kLoadKinds); ++i)
        if (kind == kLoadKinds[i]) L.load.kind = static_cast<LoadKind>(i);
      L.load.mass = positive(*ld, "load", "mass", 900, true, 50000);
      L.load.x = coord(*ld, "load", "x");
      L.load.z = coord(*ld, "load", "z");
      L.load.heading = heading(*ld, "load");
      L.load.cargo = r.integer(*ld, "load", "cargo", 0, false, 0, 40);
    }
    if (const json* hz = r.object(root, "", "hitchZone", false, {"width", "length"})) {
      // The struct's own values serve as fallbacks, so a file may give only one of the two:
      // {"width": 3} keeps the length of 8.
      L.hitchZone.width = positive(*hz, "hitchZone", "width", L.hitchZone.width, false, 20);
      L.hitchZone.length = positive(*hz, "hitchZone", "length", L.hitchZone.length, false, 20);
    }
    L.gates = r.list<Gate>(root, "", "gates", false, [&](const json& o, const std::string& p) {
      Gate g;
      if (!o.is_object()) return r.fail(p, "not an object"), g;
      r.onlyKnown(o, p, {"tag", "x", "z", "heading", "width"});
      g.tag = r.choice(o, p, "tag", {"Gate", "Gate2"});
      g.x = coord(o, p, "x");
      g.z = coord(o, p, "z");
      g.heading = heading(o, p);
      g.width = positive(o, p, "width", 8, true, 40);
      return g;
    });
    // Looked up by hand because zone() reports a non-object itself, while a missing key has to be
    // reported here.
    if (auto it = root.find("parkingBay"); it != root.end())
      L.parkingBay = zone(*it, "parkingBay");
    else
      r.fail("parkingBay", "missing");
    auto zones = [&](const char* key) {
      return r.list<Zone>(root, "", key, false, [&](const json& o, const std::string& p) { return zone(o, p); });
    };
    L.hurdles = r.list<Block>(root, "", "hurdles", false, [&](const json& o, const std::string& p) {
      return block(o, p, {"barrier", "cone", "rock", "log", "barrel"});
    });
    L.water = zones("water");
    L.mud = zones("mud");
    // The optional is filled only if the section exists, but then both trigger and stones are
    // required.
    if (const json* ls = r.object(root, "", "landslide", false, {"trigger", "stones"})) {
      Landslide slide;
      if (auto it = ls->find("trigger"); it != ls->end())
        slide.trigger = zone(*it, "landslide.trigger");
      else
        r.fail("landslide.trigger", "missing");
      if (const json* st = r.object(*ls, "landslide", "stones", true, {"x", "z", "count", "spread", "height"})) {
        slide.stones.x = coord(*st, "landslide.stones", "x");
        slide.stones.z = coord(*st, "landslide.stones", "z");
        slide.stones.count = r.integer(*st, "landslide.stones", "count", 6, true, 1, 60);
        slide.stones.spread = positive(*st, "landslide.stones", "spread", 4, true, 100);
        slide.stones.height = positive(*st, "landslide.stones", "height", 6, true, 100);
      }
      L.landslide = slide;
    }
    L.bumps = r.list<Block>(root, "", "bumps", false,
                            [&](const json& o, const std::string& p) { return block(o, p, {"bump", "ramp", "rut"}); });
    L.buildings =
        r.list<Block>(root, "", "buildings", false, [&](const json& o, const std::string& p) { return block(o, p, {}); });
    L.traffic = r.list<Traffic>(root, "", "traffic", false, [&](const json& o, const std::string& p) {
      Traffic t;
      if (!o.is_object()) return r.fail(p, "not an object"), t;
      r.onlyKnown(o, p, {"kind", "speed", "points"});
      t.kind = r.choice(o, p, "kind", {"car", "bus"});
      t.speed = positive(o, p, "speed", 4, true, 30);
      t.points = r.points(o, p, "points", true, half, 1);
      return t;
    });
    if (const json* d = r.object(root, "", "decoration", false, {"trees", "fences", "stones"})) {
      L.decoration.trees = r.tuples<3>(*d, "decoration", "trees", false, half);
      L.decoration.fences = r.list<Fence>(*d, "decoration", "fences", false, [&](const json& o, const std::string& p) {
        Fence f;
        if (!o.is_object()) return r.fail(p, "not an object"), f;
        r.onlyKnown(o, p, {"x", "z", "heading", "length"});
        f.x = coord(o, p, "x");
        f.z = coord(o, p, "z");
        f.heading = heading(o, p);
        f.length = positive(o, p, "length", 10, true, 500);
        return f;
      });
      L.decoration.stones = r.tuples<3>(*d, "decoration", "stones", false, half);
    }
    // Left unset when absent, so readers can tell "no end given" from an end at 0, 0.
    if (const json* e = r.object(root, "", "levelEnd", false, {"x", "z"}))
      L.levelEnd = Point{coord(*e, "levelEnd", "x"), coord(*e, "levelEnd", "z")};
    if (const json* rt = r.object(root, "", "route", true, {"walk", "approach", "tow"})) {
      L.route.walk = r.points(*rt, "route", "walk", true, half, 1);
      L.route.approach = r.points(*rt, "route", "approach", true, half, 1);
      L.route.tow = r.points(*rt, "route", "tow", true, half, 1);
    }
    return L;
  }
};

}  // namespace

// `kind` must be a real enumerator, as the index is not checked.
const char* loadKindName(LoadKind kind) { return kLoadKinds[static_cast<int>(kind)]; }

// Built in code, so it needs no file and does not pass through the parser's checks; edits must
// keep positions within +-150 by hand. The brace lists follow the member order in the header: the
// load is kind, mass, x, z, heading, cargo.
LevelLayout defaultLevel() {
  LevelLayout L;
  L.worldSize = 300;
  L.load = {LoadKind::Flatbed, 900, 0, -20, 0, 0};
  L.tractorStart = {3, 2, 0};
  L.onFootStart = {8, -3, -45};
  L.parkingBay = {0, 70, 0, 8, 12};
  L.route.walk = {{8, -3}, {5.5f, 1}};
  L.route.approach = {{3, 2}, {0, 6}};
  L.route.tow = {{0, 0}, {0, 70}};
  return L;
}

std::optional<LevelLayout> parseLevel(std::string_view text, std::string* field, std::string* problem) {
  // With exceptions off, bad syntax gives a discarded value, which is tested below, instead of a
  // throw.
  json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  Parse p;
  LevelLayout L;
  if (doc.is_discarded())
    p.r.fail("file", "not valid JSON");
  else
    L = p.level(doc);
  if (!p.r.failed()) return L;
  // Both outputs may be null and are written only on failure; on success they keep what the caller
  // had in them.
  if (field) *field = p.r.field;
  if (problem) *problem = p.r.problem;
  return std::nullopt;
}

// The id is padded to at least two digits: 7 gives "07.json", while 123 stays "123.json".
std::string levelFilePath(const std::string& contentDir, Mode mode, int id) {
  return fmt::format("{}/levels/{}/{:02}.json", contentDir, modeFolder(mode), id);
}

LevelLayout readLevelFile(const std::string& path, bool* ok) {
  // Set first so that each early return below reports failure; only the last step turns it to
  // true.
  if (ok) *ok = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    hf::log("Level file {}: file: cannot be read; playing an empty field", path);
    return defaultLevel();
  }
  std::string text;
  // One byte more than allowed is asked for, so a file that is too large shows itself without
  // being read whole: exactly 1048576 bytes passes, and anything longer yields 1048577 and is
  // refused.
  text.resize(kMaxFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A shorter file ends the read early, so gcount() gives the true length. Without this cut the
  // padding zeros would reach the JSON parser.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxFileBytes) {
    hf::log("Level file {}: file: larger than {} bytes; playing an empty field", path, kMaxFileBytes);
    return defaultLevel();
  }
  std::string field, problem;
  auto level = parseLevel(text, &field, &problem);
  if (!level) {
    hf::log("Level file {}: {}: {}; playing an empty field", path, field, problem);
    return defaultLevel();
  }
  if (ok) *ok = true;
  return *level;
}

}  // namespace levels
