// A decent player must be able to climb: the bot at the middling skill, with
// the truck a player has by then (content/progression.h) and a fresh store,
// wins each of the opening missions within five tries, one after another, on
// the shipped tables. (The sweep, tools/balance, measures the rates.)
#include <gtest/gtest.h>

#include "content/progression.h"
#include "gameplay/Autoplay.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

constexpr int kLastOpening = 5;
constexpr int kTries = 5;

struct AutoplayProgressTest : ArenaFixture {
  AutoplayProgressTest() { gameplay::setAutoplay(true); }
  ~AutoplayProgressTest() override {
    gameplay::setAutoplay(false);
    gameplay::setAutoplaySkill(gameplay::kMiddlingSkill, 1);
  }
};

TEST_F(AutoplayProgressTest, TheTruckOfTheDayWinsEachOpeningMissionWithinFiveTries) {
  const content::GarageTable garage = content::loadGarageTable();
  for (int mission = 0; mission <= kLastOpening; ++mission) {
    const int truck = content::progressionTruck(mission, garage);
    bool won = false;
    for (int attempt = 1; attempt <= kTries && !won; ++attempt) {
      SCOPED_TRACE(testing::Message() << "mission " << mission << ", truck " << truck << ", try " << attempt);
      gameplay::setAutoplaySkill(gameplay::kMiddlingSkill, static_cast<uint32_t>(attempt));
      startArena(mission, truck);
      while (!gc().gameover && sinceSetup() < 600.0) e().step();
      ASSERT_TRUE(gc().gameover) << "no outcome";
      won = GamePlayController::EnemyKilled == gc().missionTotalEnemies[mission];
      seconds(5.2f);
      EXPECT_TRUE(active(won ? "completePanal" : "failPanal"));
    }
    ASSERT_TRUE(won) << "mission " << mission << " lost " << kTries << " times with truck " << truck;
    // The win is what unlocks the next mission.
    EXPECT_EQ(prefs->getInt(progress::Mission), mission + 1);
  }
}

}  // namespace
}  // namespace arena_test
