// A decent player must be able to climb: the bot, with the truck a player has by
// then (content/progression.h) and a fresh store, wins the opening missions one
// after another on the shipped tables.
#include <gtest/gtest.h>

#include "content/progression.h"
#include "gameplay/Autoplay.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

struct AutoplayProgressTest : ArenaFixture {
  AutoplayProgressTest() { gameplay::setAutoplay(true); }
  ~AutoplayProgressTest() override { gameplay::setAutoplay(false); }
};

TEST_F(AutoplayProgressTest, TheTruckOfTheDayWinsTheOpeningMissionsInTurn) {
  const content::GarageTable garage = content::loadGarageTable();
  for (int mission = 0; mission <= 5; ++mission) {
    const int truck = content::progressionTruck(mission, garage);
    SCOPED_TRACE(testing::Message() << "mission " << mission << ", truck " << truck);
    startArena(mission, truck);
    while (!gc().gameover && sinceSetup() < 400.0) e().step();
    ASSERT_TRUE(gc().gameover) << "no outcome";
    EXPECT_EQ(GamePlayController::EnemyKilled, gc().missionTotalEnemies[mission]);
    EXPECT_GE(gc().cM->Health, 0.f);
    // The win is what unlocks the next mission.
    EXPECT_EQ(prefs->getInt(progress::Mission), mission + 1);
    seconds(5.2f);
    EXPECT_TRUE(active("completePanal"));
    EXPECT_FALSE(active("failPanal"));
  }
}

}  // namespace
}  // namespace arena_test
