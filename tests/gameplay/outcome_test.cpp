/*
 * Checks how a mission ends: won when the kill count equals the mission's target, lost when the
 * player's health bar reads zero, and never decided by the clock. A test starts an arena, gets
 * past the briefing where play is needed, and writes the deciding value straight into the game's
 * state instead of fighting for it. It then steps frames and reads the controller, the panels and
 * the saved coins and mission. The order matters, because a written value has no effect until a
 * frame has run.
 */
#include "engine/vehicle/truck_controller.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

struct OutcomeTest : ArenaFixture {
  bool playerControl() { return gc().playerCarObj->getComponent<eng::TruckController>()->control; }
  // Read from the saved preferences, so the checks see what was stored, not a figure held by the
  // controller.
  int coins() { return prefs->getInt(progress::PlayerCoins); }
};

TEST_F(OutcomeTest, KillTargetIsMetByExactEqualityOnly) {
  startArena(1);  // target 2
  auto& g = gc();
  playFromBriefing();
  GamePlayController::EnemyKilled = 1;
  frames(2);
  EXPECT_FALSE(g.gameover);
  GamePlayController::EnemyKilled = 3;  // past the target: never equal, never won
  frames(2);
  EXPECT_FALSE(g.gameover);
  // Coming back down from 3 to 2 wins at once: passing the target leaves no mark behind.
  GamePlayController::EnemyKilled = 2;
  frames(1);
  EXPECT_TRUE(g.gameover);
  EXPECT_EQ(coins(), 150);
}

TEST_F(OutcomeTest, ZeroTargetIsWonInTheFirstFrameDuringTheIntro) {
  prefs->setInt(progress::MS, 0);
  // Loading and the first frame are separate steps here, so the target can be zeroed in between;
  // no kills then already equals the target.
  e().loadSceneNow(1);
  gc().missionTotalEnemies[0] = 0;  // a scene value, before set-up runs
  frames(1);
  EXPECT_TRUE(gc().gameover);
  EXPECT_EQ(coins(), 150);
  EXPECT_TRUE(active("cameraIntro"));
  // The intro does not look at the outcome: the hand-over still comes in full.
  seconds(10.1f);
  EXPECT_FALSE(active("cameraIntro"));
  EXPECT_TRUE(active("objPanal"));
}

TEST_F(OutcomeTest, WinPaysUnlocksTakesControlAndShowsThePanelFiveSecondsLater) {
  struct Case {
    // The saved mission becomes the larger of itself and mission + 1: 3 with 2 saved gives 4,
    // while 3 with 7 saved stays 7, so replaying an old mission locks nothing again.
    int mission, savedMission, wantMission;
  } cases[] = {{3, 2, 4}, {3, 7, 7}, {0, 0, 1}, {5, 5, 6}};
  for (auto& c : cases) {
    SCOPED_TRACE("mission " + std::to_string(c.mission) + " saved Mission " + std::to_string(c.savedMission));
    prefs->setInt(progress::Mission, c.savedMission);
    prefs->setInt(progress::PlayerCoins, 1000);
    startArena(c.mission);
    auto& g = gc();
    playFromBriefing();
    float clock = g.gameTime;
    GamePlayController::EnemyKilled = g.missionTotalEnemies[c.mission];
    frames(1);
    EXPECT_TRUE(g.gameover);
    EXPECT_TRUE(g.won());
    EXPECT_EQ(coins(), 1150);
    EXPECT_EQ(prefs->getInt(progress::Mission), c.wantMission);
    EXPECT_FALSE(playerControl());
    EXPECT_TRUE(g.AiCars[0]->getComponent<eng::TruckController>()->control);
    // 4.9 s stops just short of the five-second delay, and the 0.2 s further on lands just past
    // it.
    runUntil(sinceSetup() + 4.9);
    EXPECT_FALSE(active("completePanal"));
    EXPECT_TRUE(g.gameStarted);
    EXPECT_LT(g.gameTime, clock - 4.8f);  // the clock runs on for the 5 s
    runUntil(sinceSetup() + 0.2);
    EXPECT_TRUE(active("completePanal"));
    EXPECT_FALSE(g.gameStarted);
    float shown = g.gameTime;
    frames(30);
    EXPECT_EQ(g.gameTime, shown);
    // The clock stopped because play ended, not because time was frozen.
    EXPECT_EQ(e().time().timeScale, 1.f);
    EXPECT_EQ(coins(), 1150);  // paid once
  }
}

