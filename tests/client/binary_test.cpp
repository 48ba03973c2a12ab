// The game binary in its window: a counted run that saves its last frame.
#include <sys/stat.h>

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

int32_t be32(const std::string& s, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
                              static_cast<uint8_t>(s[at + 1]) << 16 | static_cast<uint8_t>(s[at + 2]) << 8 |
                              static_cast<uint8_t>(s[at + 3]));
}

// A screenshot is a PNG unless its name asks for another format, and it goes
// only into a plain file: a FIFO in its place is refused at once (it used to
// hold the window until something read it), as is a folder.
TEST(GameWindow, ScreenshotsArePngAndOnlyGoIntoPlainFiles) {
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  testing_support::TempDir dir;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  const auto png = dir.path() / "menu.png", fifo = dir.path() / "fifo.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto script = dir.path() / "qa.script";
  std::ofstream(script) << "frames 2\nscreenshot " << png.string() << "\nquit\n";
  ASSERT_EQ(spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--script", script.string()}, err,
                  out),
            0)
      << slurp(err);
  const std::string bytes = slurp(png);
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(bytes, 16), 1280);
  EXPECT_EQ(be32(bytes, 20), 720);
  for (const auto& target : {fifo, dir.path()}) {
    std::ofstream(script) << "frames 2\nscreenshot " << target.string() << "\nquit\n";
    EXPECT_EQ(spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--script", script.string()},
                    err, out),
              2)
        << target;
    EXPECT_NE(slurp(err).find("cannot write " + target.string()), std::string::npos) << slurp(err);
  }
}

// A player's run leaves its log in the XDG state folder, the window's own lines in it.
TEST(GameWindow, ARunLeavesItsLogFileInTheStateFolder) {
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  testing_support::TempDir dir;
  const char* old = std::getenv("XDG_STATE_HOME");
  const std::string kept = old ? old : "";
  ::setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
  const int rc = spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--frames", "3"},
                       (dir.path() / "err").string());
  if (old)
    ::setenv("XDG_STATE_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
  ASSERT_EQ(rc, 0) << slurp(dir.path() / "err");
  std::vector<std::filesystem::path> logs;
  for (auto& f : std::filesystem::directory_iterator(dir.path() / "state" / "monster-arena")) logs.push_back(f.path());
  ASSERT_EQ(logs.size(), 1u);
  const std::string text = slurp(logs[0]);
  EXPECT_NE(text.find("[info] window: "), std::string::npos) << text;
  EXPECT_NE(slurp(dir.path() / "err").find("log file: " + logs[0].string()), std::string::npos);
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

// A newcomer's first minute in the window: settings, Play, a mission, pause,
// resume and the result each ask for an interstitial, as the game always does;
// the host simulator paces them as advert mediation does, so one shows in the
// minute and the others are refused at once without holding up a single tap.
TEST(GameWindow, AFirstMinuteOfTapsSeesAtMostOneInterstitial) {
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  testing_support::TempDir dir;
  auto out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  auto script = dir.path() / "first-minute.script";
  const std::string ram = "place Enemy0 0 1.6 0 180\n"
                          "place PlayerTruck 0 1.6 -12 0\n"
                          "velocity PlayerTruck 0 0 25\n"
                          "frames 45\n";
  const std::string apart = "place Enemy0 0 1.6 60 0\n"
                            "place PlayerTruck 0 1.6 -60 0\n"
                            "wait 2.5\n";
  std::ofstream(script) << "wait 0.3\n"
                           "click mainmenu/SettingBtn\n"
                           "wait 4\n"  // the one interstitial that shows closes by itself
                           "click Setting/Window/CloseBtn\n"
                           "wait 1.1\n"
                           "click mainmenu/PlayBtn\n"
                           "wait 1.1\n"
                           "click VehicalSelection/NextBtn\n"
                           "wait 1.1\n"
                           "click LevelSelection/Panel1/Mission0\n"
                           "wait 1\n"
                           "click IntroSkip\n"
                           "frames 2\n"
                           "click objPanal/Close\n"
                           "wait 1\n"
                           "click gamePlayBtn/PauseButton\n"
                           "wait 1\n"
                           "click pausePanal/Resume\n"
                           "wait 1\n"
                        << ram << apart << ram << apart << ram
                        << "wait 5.5\n"
                           "active completePanal\n"
                           "click completePanal/Next\n"
                           "frames 2\n"
                           "scene\n"
                           "quit\n";
  ASSERT_EQ(spawn({MA_GAME_BINARY, "--data-dir", (dir.path() / "data").string(), "--script", script.string()}, err,
                  out),
            0)
      << slurp(err);
  const std::string o = slurp(out);
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = o.find(what); at != std::string::npos; at = o.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_NE(o.find("active completePanal 1\n"), std::string::npos) << o;
  EXPECT_NE(o.find("scene 0\n"), std::string::npos) << "Next took the player back to the menu\n" << o;
  EXPECT_EQ(o.find(" ignored "), std::string::npos) << "every tap landed\n" << o;
  EXPECT_GE(count("host showWaterFallInterstitialAd [16]"), 6) << "the game's calls are unchanged\n" << o;
  EXPECT_EQ(count("QXtavix_onAdShow:{\"type\":\"interstitial\""), 1) << o;
  EXPECT_GE(count("QXtavix_onAdFailed:{\"type\":\"interstitial\",\"param\":\"16\",\"msg\":\"frequency capped\"}"), 5)
      << o;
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
