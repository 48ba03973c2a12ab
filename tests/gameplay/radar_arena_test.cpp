// The arena's radar as the player reads it: each rival's blip in its own paint,
// and the arena's walls drawn round the player on the blips' scale.
#include <set>

#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "gameplay/MapCanvasController.h"
#include "gameplay/MapMarker.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

struct RadarArenaTest : ArenaFixture {};

TEST_F(RadarArenaTest, EachRivalShowsInItsOwnPaintAndTheWallsFollowThePlayer) {
  startArena(15);
  playFromBriefing();
  frames(2);
  std::set<std::tuple<int, int, int>> paints;
  int rivals = 0;
  for (int j = 0; j < gc().numberofcars; ++j) {
    eng::GameObject* rival = gc().AiCars[j].get();
    ASSERT_NE(rival, nullptr);
    auto* marker = rival->getComponent<gameplay::MapMarker>();
    ASSERT_NE(marker, nullptr);
    const eng::Vec4 blip = marker->MarkerImage()->color();
    EXPECT_NEAR(blip.x, marker->markerColour.x, 1e-4f) << j;
    EXPECT_NEAR(blip.y, marker->markerColour.y, 1e-4f) << j;
    EXPECT_NEAR(blip.z, marker->markerColour.z, 1e-4f) << j;
    EXPECT_NE(marker->markerColour, eng::Vec3(1.f)) << "a rival's blip is not plain white";
    paints.insert({int(blip.x * 255), int(blip.y * 255), int(blip.z * 255)});
    ++rivals;
  }
  ASSERT_GE(rivals, 3);
  EXPECT_GE(paints.size(), 2u) << "rivals of different kinds show in different colours";

  // The walls: the floor's size on the blips' scale, centred where the floor's middle lies from the player.
  auto& map = *obj("MiniMap")->getComponent<gameplay::MapCanvasController>();
  auto* walls = obj("MiniMap/Face/ArenaOutline")->getComponent<eng::ui::RectElement>();
  const float k = map.innerMapRadius / (map.radarDistance * map.scale);
  auto* body = gc().playerCarObj->getComponent<eng::RigidBody>();
  for (eng::Vec3 at : {eng::Vec3(0.f, 1.6f, 0.f), eng::Vec3(30.f, 1.6f, -50.f)}) {
    body->teleport(at, eng::headingToQuat(0.f));
    body->setLinearVelocity(eng::Vec3(0.f));
    frames(1);
    const eng::Vec3 p = gc().playerCarObj->position();
    EXPECT_NEAR(walls->anchoredPosition().x, -p.x * k, 0.5f);
    EXPECT_NEAR(walls->anchoredPosition().y, -p.z * k, 0.5f);
    EXPECT_GT(walls->sizeDelta().x, 2.f * map.innerMapRadius * 0.9f) << "the arena is as wide as the radar's range";
  }
}

}  // namespace
}  // namespace arena_test
