#include <glm/geometric.hpp>

#include "gameplay/MapCanvasController.h"
#include "content/arena_tables.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/mission_lineups.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

using eng::GameObject;

struct SetupTest : ArenaFixture {};

// Which template each slot got, read back from the object's name.
std::vector<std::string> lineupNames(GamePlayController& g) {
  std::vector<std::string> out;
  for (auto& car : g.AiCars) out.push_back(car ? car->name() : "-");
  return out;
}

TEST_F(SetupTest, LineUpsCreateTheTableTrucksAtTheirStartPoints) {
  struct Case {
    int mission;
    std::vector<std::string> slots;
  } cases[] = {
      {0, {"Enemy0", "-", "-", "-", "-", "-"}},
      {6, {"Enemy3", "Enemy4", "Enemy4", "Enemy5", "Enemy5", "Enemy6"}},
      {7, {"Enemy3", "Enemy3", "Enemy4", "Enemy5", "Enemy5", "-"}},
      {9, {"Enemy1", "Enemy5", "Enemy4", "Enemy5", "Enemy3", "Enemy5"}},
      {10, {"Enemy1", "Enemy5", "Enemy4", "Enemy5", "Enemy3", "Enemy5"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("mission " + std::to_string(c.mission));
    startArena(c.mission);
    auto& g = gc();
    EXPECT_EQ(lineupNames(g), c.slots);
    int count = 0;
    for (auto& s : c.slots) count += s != "-";
    EXPECT_EQ(g.numberofcars, count);
    // One object per slot (a template used twice gives two trucks), plus the player.
    EXPECT_EQ(e().findObjectsOfType<gameplay::EnemyCollision>().size(), size_t(count));
    for (int j = 0; j < count; ++j) {
      GameObject* car = g.AiCars[j].get();
      EXPECT_TRUE(car->compareTag("Enemy"));
      EXPECT_EQ(car->parent(), nullptr);
      for (int k = 0; k < j; ++k) EXPECT_NE(car, g.AiCars[k].get());
      // Created at start point j (read at set-up, before the first physics step).
      EXPECT_LT(glm::length(car->position() - g.AiStartingRef[j]->position()), 0.5f) << "slot " << j;
      EXPECT_NEAR(car->heading(), g.AiStartingRef[j]->heading(), 1.f) << "slot " << j;
    }
    ASSERT_TRUE(g.playerCarObj);
    EXPECT_EQ(g.playerCarObj->name(), "PlayerTruck");
    EXPECT_LT(glm::length(g.playerCarObj->position() - g.PlayerStartingRef->position()), 0.5f);
  }
}

TEST_F(SetupTest, SetUpShowsClockAndObjectiveAndPointsEverythingAtThePlayer) {
  prefs->setInt(progress::PlayerCoins, 40);
  gameplay::GamePlayController::EnemyKilled = 5;  // left over from an earlier mission
  startArena(2, 3);
  auto& g = gc();
  EXPECT_EQ(g.CurrentMission, 2);
  EXPECT_EQ(g.playerCarIndex, 3);
  EXPECT_EQ(GamePlayController::EnemyKilled, 0);
  EXPECT_FALSE(g.gameStarted);
  EXPECT_FALSE(g.gameover);
  EXPECT_EQ(g.NosValue, 0.f);
  EXPECT_FALSE(active("loading"));
  EXPECT_EQ(g.gameTime, g.missionTime[2]);
  EXPECT_EQ(g.gameTimeText->text, "180.0");
  EXPECT_EQ(g.objectTxt->text, g.missionObjectives[2]);
  EXPECT_EQ(g.MiniMap->playerTransform.get(), g.playerCarObj.get());
  EXPECT_EQ(g.MapCamera->target.get(), g.playerCarObj.get());
  ASSERT_TRUE(g.cM);
  EXPECT_EQ(g.cM->gameObject(), g.playerCarObj.get());
  // Truck 3 is a level-2 truck: its health and the bar's maximum are doubled.
  const auto truck3 = content::loadArenaContent().trucks.player[3];
  ASSERT_EQ(truck3.CarLvl, 2);
  EXPECT_EQ(g.cM->Health, 2.f * truck3.Health);
  EXPECT_EQ(g.playerHealth->maxValue(), 2.f * truck3.Health);
  // The objects the controller holds carry the fields' names.
  for (const char* name : {"pausePanal", "completePanal", "failPanal", "loading", "objPanal", "cameraIntro",
                           "gameTimeText", "objectTxt", "fillImage", "nosButton", "gamePlayBtn", "MiniMap",
                           "MapCamera", "smoothFollowCam", "PlayerStartingRef", "PlayerCameraRef"})
    EXPECT_NE(e().findAny(name), nullptr) << name;
  EXPECT_EQ(g.pausePanal.get(), e().findAny("pausePanal"));
  EXPECT_EQ(g.playerHealth->gameObject(), e().findAny("Player Health"));
  EXPECT_FALSE(active("smoothFollowCam"));
  EXPECT_TRUE(active("cameraIntro"));
  EXPECT_EQ(prefs->getInt(progress::PlayerCoins), 40);
  EXPECT_TRUE(log.texts(eng::LogLevel::Error).empty()) << log.texts(eng::LogLevel::Error).front();
}

// Saved values the tables do not cover: an error line, a playable mission, and
// progress that still moves on from the saved number.
TEST_F(SetupTest, SavedMissionOrTruckOutsideTheTablesFallsBack) {
  struct Case {
    int ms, vs;
    int table, truck;
    const char* error;
  } cases[] = {
      {16, 0, 15, 0, "Saved mission 16 (MS) has no line-up; playing mission 15's"},
      {19, 2, 15, 2, "Saved mission 19 (MS) has no line-up; playing mission 15's"},
      {-3, 0, 0, 0, "Saved mission -3 (MS) has no line-up; playing mission 0's"},
      {4, 8, 4, 0, "Saved truck 8 (VS) is not one of the 8 trucks; driving truck 0"},
      {0, -1, 0, 0, "Saved truck -1 (VS) is not one of the 8 trucks; driving truck 0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("MS " + std::to_string(c.ms) + " VS " + std::to_string(c.vs));
    log.clear();
    startArena(c.ms, c.vs);
    auto& g = gc();
    EXPECT_EQ(g.CurrentMission, c.ms);
    EXPECT_EQ(g.tableMission(), c.table);
    EXPECT_EQ(g.playerCarIndex, c.truck);
    EXPECT_EQ(g.numberofcars, g.lineupOf(c.table)->count);
    EXPECT_EQ(g.gameTime, g.missionTime[c.table]);
    EXPECT_TRUE(g.cM);
    EXPECT_EQ(log.texts(eng::LogLevel::Error), std::vector<std::string>{c.error});
    // The saved keys are left as they were.
    EXPECT_EQ(prefs->getInt(progress::MS), c.ms);
    EXPECT_EQ(prefs->getInt(progress::VS), c.vs);
  }
  // Winning "mission 17" (played with mission 15's line-up) opens mission 18.
  prefs->setInt(progress::Mission, 17);
  startArena(17);
  GamePlayController::EnemyKilled = gc().missionTotalEnemies[15];
  frames(1);
  EXPECT_EQ(prefs->getInt(progress::Mission), 18);
}

// Missions 11 to 15 play their own tables: clock, briefing and rivals, each
// rival at its slot's level (health = the template's base times that level).
TEST_F(SetupTest, LaterMissionsPlayTheirOwnTables) {
  auto c = content::loadArenaContent();
  for (int m = 11; m <= 15; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    log.clear();
    startArena(m);
    auto& g = gc();
    const auto& row = c.arena.missions[m];
    EXPECT_EQ(g.tableMission(), m);
    EXPECT_TRUE(log.texts(eng::LogLevel::Error).empty());
    EXPECT_EQ(g.gameTime, row.time);
    EXPECT_EQ(g.objectTxt->text, row.objective);
    ASSERT_EQ(g.numberofcars, row.lineup->count);
    for (int j = 0; j < row.lineup->count; ++j) {
      auto& rival = c.trucks.opponents[size_t(row.lineup->slots[size_t(j)])];
      auto* ec = g.AiCars[j]->getComponent<gameplay::EnemyCollision>();
      ASSERT_NE(ec, nullptr);
      EXPECT_EQ(g.AiCars[j]->name(), "Enemy" + std::to_string(row.lineup->slots[size_t(j)]));
      EXPECT_EQ(ec->CarLvl, row.lineup->levels[size_t(j)]);
      EXPECT_EQ(ec->Health, rival.Health * float(row.lineup->levels[size_t(j)]));
    }
  }
}

}  // namespace
}  // namespace arena_test
