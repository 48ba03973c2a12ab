// Mission 0 played headless through the automation console, from the real menu
// scene (which brings the bridge) into the arena: rams driven with `place` and
// `velocity`, and the outcome read back from the transcript.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/console.h"
#include "tests/support/console_run.h"
#include "tests/support/fixtures.h"

namespace {

std::vector<std::string> runScript(const std::string& script) {
  auto r = testing_support::runConsoleScript(script);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.lines;
}

// The lines that start with one of the prefixes, in transcript order; the ram
// trace is cut to its head, as the speeds depend on the simulation's detail.
std::vector<std::string> only(const std::vector<std::string>& lines, std::initializer_list<const char*> prefixes) {
  const std::string ramTrace = "log info  Player Velocity ";
  std::vector<std::string> out;
  for (auto& l : lines)
    for (auto* p : prefixes)
      if (l.rfind(p, 0) == 0) {
        out.push_back(l.rfind(ramTrace, 0) == 0 ? "ram" : l);
        break;
      }
  return out;
}

// Into mission 0 and through its 10 s tour to the briefing, which the player closes.
const std::string kIntoMission0 =
    "frames 1\n"
    "setpref MS 0\n"
    "load 1\n"
    "wait 10.1\n"
    "active objPanal\n"
    "timescale\n"
    "click objPanal/Close\n"
    "timescale\n";

// One ram: `who` starts 12 m from the other truck at 25 m/s; 0.75 s later both
// are parked far apart so nothing touches during the rest of the cool-down.
std::string ram(bool playerRams, bool park = true) {
  std::string s = playerRams ? "place Enemy0 0 1.6 0 180\n"
                               "place PlayerTruck 0 1.6 -12 0\n"
                               "velocity PlayerTruck 0 0 25\n"
                             : "place PlayerTruck 0 1.6 0 0\n"
                               "place Enemy0 0 1.6 12 180\n"
                               "velocity Enemy0 0 0 -25\n";
  s += "frames 45\n";
  if (park)
    s += "place Enemy0 0 1.6 60 0\n"
         "place PlayerTruck 0 1.6 -60 0\n"
         "wait 2.5\n";
  return s;
}

TEST(ArenaConsoleScript, MissionZeroWonByRamsPaysUnlocksAndShowsThePanel) {
  auto L = runScript(kIntoMission0 + ram(true) + ram(true) + ram(true, false) +
                     "value Player Health\n"
                     "prefs\n"
                     "wait 4.0\n"
                     "active completePanal\n"
                     "wait 1.0\n"
                     "active completePanal\n"
                     "timescale\n");
  auto flow = only(L, {"scene loaded", "active ", "timescale", "log info Dead", "log info  Player Velocity",
                       "pref PlayerCoins", "pref Mission", "log error", "log warning", "value "});
  std::vector<std::string> want = {
      "scene loaded 0", "scene loaded 1", "active objPanal 1", "timescale 0", "timescale 1",
      // Mission 0's rival has more than 100 and at most 150: three head-on rams
      // by the faster player (50 each) wreck it; the player loses 10 a ram.
      "ram", "ram", "ram", "log info Dead", "value Player Health 70",
      "pref Mission 1", "pref PlayerCoins 150",
      // 5 s after the win: the panel with its two adverts (the bridge traces them
      // as error lines; nothing else is an error).
      "active completePanal 0",
      "log error OnAdRequest------Type: ShowWaterFallPatch Param: 10001",
      "log error OnAdRequest------Type: ShowWaterFallInterstitialAd Param: 16",
      "active completePanal 1", "timescale 1"};
  EXPECT_EQ(flow, want);
  EXPECT_EQ(std::count(L.begin(), L.end(), "log info Dead"), 1);
}

TEST(ArenaConsoleScript, MissionZeroLostToRams) {
  auto L = runScript(kIntoMission0 + ram(false) + ram(false, false) +
                     "value Player Health\n"
                     "active failPanal\n"
                     "active completePanal\n"
                     "prefs\n");
  auto flow = only(L, {"log info  Player Velocity", "value ", "active failPanal", "active completePanal",
                       "pref PlayerCoins", "pref Mission", "log info Dead"});
  // Rammed head-on twice by the faster opponent: 50 each, the bar at 0 and the mission lost.
  std::vector<std::string> want = {"ram", "ram", "value Player Health 0", "active failPanal 1",
                                   "active completePanal 0", "pref Mission 0", "pref PlayerCoins 0"};
  EXPECT_EQ(flow, want);
}

// The console's keys and pad reach the truck by the devices' path (the
// arena's bindings), and `expect` holds the run to its answers: the first
// answer that differs ends it with status 3 and both answers.
TEST(ArenaConsoleScript, KeysAndPadDriveAndAnExpectThatDiffersEndsTheRun) {
  auto r = testing_support::runConsoleScript(kIntoMission0 +
                                             "key down up\n"
                                             "key down space\n"
                                             "frames 60\n"
                                             "field PlayerTruck throttleApplied\n"
                                             "axis Thruster\n"
                                             "key up space\n"
                                             "key up up\n"
                                             "frame 0.25\n"
                                             "expect axis Thruster = -1\n"
                                             "expect field PlayerTruck throttleApplied = 0\n"
                                             "pad down a\n"
                                             "pad axis leftx -1\n"
                                             "frames 30\n"
                                             "axis Thruster\n"
                                             "field PlayerTruck steer\n"
                                             "pad up a\n"
                                             "pad axis leftx 0\n"
                                             "frames 2\n"
                                             "expect pref MS = 0\n"
                                             "expect pref NoSuchKey = none\n"
                                             "expect axis Thruster = 1\n"
                                             "scene\n");
  EXPECT_EQ(r.status, 3) << r.err << r.transcript();
  EXPECT_TRUE(r.has("field PlayerTruck throttleApplied 1")) << r.transcript();
  EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "axis Thruster 1"), 2) << r.transcript();
  EXPECT_TRUE(r.has("field PlayerTruck steer -1")) << r.transcript();
  EXPECT_NE(r.err.find("expect failed axis Thruster: expected 1, got -1"), std::string::npos) << r.err;
  EXPECT_FALSE(r.has("scene 1")) << "nothing runs after the failed expect";
}

