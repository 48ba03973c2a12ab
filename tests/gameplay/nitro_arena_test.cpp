// The boost, throttle and radar pieces in the real arena: the nitro button is
// the boost control, the throttle button drives the truck, opponents show on
// the radar, wrecks clear away and health bars face the play camera.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/MapMarker.h"
#include "gameplay/MonsterTruckhelper.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

using eng::GameObject;

struct NitroArena : ArenaFixture {
  eng::ui::PointerEvents* area(const std::string& path) { return obj(path)->getComponent<eng::ui::PointerEvents>(); }
  std::vector<eng::Thruster*> playerThrusters() {
    std::vector<eng::Thruster*> out;
    for (auto& t : gc().playerCarObj->getComponent<gameplay::MonsterTruckhelper>()->thrusters) out.push_back(t.get());
    return out;
  }
  GameObject* markers() { return obj("MiniMap/Face/Markers"); }
};

TEST_F(NitroArena, NitroButtonBoostsWhileHeldAndTracesEachPhysicsStep) {
  startArena(0);
  playFromBriefing();
  auto th = playerThrusters();
  ASSERT_EQ(th.size(), 2u);
  GameObject* truck = gc().playerCarObj.get();
  float z0 = truck->position().z;
  log.clear();
  area("gamePlayBtn/nosButton")->press();
  EXPECT_EQ(axis("Thruster"), 1.f);
  const int held = 50;  // one second of physics steps
  for (int i = 0; i < held; ++i) e().step(1.f / 50.f);
  for (auto* t : th) EXPECT_TRUE(t->running());
  // The truck has control but no throttle: only the thrusters move it.
  EXPECT_GT(truck->position().z - z0, 1.5f);
  EXPECT_GT(truck->getComponent<eng::TruckController>()->forwardSpeed(), 3.f);
  area("gamePlayBtn/nosButton")->release();
  EXPECT_EQ(axis("Thruster"), -1.f);
  e().step(1.f / 50.f);
  for (auto* t : th) EXPECT_FALSE(t->running());
  frames(30);
  // The gauge has nothing to fill it: one "0" per physics step held, and an empty bar.
  EXPECT_EQ(log.count("0"), held);
  EXPECT_EQ(obj("gamePlayBtn/fillImage")->getComponent<eng::ui::Image>()->fillAmount(), 0.f);
}

TEST_F(NitroArena, BoostHeldWhenTheMissionEndsDoesNotCarryOver) {
  startArena(0);
  playFromBriefing();
  area("gamePlayBtn/nosButton")->press();
  frames(5);
  gc().OnClickRestart();  // leaves with the button still down
  frames(2);
  ASSERT_EQ(e().currentScene(), 1);
  EXPECT_EQ(axis("Thruster"), -1.f);
  frames(60);  // the intro: the new truck stands still
  for (auto* t : playerThrusters()) EXPECT_FALSE(t->running());
}

TEST_F(NitroArena, ThrottleButtonDrivesThePlayerTruck) {
  startArena(0);
  playFromBriefing();
  GameObject* truck = gc().playerCarObj.get();
  float z0 = truck->position().z;
  auto* pedal = obj("gamePlayBtn/gasButton")->getComponent<eng::ThrottlePedal>();
  area("gamePlayBtn/gasButton")->press();
  EXPECT_TRUE(pedal->pressed());
  seconds(2.f);
  EXPECT_GT(truck->position().z - z0, 3.f);
  area("gamePlayBtn/gasButton")->release();
  EXPECT_FALSE(pedal->pressed());
  seconds(1.f);
  EXPECT_LT(pedal->value(), 0.01f);
}

TEST_F(NitroArena, OpponentsShowOnTheRadarUntilTheyAreWrecked) {
  startArena(3);  // four rivals
  frames(2);
  const int n = gc().numberofcars;
  ASSERT_GE(n, 2);
  EXPECT_EQ(markers()->childCount(), size_t(n));
  for (int j = 0; j < n; ++j) {
    auto* m = gc().AiCars[j]->getComponent<gameplay::MapMarker>();
    ASSERT_NE(m->MarkerImage(), nullptr);
    EXPECT_EQ(m->MarkerImage()->gameObject()->parent(), markers());
  }
  EXPECT_TRUE(log.texts(eng::LogLevel::Error).empty());
  // The first rival dies: its blip goes with it and the wreck takes its place.
  eng::Ref<GameObject> blip = gc().AiCars[0]->getComponent<gameplay::MapMarker>()->MarkerImage()->gameObject();
  gc().AiCars[0]->getComponent<gameplay::EnemyCollision>()->Health = -1.f;
  frames(2);
  EXPECT_FALSE(blip.alive());
  EXPECT_EQ(markers()->childCount(), size_t(n - 1));
  eng::Ref<GameObject> wreck;  // named after the opponent's template
  e().forEachObject([&](GameObject* o) {
    if (!wreck && o->name().find(" Wreck") != std::string::npos) wreck = o;
  });
  ASSERT_TRUE(wreck.alive());
  seconds(19.f);
  EXPECT_TRUE(wreck.alive());
  seconds(1.5f);
  EXPECT_FALSE(wreck.alive());  // cleared away after 20 s
}

TEST_F(NitroArena, OpponentHealthBarsFaceThePlayCamera) {
  startArena(1);
  playFromBriefing();
  frames(2);
  GameObject* cam = obj("smoothFollowCam");
  ASSERT_TRUE(cam->activeInHierarchy());
  for (int j = 0; j < gc().numberofcars; ++j) {
    GameObject* bar = gc().AiCars[j]->findChild("HealthBar");
    ASSERT_NE(bar, nullptr);
    eng::Vec3 want = glm::normalize(cam->position() - bar->position());
    EXPECT_GT(glm::dot(bar->forward(), want), 0.999f) << "bar " << j;
  }
}

}  // namespace
}  // namespace arena_test
