// The player's answers on the simulated host's own screen (its "Quit?" dialog)
// given through the console's `host` command, as the window's overlay gives a
// tap there: the game goes on or ends, a recording keeps the answers, and what
// a game that ended itself came to is still checked by the expect lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/console_run.h"
#include "tests/support/fixtures.h"

namespace {

app::Options windowLikeHost() {
  app::Options o;
  o.host.autoAds = true;
  o.host.askBeforeQuit = true;
  return o;
}

const std::string kQuitNoThenYes =
    "wait 1\n"
    "key back\n"
    "frames 5\n"
    "host quit no\n"
    "frames 5\n"
    "scene\n"
    "key back\n"
    "frames 2\n"
    "host quit yes\n"
    "frames 5\n";

TEST(HostAnswers, NoKeepsTheGameYesEndsItAndOnlyExpectLinesRunAfter) {
  auto r = testing_support::runConsoleScript(kQuitNoThenYes + "scene\nexpect scene = 0\nexpect pref VS = 7\n",
                                             windowLikeHost());
  EXPECT_EQ(r.status, 3) << r.err << r.transcript();
  EXPECT_TRUE(r.has("scene 0")) << "no: the game goes on";
  EXPECT_TRUE(r.has("app quit")) << r.transcript();
  EXPECT_EQ(r.lines.back(), "app quit") << "the query after the end is skipped";
  EXPECT_NE(r.err.find("expect failed pref VS: expected 7, got 0"), std::string::npos) << r.err;
}

TEST(HostAnswers, TheCommandRefusesWhatNoHostScreenOffers) {
  for (const char* line : {"host close poster 3", "host quit maybe", "host watch rewardVideo", "host close patch x"}) {
    auto r = testing_support::runConsoleScript(std::string(line) + "\n", windowLikeHost());
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_EQ(r.err.rfind(std::string("console error ") + line + ": ", 0), 0u) << r.err;
  }
}

TEST(HostAnswers, ARecordingKeepsTheAnswersAndItsReplayEndsTheSameWay) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "quit.txt";
  app::Options rec = windowLikeHost();
  rec.dataDir = dir.path() / "a";
  rec.record = file.string();
  ASSERT_EQ(testing_support::runConsoleScript(kQuitNoThenYes, rec).status, 0);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  const std::string recorded = text.str();
  const size_t no = recorded.find("\nhost quit no\n"), yes = recorded.find("\nhost quit yes\n");
  ASSERT_NE(no, std::string::npos) << recorded.substr(0, 1500);
  ASSERT_NE(yes, std::string::npos);
  EXPECT_LT(no, yes);
  // Its head names the host the replay needs.
  EXPECT_NE(recorded.find("--ads auto --ask-before-quit"), std::string::npos) << recorded.substr(0, 400);
  EXPECT_NE(recorded.find("\nexpect pref VS = 0\n"), std::string::npos);

  app::Options play = windowLikeHost();
  play.dataDir = dir.path() / "b";
  auto replay = testing_support::runConsoleScript(recorded, play);
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_TRUE(replay.has("app quit"));

  // The expect lines after the end are checked, not skipped: a changed start fails them.
  std::string edited = recorded;
  const size_t vs = edited.find("\nexpect scene = 0\n");
  ASSERT_NE(vs, std::string::npos);
  edited.insert(vs + 1, "setpref VS 2\n");
  play.dataDir = dir.path() / "c";
  auto bad = testing_support::runConsoleScript(edited, play);
  EXPECT_EQ(bad.status, 3) << bad.err;
  EXPECT_NE(bad.err.find("expect failed pref VS: expected 0, got 2"), std::string::npos) << bad.err;
}

}  // namespace
