// The game binary in its window: a counted run that saves its last frame.
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/window.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

int spawn(const std::vector<std::string>& args, const std::string& errFile, const std::string& outFile = "") {
  return testing_support::runProgram(args, outFile, errFile);
}

std::string slurp(const std::filesystem::path& p) { return testing_support::readFile(p); }

int32_t le32(const std::string& s, size_t at) {
  return static_cast<int32_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
                              static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

TEST(GameWindow, ACountedRunSavesItsLastFrameAndExits) {
  testing_support::TempDir dir;
  auto err = (dir.path() / "err").string();
  auto shot = dir.path() / "menu.bmp";
  // Refused before any window opens.
  EXPECT_EQ(spawn({MA_GAME_BINARY, "--headless", "--screenshot", shot.string()}, err), 2);
  EXPECT_NE(slurp(err).find("--screenshot needs the window"), std::string::npos) << slurp(err);
  EXPECT_EQ(spawn({MA_GAME_BINARY, "--frames", "0"}, err), 2);

  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  ASSERT_EQ(spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--frames", "3", "--screenshot",
                   shot.string()},
                  err),
            0)
      << slurp(err);
  std::string bmp = slurp(shot);
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le32(bmp, 18), 1280);
  EXPECT_EQ(std::abs(le32(bmp, 22)), 720);
  // The menu is drawn: far more than one colour in the picture.
  std::set<std::string> colours;
  size_t off = static_cast<size_t>(le32(bmp, 10));
  for (size_t i = off; i + 4 <= bmp.size() && colours.size() < 16; i += 4 * 97) colours.insert(bmp.substr(i, 3));
  EXPECT_GE(colours.size(), 3u);
}

// The console's commands in the window: answers on standard output, a tap that
// changes panels, and a screenshot of what the window shows.
TEST(GameWindow, RunsAConsoleScriptBetweenFrames) {
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  testing_support::TempDir dir;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  auto shot = dir.path() / "garage.bmp";
  auto script = dir.path() / "qa.script";
  std::ofstream(script) << "scene\n"
                           "active VehicalSelection\n"
                           "wait 0.3\n"  // the menu's fade takes taps until it is gone
                           "click PlayBtn\n"
                           "frames 40\n"
                           "active VehicalSelection\n"
                           "screenshot " << shot.string() << "\n"
                           "quit\n"
                           "frames 100000\n";
  ASSERT_EQ(spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--script", script.string()}, err,
                  out),
            0)
      << slurp(err);
  std::string o = slurp(out);
  const char* want[] = {"scene loaded 0\n", "scene 0\n", "active VehicalSelection 0\n", "active VehicalSelection 1\n"};
  size_t at = 0;
  for (const char* w : want) {
    size_t found = o.find(w, at);
    EXPECT_NE(found, std::string::npos) << w << " in order in:\n" << o;
    if (found != std::string::npos) at = found;
  }
  std::string bmp = slurp(shot);
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(le32(bmp, 18), 1280);

  std::ofstream(script) << "scene\njump\nscene\n";
  EXPECT_EQ(spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--script", script.string()}, err,
                  out),
            2);
  EXPECT_NE(slurp(err).find("console error jump: unknown command"), std::string::npos) << slurp(err);
  EXPECT_EQ(slurp(out).find("scene 0\nscene 0"), std::string::npos);
}

// A full-screen advert takes a scripted tap as it takes a finger's: the settings
// under the interstitial keep their choice, and the same tap lands once it closed.
TEST(GameWindow, AScriptedTapUnderAFullScreenAdvertReachesNothing) {
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  testing_support::TempDir dir;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  auto script = dir.path() / "qa.script";
  std::ofstream(script) << "wait 0.3\n"
                           "click mainmenu/SettingBtn\n"  // asks for an interstitial, which the host shows
                           "frames 10\n"
                           "click Setting/Window/TiltBtn\n"
                           "press Setting/Window/TiltBtn\n"
                           "pointer down 3 640 360\n"
                           "pointer up 3 640 360\n"
                           "prefs\n"
                           "wait 4\n"  // the advert closes by itself
                           "click Setting/Window/TiltBtn\n"
                           "prefs\n"
                           "quit\n";
  ASSERT_EQ(spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--script", script.string()}, err,
                  out),
            0)
      << slurp(err);
  std::string o = slurp(out);
  EXPECT_NE(o.find("click Setting/Window/TiltBtn ignored covered by host overlay\n"), std::string::npos) << o;
  EXPECT_NE(o.find("press Setting/Window/TiltBtn ignored covered by host overlay\n"), std::string::npos) << o;
  EXPECT_NE(o.find("pointer 3 took nothing under host overlay\n"), std::string::npos) << o;
  const size_t first = o.find("pref Control ");
  ASSERT_NE(first, std::string::npos) << o;
  EXPECT_EQ(o.substr(first, 15), "pref Control 0\n") << "the tap under the advert chose nothing\n" << o;
  const size_t second = o.find("pref Control ", first + 1);
  ASSERT_NE(second, std::string::npos) << o;
  EXPECT_EQ(o.substr(second, 15), "pref Control 2\n") << "the advert gone, the tap chooses tilt\n" << o;
}

// The window checks the content tables before its first scene, as the console does.
TEST(GameWindow, ADamagedContentTableStopsTheStartWithStatusTwo) {
  testing_support::TempDir dir;
  auto data = dir.path() / "content";
  std::filesystem::copy(std::filesystem::path(MA_SOURCE_DIR) / "content" / "data", data);
  std::ofstream(data / "trucks.json", std::ios::app) << "}";
  auto err = (dir.path() / "err").string();
  setenv("MA_CONTENT_DIR", data.c_str(), 1);
  int rc = spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "d").string(), "--frames", "2"}, err);
  unsetenv("MA_CONTENT_DIR");
  EXPECT_EQ(rc, 2);
  std::string e = slurp(err);
  EXPECT_NE(e.find("the content tables are damaged"), std::string::npos) << e;
  EXPECT_NE(e.find("trucks.json"), std::string::npos) << e;
}

// With no display SDL would fall back to a driver that shows nothing and the
// game would run on unseen: it must say so and stop with status 1.
TEST(GameWindow, WithoutADisplayItSaysSoAndExitsWithStatusOne) {
  testing_support::TempDir dir;
  auto err = (dir.path() / "err").string();
  EXPECT_EQ(spawn({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", MA_GAME_BINARY,
                   "--data-dir", (dir.path() / "data").string(), "--frames", "30"},
                  err),
            1)
      << slurp(err);
  EXPECT_NE(slurp(err).find("no display"), std::string::npos) << slurp(err);
  EXPECT_NE(slurp(err).find("--headless"), std::string::npos) << slurp(err);
}

}  // namespace
