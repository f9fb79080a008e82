// The game as installed: into a prefix of its own with `cmake --install`, and as a Debian package.
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

#include "support/GameProcess.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Installs the built game into a temporary prefix or packs it as a Debian package, then runs and
// inspects the result as a player's system would. Tests call install() first and then play(),
// which starts the installed program from an unrelated folder with its own data home. Programs are
// started through runGame, cmake, cpack and dpkg-deb included, and their output is read back from
// stdout.txt and stderr.txt. Environment and working folder belong to the whole test process and
// pass on to the programs it starts, so SetUp and TearDown look after them.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Binary mode keeps the bytes as they are, which the PNG check needs. A file that cannot be opened
// reads as an empty string.
std::string fileText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Width and height from a PNG's header; 0 x 0 when it is not one.
std::pair<int, int> pngSize(const fs::path& p) {
  // A PNG starts with 8 bytes of signature, then the first chunk's length at 8, its name IHDR at
  // 12, the width at 16 and the height at 20. That is why 24 bytes are enough.
  const std::string b = fileText(p);
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    int v = 0;
    // The cast matters where char is signed: the width 128 ends in the byte 0x80, which would
    // otherwise count as -128. A width of 256 is the bytes 0, 0, 1, 0, read as 1 shifted left by
    // 8.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

struct InstallTest : hf::test::GameProcessTest {
  fs::path prefix;
  fs::path program;

  void SetUp() override {
    GameProcessTest::SetUp();
    // Silences this process's own log; TearDown turns it on again for tests that follow.
    hf::Log::setStderr(false);
    prefix = dir / "prefix";
    program = prefix / HF_INSTALL_BINDIR / "haulfield";
    // The game under test must find its content by itself, not through the test's setting.
    unsetenv("HF_CONTENT_DIR");
  }
  void TearDown() override {
    // play() leaves the process in a folder below dir, so it steps out before the base class tears
    // down.
    fs::current_path(fs::temp_directory_path());
    GameProcessTest::TearDown();
    hf::Log::setStderr(true);
  }

  // The ASSERT macros leave the function with a plain return, so this has to stay void.
  void install() {
    ASSERT_EQ(runGame(HF_CMAKE, {"--install", HF_BUILD_DIR, "--prefix", prefix.string()}), 0) << read("stderr.txt");
    ASSERT_TRUE(fs::exists(program)) << program;
  }

  // A player's run: from a folder that is neither the checkout nor the prefix, with a fresh data home.
  int play(std::vector<std::string> args) {
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    fs::current_path(elsewhere);
    // The data home is the same for each play() of a test, so a second run finds the store the
    // first one left.
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // Put in front of the caller's own options; the two seconds make the run end by itself.
    args.insert(args.begin(), {"--headless", "--seconds", "2"});
    return runGame(program.string(), std::move(args));
  }
};

TEST_F(InstallTest, InstalledGameOpensALevelFromAnyFolderWithItsOwnContentAndWritesItsStore) {
  install();
  ASSERT_EQ(play({"--level", "hill", "1"}), 0) << read("stderr.txt");
  // The settings and the level's file were read: nothing was said about them.
  EXPECT_FALSE(contains(read("stderr.txt"), "Settings:")) << read("stderr.txt");
  EXPECT_FALSE(contains(read("stderr.txt"), "Level file")) << read("stderr.txt");
  const fs::path store = dir / "xdg/haulfield";
  ASSERT_TRUE(fs::exists(store / "prefs.sqlite"));
  hf::World w;
  // The default -1 tells a missing key from a stored count; one run must have made it 1.
  EXPECT_EQ(hf::Prefs::open(store)->getInt("GameStartCount", -1), 1);
}

TEST_F(InstallTest, ContentFolderIsTheOptionsThenTheEnvironmentThenTheOneBesideTheProgram) {
  install();
  // Neither folder exists, so the program's complaint names the folder it chose. Missing settings
  // do not stop it: it still ends with 0.
  const std::string byOption = (dir / "by-option").string(), byEnv = (dir / "by-env").string();
  // Set during the first run too, which shows that the option wins over the environment.
  setenv("HF_CONTENT_DIR", byEnv.c_str(), 1);
  ASSERT_EQ(play({"--content-dir", byOption}), 0);
  EXPECT_TRUE(contains(read("stderr.txt"), "cannot open " + byOption + "/settings.json")) << read("stderr.txt");
  ASSERT_EQ(play({}), 0);
  EXPECT_TRUE(contains(read("stderr.txt"), "cannot open " + byEnv + "/settings.json")) << read("stderr.txt");
  unsetenv("HF_CONTENT_DIR");

  // Without its content the installed game looks only beside itself: never in the checkout it was built from.
  fs::rename(prefix / "share/haulfield", dir / "moved");
  // With option and variable gone and the content moved away, the complaint must name the folder
  // under the prefix.
  ASSERT_EQ(play({}), 0);
  EXPECT_TRUE(contains(read("stderr.txt"), "cannot open " + (prefix / "share/haulfield/settings.json").string()))
      << read("stderr.txt");
}

TEST_F(InstallTest, InstalledGameTellsItsNameVersionAndBuild) {
  install();
  ASSERT_EQ(runGame(program.string(), {"--version"}), 0);
  const std::string out = read("stdout.txt");
  // Finding the text at position 0 means that the output starts with it.
  EXPECT_EQ(out.rfind(std::string("Haulfield ") + HF_VERSION + " (", 0), 0u) << out;
  EXPECT_TRUE(contains(out, " build")) << out;
}

TEST_F(InstallTest, DesktopGetsAValidMenuEntryIconsAndAManualPage) {
  install();
  const fs::path entry = prefix / "share/applications/haulfield.desktop";
  ASSERT_TRUE(fs::exists(entry));
  // CMake's find_program leaves a name ending in -NOTFOUND when it finds nothing, so a missing
  // tool fails here with the package to install.
  ASSERT_STRNE(HF_DESKTOP_FILE_VALIDATE, "HF_DESKTOP_FILE_VALIDATE-NOTFOUND") << "desktop-file-validate: install desktop-file-utils";
  EXPECT_EQ(runGame(HF_DESKTOP_FILE_VALIDATE, {entry.string()}), 0) << read("stdout.txt");
  EXPECT_EQ(read("stdout.txt"), "");  // not even a hint
  const std::string text = fileText(entry);
  EXPECT_TRUE(contains(text, "\nName=Haulfield\n")) << text;
  EXPECT_TRUE(contains(text, "\nCategories=Game;Simulation;\n")) << text;
  // The entry carries the full path of this prefix, which is known only at install time.
  EXPECT_TRUE(contains(text, "\nExec=" + program.string() + "\n")) << text;
  EXPECT_TRUE(contains(text, "\nIcon=haulfield\n")) << text;

  for (int size : {64, 128, 256}) {
    const fs::path icon = prefix / fmt::format("share/icons/hicolor/{0}x{0}/apps/haulfield.png", size);
    EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
  }
  const fs::path manual = prefix / "share/man/man6/haulfield.6.gz";
  ASSERT_TRUE(fs::exists(manual));
  ASSERT_EQ(runGame("/bin/gzip", {"-dc", manual.string()}), 0);
  const std::string page = read("stdout.txt");
  EXPECT_TRUE(contains(page, ".TH HAULFIELD \"6\"")) << page.substr(0, 300);
  // Manual pages write the hyphen of an option as \-, so the search text has that backslash too.
  EXPECT_TRUE(contains(page, "content\\-dir")) << "the options are in the page";
}

TEST_F(InstallTest, PackageHoldsTheProgramContentEntryIconsAndItsDependencies) {
  const fs::path out = dir / "package";
  ASSERT_EQ(runGame(HF_CPACK, {"--config", std::string(HF_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB", "-B", out.string()}), 0)
      << read("stdout.txt") << read("stderr.txt");
  fs::path deb;
  // The folder may hold more than the package, so it is picked out by its extension.
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << read("stdout.txt");
  EXPECT_EQ(deb.filename().string().rfind(std::string("haulfield_") + HF_VERSION + "_", 0), 0u) << deb;

  ASSERT_EQ(runGame("/usr/bin/dpkg-deb", {"--contents", deb.string()}), 0) << read("stderr.txt");
  // The listing has one file per line with the path at its end. The newline added to each name
  // below keeps a longer path from passing for it.
  const std::string files = read("stdout.txt");
  for (const std::string f : {"./usr/games/haulfield", "./usr/share/haulfield/settings.json",
                              "./usr/share/applications/haulfield.desktop", "./usr/share/man/man6/haulfield.6.gz",
                              "./usr/share/icons/hicolor/64x64/apps/haulfield.png",
                              "./usr/share/icons/hicolor/128x128/apps/haulfield.png",
                              "./usr/share/icons/hicolor/256x256/apps/haulfield.png"})
    EXPECT_TRUE(contains(files, f + "\n")) << f << " not in\n" << files;

  // Its menu entry starts the program where the package puts it.
  ASSERT_EQ(runGame("/usr/bin/dpkg-deb", {"--extract", deb.string(), (dir / "unpacked").string()}), 0) << read("stderr.txt");
  // The same entry must name /usr/games here, not the prefix of a local install.
  EXPECT_TRUE(contains(fileText(dir / "unpacked/usr/share/applications/haulfield.desktop"), "\nExec=/usr/games/haulfield\n"));

  // The libraries it links and what it opens at run time come with it.
  ASSERT_EQ(runGame("/usr/bin/dpkg-deb", {"--field", deb.string(), "Depends"}), 0) << read("stderr.txt");
  const std::string depends = read("stdout.txt");
  // Parts of names are enough, so libbullet matches whatever version number follows it.
  for (const std::string d : {"libsdl2-2.0-0", "libbullet", "libsqlite3-0", "libepoxy0", "fonts-dejavu-core", "libcurl4"})
    EXPECT_TRUE(contains(depends, d)) << d << " not in " << depends;
}

}  // namespace
