// The autoplay bot plays whole missions on the real arena and physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/console.h"
#include "tests/support/console_run.h"
#include "engine/vehicle/vehicle.h"
#include "gameplay/Autoplay.h"
#include "gameplay/MonsterTruckhelper.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

struct AutoplayTest : ArenaFixture {
  AutoplayTest() { gameplay::setAutoplay(true); }
  ~AutoplayTest() override { gameplay::setAutoplay(false); }
  // Runs until the outcome is decided or `limit` seconds of game time pass.
  bool playOut(double limit) {
    while (!gc().gameover && sinceSetup() < limit) e().step();
    return gc().gameover;
  }
};

TEST_F(AutoplayTest, WinsMissionZeroWithEveryTruck) {
  for (int truck = 0; truck < 8; ++truck) {
    SCOPED_TRACE(testing::Message() << "truck " << truck);
    prefs->setInt(progress::PlayerCoins, 0);
    log.clear();
    startArena(0, truck);
    ASSERT_NE(gc().playerCarObj->getComponent<gameplay::Autoplay>(), nullptr);
    ASSERT_TRUE(playOut(240.0)) << "no outcome";
    EXPECT_EQ(GamePlayController::EnemyKilled, 1);
    EXPECT_TRUE(log.contains("Dead"));
    EXPECT_GT(gc().cM->Health, 0.f);
    EXPECT_EQ(prefs->getInt(progress::PlayerCoins), 150);
    EXPECT_GE(prefs->getInt(progress::Mission), 1);
    seconds(5.2f);
    EXPECT_TRUE(active("completePanal"));
  }
}

TEST_F(AutoplayTest, ClosesTheBriefingAndBoostsOnStraightRuns) {
  startArena(2);
  int briefingFrames = 0;
  bool boosted = false;
  while (!gc().gameover && sinceSetup() < 120.0 && !boosted) {
    e().step();
    if (active("objPanal")) ++briefingFrames;
    boosted = axis("Thruster") > 0.f;
  }
  ASSERT_TRUE(boosted);
  // The panel opens after the frame's updates; the bot closes it in the next one.
  EXPECT_EQ(briefingFrames, 1);
  EXPECT_TRUE(gc().gameStarted);
  EXPECT_EQ(e().time().timeScale, 1.f);
  e().step(1.f / 50.f);
  for (auto& t : gc().playerCarObj->getComponent<gameplay::MonsterTruckhelper>()->thrusters)
    EXPECT_TRUE(t->running());
  // The bot boosts as a source of its own: the nitro button stays let go.
  EXPECT_FALSE(gc().NosPressed);
  bool botHolds = false;
  for (const auto& v : eng::Input::of(e()).axisValues("Thruster"))
    botHolds = botHolds || (v.source == eng::InputSource::bot() && v.held && v.value == 1.f);
  EXPECT_TRUE(botHolds);
}

TEST_F(AutoplayTest, PlaysCrowdedMissionsToAnOutcome) {
  for (int mission : {6, 10}) {
    SCOPED_TRACE(testing::Message() << "mission " << mission);
    startArena(mission);
    ASSERT_TRUE(playOut(600.0)) << "no outcome after 600 s";
    seconds(5.2f);
    bool won = GamePlayController::EnemyKilled == gc().missionTotalEnemies[mission];
    EXPECT_EQ(gc().won(), won);
    EXPECT_EQ(gc().lost(), !won);
    EXPECT_TRUE(active(won ? "completePanal" : "failPanal"));
  }
}

// Mission 6's table asks for five wrecks of its six rivals: the bot, in the
// truck a climbing player has by then, wins with one rival still driving.
TEST_F(AutoplayTest, MissionSixIsWonWithFiveWrecksOfSix) {
  prefs->setInt(progress::PlayerCoins, 0);
  startArena(6, 5);
  ASSERT_EQ(gc().numberofcars, 6);
  ASSERT_TRUE(playOut(600.0)) << "no outcome after 600 s";
  EXPECT_EQ(GamePlayController::EnemyKilled, 5);
  EXPECT_GT(gc().cM->Health, 0.f);
  int alive = 0;
  for (int j = 0; j < 6; ++j) alive += gc().AiCars[size_t(j)].alive() ? 1 : 0;
  EXPECT_EQ(alive, 1);
  seconds(5.2f);
  EXPECT_TRUE(active("completePanal"));
  EXPECT_FALSE(active("failPanal"));
  EXPECT_EQ(prefs->getInt(progress::PlayerCoins), 150);
}

// From a fresh store through the menus to mission 0; the bot does the rest.
TEST(AutoplayScript, WinsMissionZeroFromAFreshStore) {
  app::Options o;
  o.autoplay = true;
  // The bot wins mission 0 about four games in five; seed 2's game is one it
  // wins (how often it wins is the balance tool's business, not this test's).
  o.seed = 2;
  // Each tap waits for the menu's fade and loading overlay to go, as a player's would.
  auto run = testing_support::runConsoleScript("wait 0.3\n"
                         "click mainmenu/PlayBtn\n"
                         "wait 1.1\n"
                         "click VehicalSelection/NextBtn\n"
                         "wait 1.1\n"
                         "click LevelSelection/Panel1/Mission0\n"
                         "frames 2\n"
                         "scene\n"
                         "wait 60\n"
                         "active completePanal\n"
                         "prefs\n", o);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(gameplay::autoplay());  // the run's switch ends with the run
  const std::vector<std::string>& L = run.lines;
  const std::string transcript = [&] {
    std::string t;
    for (auto& l : L) t += l + "\n";
    return t;
  }();
  auto at = [&](const std::string& line) { return std::find(L.begin(), L.end(), line) - L.begin(); };
  const long end = static_cast<long>(L.size());
  EXPECT_LT(at("scene 1"), end);
  EXPECT_LT(at("log info Dead"), end) << transcript;
  EXPECT_LT(at("scene 1"), at("log info Dead"));
  EXPECT_LT(at("log info Dead"), at("active completePanal 1"));
  EXPECT_LT(at("active completePanal 1"), at("pref PlayerCoins 150"));
  EXPECT_LT(at("pref Mission 1"), end);
  for (auto& l : L) EXPECT_EQ(l.find("MissingReference"), std::string::npos) << l;
}

TEST(AutoplaySwitch, OffUnlessSwitchedOn) {
  EXPECT_FALSE(gameplay::autoplay());
  gameplay::setAutoplay(true);
  EXPECT_TRUE(gameplay::autoplay());
  gameplay::setAutoplay(false);
  EXPECT_FALSE(gameplay::autoplay());
}

struct NoAutoplayTest : ArenaFixture {};

TEST_F(NoAutoplayTest, PlayerTruckHasNoBotAndTheBriefingWaits) {
  startArena(0);
  EXPECT_EQ(gc().playerCarObj->getComponent<gameplay::Autoplay>(), nullptr);
  EXPECT_EQ(gc().playerCarObj->getComponent<eng::AIDriver>(), nullptr);
  runUntil(12.0);
  EXPECT_TRUE(active("objPanal"));
  EXPECT_EQ(e().time().timeScale, 0.f);
}

}  // namespace
}  // namespace arena_test
