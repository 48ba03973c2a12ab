// A full-screen advert covers the game as it does on a phone, where the game's
// activity is paused under it: the console's frames go on, the host's clock
// with them, but the game steps no frame until the advert has closed.
#include <gtest/gtest.h>

#include "tests/support/console_run.h"

namespace {

TEST(CoveredGame, TheMissionClockStandsStillUnderAnInterstitialAndRunsAfterItsClose) {
  app::Options o;
  o.headless = true;
  o.host.autoAds = true;
  o.host.interstitialInterval = 0;  // every panel's interstitial shows, the pause's too
  auto run = testing_support::runConsoleScript(
      "frames 1\n"
      "wait 0.3\n"
      // each panel's interstitial holds the menu for its 3 s, then the fade
      "click mainmenu/PlayBtn\n"
      "wait 4.1\n"
      "click VehicalSelection/NextBtn\n"
      "wait 4.1\n"
      "click LevelSelection/Panel1/Mission0\n"
      "wait 3.5\n"
      "wait 10.1\n"
      "click objPanal/Close\n"
      "wait 1\n"
      "click gamePlayBtn/PauseButton\n"
      // the pause's own interstitial closes after 3 s of the host's time
      "wait 3.5\n"
      "click pausePanal/Resume\n"
      "frames 1\n"
      "text gameTimeText\n"
      "timescale\n"
      "wait 2\n"
      "text gameTimeText\n"
      "wait 1.5\n"
      "text gameTimeText\n",
      o);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> clock;
  for (const auto& l : run.lines)
    if (l.rfind("text gameTimeText ", 0) == 0) clock.push_back(l.substr(18));
  ASSERT_EQ(clock.size(), 3u);
  EXPECT_EQ(clock[0], clock[1]) << "two seconds under the advert: the clock stood still";
  EXPECT_NE(clock[1], clock[2]) << "after the close it runs again";
  EXPECT_TRUE(run.has("timescale 1")) << "the game's own time scale is left alone";
}

}  // namespace
