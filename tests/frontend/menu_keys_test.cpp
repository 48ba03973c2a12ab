// The real menus walked headless by the console's keys and pad, which take the
// same path as the window's devices: the focus moves, Enter and A tap it, and a
// recording of the walk replays to the mission it started.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/console_run.h"
#include "tests/support/fixtures.h"

namespace {

std::string tap(const std::string& device, const std::string& name) {
  return device + " down " + name + "\n" + device + " up " + name + "\n";
}

// From the main menu through the garage and the mission list into mission 1.
// `probe` runs after each step (a query, or nothing when recording).
std::string walk(const std::string& probe) {
  std::string s = "wait 1\n";  // the opening fade takes no taps
  for (const auto& [device, name] : std::vector<std::pair<std::string, std::string>>{
           {"key", "tab"}, {"key", "down"}, {"pad", "dpright"}, {"key", "up"}})
    s += tap(device, name) + probe;
  s += tap("key", "return") + "wait 1\n";
  for (int i = 0; i < 3; ++i) s += tap("key", "tab");  // the dimmed < on the first truck takes no focus
  s += probe + tap("pad", "a") + "wait 1\n" + tap("key", "tab") + probe + tap("key", "keypad enter") + "wait 10\n";
  return s;
}

TEST(MenuKeys, TheConsolesKeysAndPadMoveTheFocusAndTapIt) {
  auto r = testing_support::runConsoleScript(walk("focus\n") + "scene\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> focus;
  for (const auto& l : r.lines)
    if (l.rfind("focus ", 0) == 0) focus.push_back(l.substr(6));
  // Tab takes the first control; the arrows and the d-pad go by direction.
  const std::vector<std::string> want = {
      "MenuCanvas/mainmenu/PlayBtn",        "MenuCanvas/mainmenu/MoreGamesBtn",
      "MenuCanvas/mainmenu/RateUsBtn",      "MenuCanvas/mainmenu/PlayBtn",
      "MenuCanvas/VehicalSelection/NextBtn", "MenuCanvas/LevelSelection/Panel1/Mission0"};
  EXPECT_EQ(focus, want) << r.transcript();
  // Enter on PLAY opened the garage, A on SELECT the missions, the keypad's Enter the mission.
  EXPECT_TRUE(r.has("scene loaded 1")) << r.transcript();
  EXPECT_EQ(r.lines.back(), "scene 1");
}

TEST(MenuKeys, ARecordedWalkThroughTheMenusReplaysAndAnEditedOneFails) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "walk.txt";
  app::Options rec;
  rec.dataDir = dir.path() / "a";
  rec.record = file.string();
  ASSERT_EQ(testing_support::runConsoleScript(walk(""), rec).status, 0);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  const std::string recorded = text.str();
  // The keys are the run's input; the taps the focus made of them are not written twice.
  EXPECT_NE(recorded.find("\nkey down keypad enter\n"), std::string::npos) << recorded.substr(0, 1500);
  EXPECT_EQ(recorded.find("pointer "), std::string::npos) << recorded.substr(0, 1500);
  EXPECT_NE(recorded.find("\nexpect scene = 1\n"), std::string::npos);

  app::Options play;
  play.dataDir = dir.path() / "b";
  auto replay = testing_support::runConsoleScript(recorded, play);
  EXPECT_EQ(replay.status, 0) << replay.err;

  // One Tab fewer in the garage: Enter lands on another control, the mission never starts.
  std::string edited = recorded;
  const size_t next = edited.find("key down tab\nkey up tab\n", edited.find("key down return\n"));
  ASSERT_NE(next, std::string::npos);
  edited.erase(next, 24);
  play.dataDir = dir.path() / "c";
  auto bad = testing_support::runConsoleScript(edited, play);
  EXPECT_EQ(bad.status, 3) << bad.err;
  EXPECT_NE(bad.err.find("expect failed scene: expected 1, got 0"), std::string::npos) << bad.err;
}

}  // namespace