TEST_F(OutcomeTest, WinAtTheEdgeOf32BitsHoldsCoinsAndMissionAtTheLimit) {
  struct Case {
    // 2147483600 + 150 would pass the 32-bit limit by 103, so the coins stop at 2147483647.
    // Mission + 1 is held at the same limit.
    int32_t coins, mission, savedMission;
    int32_t wantCoins, wantMission, wantNext;
  } cases[] = {
      {2147483600, 3, 2, 2147483647, 4, 4},
      {2147483647, 2147483647, 5, 2147483647, 2147483647, 2147483647},
      {1000, 2147483647, 2147483647, 1150, 2147483647, 2147483647},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("coins " + std::to_string(c.coins) + " MS " + std::to_string(c.mission));
    prefs->setInt(progress::PlayerCoins, c.coins);
    prefs->setInt(progress::Mission, c.savedMission);
    startArena(c.mission);
    auto& g = gc();
    playFromBriefing();
    // The target is looked up through tableMission(), since a mission number of 2147483647 cannot
    // index the table itself.
    GamePlayController::EnemyKilled = g.missionTotalEnemies[g.tableMission()];
    frames(1);
    ASSERT_TRUE(g.gameover);
    EXPECT_EQ(coins(), c.wantCoins);
    EXPECT_EQ(prefs->getInt(progress::Mission), c.wantMission);
    runUntil(sinceSetup() + 5.1);
    ASSERT_TRUE(active("completePanal"));
    g.OnClickNext();
    // Read before another frame runs, so the click itself must have stored it.
    EXPECT_EQ(prefs->getInt(progress::MS), c.wantNext);
    frames(1);
  }
}

TEST_F(OutcomeTest, LossIsSeenOneFrameAfterTheBarReadsZero) {
  struct Case {
    float health;
    bool loses;
  } cases[] = {{0.f, true}, {-35.f, true}, {0.5f, false}};
  for (auto& c : cases) {
    SCOPED_TRACE("health " + std::to_string(c.health));
    startArena(0);
    auto& g = gc();
    playFromBriefing();
    frames(1);
    g.cM->Health = c.health;
    frames(1);  // the bar takes the health at the end of this frame's update
    // The bar stops at zero: health -35 shows 0, while 0.5 shows 0.5 and keeps the mission going.
    EXPECT_EQ(g.playerHealth->value(), std::max(c.health, 0.f));
    EXPECT_FALSE(g.gameover);
    frames(1);
    EXPECT_EQ(g.gameover, c.loses);
    EXPECT_EQ(g.lost(), c.loses);
    EXPECT_FALSE(g.won());
    EXPECT_EQ(active("failPanal"), c.loses);
    if (!c.loses) continue;
    EXPECT_FALSE(g.gameStarted);
    EXPECT_FALSE(playerControl());
    EXPECT_TRUE(g.AiCars[0]->getComponent<eng::TruckController>()->control);  // opponents keep theirs
    EXPECT_EQ(e().time().timeScale, 1.f);
    EXPECT_EQ(coins(), 0);
    // Longer than the five seconds after which a win would show its panel.
    seconds(6.f);
    EXPECT_FALSE(active("completePanal"));
    // The rivals may still wreck one another: a lost mission stays lost.
    GamePlayController::EnemyKilled = g.missionTotalEnemies[0];
    frames(1);
    EXPECT_TRUE(g.lost());
    EXPECT_FALSE(g.won());
  }
}

TEST_F(OutcomeTest, WinBeatsALossInTheSameFrame) {
  startArena(0);
  auto& g = gc();
  playFromBriefing();
  g.cM->Health = -10.f;
  frames(1);  // the bar now shows 0
  // Set between frames, so the next one finds both the target met and the bar at zero.
  GamePlayController::EnemyKilled = 1;
  frames(1);
  EXPECT_TRUE(g.gameover);
  EXPECT_TRUE(g.won());
  EXPECT_FALSE(g.lost());
  EXPECT_EQ(coins(), 150);
  EXPECT_FALSE(active("failPanal"));
  seconds(5.1f);
  EXPECT_TRUE(active("completePanal"));
  EXPECT_FALSE(active("failPanal"));
}

TEST_F(OutcomeTest, TheClockNeverDecides) {
  startArena(0);
  auto& g = gc();
  // Not during the intro or the briefing.
  runUntil(10.5);
  EXPECT_EQ(g.gameTime, g.missionTime[0]);
  g.SetActiveFalse(g.objPanal.get());
  // Half a second left and two seconds played carry the clock past its end.
  g.gameTime = 0.5f;
  seconds(2.f);
  EXPECT_LE(g.gameTime, 0.f);
  EXPECT_FALSE(g.gameover);
  EXPECT_TRUE(g.gameStarted);
  // The label keeps the last value it showed.
  std::string last = g.gameTimeText->text;
  EXPECT_EQ(last, "00.0");
  frames(10);
  EXPECT_EQ(g.gameTimeText->text, last);
  // Kills still count and a win still pays.
  GamePlayController::EnemyKilled = 1;
  frames(1);
  EXPECT_TRUE(g.gameover);
  EXPECT_EQ(coins(), 150);
}

TEST_F(OutcomeTest, ClockStandsStillWhilePausedAndShowsTheTimeLeft) {
  startArena(0);
  auto& g = gc();
  playFromBriefing();
  seconds(1.f);
  EXPECT_NEAR(g.gameTime, 119.f, 0.05f);
  g.OnClickPause();
  float held = g.gameTime;
  seconds(3.f);
  // Exact equality holds because nothing is taken off during a pause; the running clock is
  // compared with a tolerance.
  EXPECT_EQ(g.gameTime, held);
  g.OnClickResume();
  seconds(0.5f);
  // The three paused seconds are not made up afterwards: only the half second since resuming
  // counts.
  EXPECT_NEAR(g.gameTime, held - 0.5f, 0.05f);
  EXPECT_EQ(g.gameTimeText->text.size(), 5u);  // "118.x"
}

}  // namespace
}  // namespace arena_test
