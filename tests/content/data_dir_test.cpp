#include "content/data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;

// A folder laid out like an install prefix and/or a build tree.
struct Layout {
  testing_support::TempDir dir;
  fs::path root() const { return dir.path(); }
  fs::path program() const { return root() / "bin" / "monster-arena"; }
  fs::path installed() const { return root() / content::kInstalledDataDir; }
  void install() const { fs::create_directories(installed()); }
  void marker(const fs::path& at, const std::string& line) const {
    fs::create_directories(at);
    std::ofstream(at / content::kBuildTreeMarker) << line << "\n";
  }
};

TEST(ContentDataDir, OverrideWinsOverEveryLayoutEvenWhenMissing) {
  Layout l;
  l.install();
  l.marker(l.root() / "bin", "/src/content/data");
  EXPECT_EQ(content::findContentDataDir("/elsewhere/data", l.program()), fs::path("/elsewhere/data"));
  // Unset and empty are the same: no override.
  EXPECT_EQ(content::findContentDataDir("", l.program()), l.installed());
  EXPECT_EQ(content::findContentDataDir(nullptr, l.program()), l.installed());
}

TEST(ContentDataDir, InstallLayoutBesideTheProgramWinsOverABuildMarker) {
  Layout l;
  l.install();
  l.marker(l.root() / "bin", "/src/content/data");
  EXPECT_EQ(content::findContentDataDir(nullptr, l.program()), l.installed());
}

TEST(ContentDataDir, BuildTreeMarkerBesideTheProgramOrOneFolderUp) {
  struct Case {
    const char* markerIn;  // relative to the root
    const char* program;   // relative to the root
  } cases[] = {
      {"build", "build/monster-arena"},              // the game in its build tree
      {"build", "build/tests/test_content"},         // a test program one folder down
      {"build/tests", "build/tests/test_content"},
  };
  for (const Case& c : cases) {
    Layout l;
    l.marker(l.root() / c.markerIn, "/src/content/data");
    EXPECT_EQ(content::findContentDataDir(nullptr, l.root() / c.program), fs::path("/src/content/data")) << c.program;
  }
  // Two folders up is out of reach: a program deep in some tree does not pick up a stray marker.
  Layout far;
  far.marker(far.root(), "/src/content/data");
  fs::path deep = far.root() / "a" / "b" / "monster-arena";
  EXPECT_EQ(content::findContentDataDir(nullptr, deep), far.root() / "a" / content::kInstalledDataDir);
}

TEST(ContentDataDir, UnusableMarkersAreIgnored) {
  for (const char* line : {"", "relative/content/data"}) {
    Layout l;
    l.marker(l.root() / "bin", line);
    EXPECT_EQ(content::findContentDataDir(nullptr, l.program()), l.installed()) << '"' << line << '"';
  }
  // A marker that is not a regular file is not opened (a FIFO would block the start).
  Layout fifo;
  fs::create_directories(fifo.root() / "bin");
  ASSERT_EQ(::mkfifo((fifo.root() / "bin" / content::kBuildTreeMarker).c_str(), 0600), 0);
  EXPECT_EQ(content::findContentDataDir(nullptr, fifo.program()), fifo.installed());
  Layout crlf;
  crlf.marker(crlf.root() / "bin", "/src/content/data\r");
  EXPECT_EQ(content::findContentDataDir(nullptr, crlf.program()), fs::path("/src/content/data"));
}

TEST(ContentDataDir, NothingFoundNamesTheInstallLayout) {
  Layout l;
  EXPECT_EQ(content::findContentDataDir(nullptr, l.program()), l.installed());
  EXPECT_EQ(content::findContentDataDir(nullptr, fs::path()), fs::path(content::kInstalledDataDir));
}

// This very test program sits in the build tree: its marker leads to the source tables.
TEST(ContentDataDir, ThisBuildTreeFindsTheSourceTables) {
  fs::path self = content::programPath();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::equivalent(content::findContentDataDir(nullptr, self), fs::path(MA_SOURCE_DIR) / "content" / "data"));
}

}  // namespace