// A run recorded with --record replays to the same end: its own expect lines
// hold; with one of its inputs changed, the replay ends with status 3.
TEST(ArenaConsoleScript, ARecordedRunReplaysAndAnEditedOneFails) {
  testing_support::TempDir dir;
  const std::string file = (dir.path() / "run.txt").string();
  app::Options rec;
  rec.dataDir = dir.path() / "a";
  rec.scene = 1;
  rec.record = file;
  auto r = testing_support::runConsoleScript("wait 10.1\nclick objPanal/Close\nkey down up\nkey down left\nframes 90\n"
                                             "key up left\nkey down space\nframes 30\nkey up space\nframes 10\n",
                                             rec);
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(file);
  std::stringstream recorded;
  recorded << in.rdbuf();
  const std::string text = recorded.str();
  EXPECT_NE(text.find("key down left\n"), std::string::npos) << text.substr(0, 2000);
  EXPECT_NE(text.find("expect where PlayerTruck = "), std::string::npos);
  EXPECT_NE(text.find("expect field GamePlayController EnemyKilled = "), std::string::npos);

  app::Options play;
  play.dataDir = dir.path() / "b";
  play.scene = 1;
  std::ofstream(dir.path() / "replay.txt") << text;
  auto replay = testing_support::runConsoleScript(text, play);
  EXPECT_EQ(replay.status, 0) << replay.err;

  std::string edited = text;
  edited.replace(edited.find("key down left\n"), 14, "key down right\n");
  app::Options again = play;
  again.dataDir = dir.path() / "c";
  auto bad = testing_support::runConsoleScript(edited, again);
  EXPECT_EQ(bad.status, 3) << bad.err;
  EXPECT_NE(bad.err.find("expect failed where PlayerTruck: expected "), std::string::npos) << bad.err;
}

}  // namespace
