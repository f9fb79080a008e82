// The level files: every shipped one reads, a wrong one is named with its field in one log line and
// played as the safe empty field.
#include "engine/core/Log.h"
#include "scenes/LevelFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Without HF_CONTENT_DIR the fallback is a relative path, so it resolves against the directory the
// test is started from.
std::string contentDir() {
  const char* env = std::getenv("HF_CONTENT_DIR");
  return env ? env : "content";
}

// The other tests cut and swap pieces of this text through with(), which matches character for
// character, so a change of spacing or number here must be made in their search strings too.
const char* kSmallest = R"({
  "number": "Level 9", "description": "d", "reward": 100, "world": { "size": 200 },
  "tractorStart": { "x": 0, "z": 0, "heading": 0 }, "onFootStart": { "x": 5, "z": 0, "heading": 0 },
  "load": { "kind": "hay", "mass": 800, "x": 0, "z": -20, "heading": 0 },
  "parkingBay": { "x": 0, "z": 60, "heading": 0, "width": 6, "length": 12 },
  "route": { "walk": [[5, 0]], "approach": [[0, 0]], "tow": [[0, 60]] }
})";

// Replaces the first match only, so `from` must be long enough to single out its field: "x": 0
// alone would hit tractorStart, while "x": 0, "z": -20 reaches the load. If nothing matches, the
// expectation records it and replace() then throws std::out_of_range, so a case can't run on the
// unchanged text.
std::string with(const std::string& from, const std::string& to) {
  std::string s = kSmallest;
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return s.replace(at, from.size(), to);
}

TEST(LevelFileTest, EveryShippedLevelReads) {
  int files = 0;
  for (levels::Mode m : {levels::Mode::Hill, levels::Mode::Offroad, levels::Mode::City, levels::Mode::Bumpy})
    for (int id = 1; id <= 15; ++id) {
      const std::string path = levels::levelFilePath(contentDir(), m, id);
      // Gaps in the numbering are allowed, so a new level up to 15 is picked up without an edit
      // here. The count at the end keeps a wrong content directory from passing with nothing read.
      if (!std::filesystem::exists(path)) continue;
      std::ifstream in(path);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      std::string field, problem;
      EXPECT_TRUE(levels::parseLevel(text, &field, &problem)) << path << ": " << field << ": " << problem;
      ++files;
    }
  // Levels 1 and 2 of each mode at least.
  EXPECT_GE(files, 8);
}

TEST(LevelFileTest, TheSmallestFileHasItsDefaults) {
  auto level = levels::parseLevel(kSmallest);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->load.kind, levels::LoadKind::Hay);
  EXPECT_FLOAT_EQ(level->hitchZone.width, 2.6f);
  EXPECT_FLOAT_EQ(level->hitchZone.length, 8);
  EXPECT_FALSE(level->road);
  EXPECT_FALSE(level->levelEnd);
  EXPECT_EQ(level->load.cargo, 0);
}

TEST(LevelFileTest, AWrongFieldIsNamed) {
  struct Case {
    std::string text;
    const char* field;
  };
  // Text that is no JSON object at all is reported as "file"; the rest stay valid JSON, so the
  // named field is what gets refused. That is why the first reward case removes the trailing comma
  // as well. Nested fields are named by a dotted path with a zero-based index, as in route.tow[0].
  const Case cases[] = {
      {"{ not json", "file"},
      {"[]", "file"},
      {with(R"("reward": 100,)", ""), "reward"},
      {with(R"("reward": 100)", R"("reward": 0)"), "reward"},
      {with(R"("reward": 100)", R"("reward": 1.5)"), "reward"},
      {with(R"("reward": 100)", R"("reward": 100, "colour": "red")"), "colour"},
      {with(R"("kind": "hay")", R"("kind": "piano")"), "load.kind"},
      {with(R"("mass": 800)", R"("mass": -3)"), "load.mass"},
      {with(R"("x": 0, "z": -20)", R"("x": 0, "z": -120)"), "load.z"},
      {with(R"("size": 200)", R"("size": 5000)"), "world.size"},
      {with(R"("width": 6, "length": 12)", R"("width": 6, "length": "long")"), "parkingBay.length"},
      {with(R"("tow": [[0, 60]])", R"("tow": [[0]])"), "route.tow[0]"},
      {with(R"("reward": 100,)", R"("reward": 100, "gates": [{ "tag": "Door", "x": 0, "z": 5, "heading": 0, "width": 8 }],)"),
       "gates[0].tag"},
      {with(R"("reward": 100,)", R"("reward": 100, "hurdles": [{ "kind": "cone", "x": 0, "z": 5, "heading": 0, "width": 1, "height": 1 }],)"),
       "hurdles[0].length"},
  };
  for (const auto& c : cases) {
    std::string field, problem;
    EXPECT_FALSE(levels::parseLevel(c.text, &field, &problem)) << c.field;
    EXPECT_EQ(field, c.field) << problem;
    EXPECT_FALSE(problem.empty());
  }
}

TEST(LevelFileTest, AMissingOrWrongFileIsOneLineAndTheEmptyField) {
  hf::Log::setStderr(false);
  hf::Log::setCapture(true);
  const auto dir = std::filesystem::temp_directory_path() / ("hf-levelfile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string wrong = (dir / "07.json").string();
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // readLevelFile opens it.
  std::ofstream(wrong) << with(R"("kind": "hay")", R"("kind": 3)");
  for (const std::string& path : {(dir / "missing.json").string(), wrong}) {
    // Emptied on each pass, so the count of one below covers this read alone.
    hf::Log::clearCaptured();
    // Starts as true so that the check proves readLevelFile cleared it.
    bool ok = true;
    const levels::LevelLayout level = levels::readLevelFile(path, &ok);
    EXPECT_FALSE(ok);
    const auto lines = hf::Log::captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(path == wrong ? "load.kind" : "file"), std::string::npos) << lines[0];
    // The empty field: something to tow, a tractor and a bay apart from each other.
    const levels::LevelLayout fallback = levels::defaultLevel();
    EXPECT_EQ(level.load.kind, fallback.load.kind);
    EXPECT_GT(std::abs(level.parkingBay.z - level.load.z), 30);
    EXPECT_TRUE(levels::parseLevel(kSmallest));
  }
  std::filesystem::remove_all(dir);
  hf::Log::setStderr(true);
}

}  // namespace
