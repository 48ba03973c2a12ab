// What the player sees and hears of the mission: the bars, the sounds, the
// hits, the wrecks and the camera, on the real arena.
#include <glm/geometric.hpp>

#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/EnemyCollision.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

struct FeedbackTest : ArenaFixture {};

// Every bar of the arena drives its fill; the player's own bar shortens and
// reddens as the health drops, and is empty at a loss.
TEST_F(FeedbackTest, EverySliderInTheArenaDrivesItsFillAndThePlayersBarShadesToRed) {
  startArena(1);
  auto& g = gc();
  auto* fill = obj("Player Health/Fill")->getComponent<eng::ui::Image>();
  EXPECT_EQ(g.playerHealth->fillRect.get(), fill);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1.f);
  const eng::Vec4 whole = fill->color();
  EXPECT_GT(whole.y, whole.x) << "green when whole";

  playFromBriefing();
  const float start = g.playerHealth->maxValue();
  g.cM->Health = start * 0.4f;
  frames(1);
  EXPECT_NEAR(fill->fillAmount(), 0.4f, 1e-5);
  EXPECT_GT(fill->color().x, fill->color().y) << "red past the middle";

  g.cM->Health = -5.f;
  frames(2);
  EXPECT_EQ(fill->fillAmount(), 0.f);
  EXPECT_TRUE(active("failPanal"));

  // Whatever carries a fill follows its slider: the rivals' bars among them.
  for (auto* s : e().findObjectsOfType<eng::ui::Slider>()) {
    if (!s->fillRect) continue;
    SCOPED_TRACE(s->gameObject()->name());
    s->setNormalizedValue(0.3f);
    EXPECT_NEAR(s->fillRect->fillAmount(), 0.3f, 1e-5);
  }
}

// Backed up to the south wall, facing north: the play camera stays on the
// arena's side of the wall and keeps the truck in view.
TEST_F(FeedbackTest, ThePlayCameraStaysInsideTheArenaWhenTheTruckBacksUpToAWall) {
  startArena(0);
  auto& g = gc();
  playFromBriefing();
  eng::GameObject* wall = obj("Arena/WallSouth");
  const float inner = wall->position().z + wall->getComponent<eng::BoxCollider>()->size().z * 0.5f;
  auto* body = g.playerCarObj->getComponent<eng::RigidBody>();
  body->teleport({0.f, 1.5f, inner + 3.f}, eng::headingToQuat(0.f));
  body->setLinearVelocity({0.f, 0.f, 0.f});
  g.playerCarObj->getComponent<eng::TruckController>()->control = false;
  frames(90);
  auto* cam = obj("smoothFollowCam");
  auto* trail = cam->getComponent<eng::TrailingCamera>();
  EXPECT_TRUE(trail->pulledIn());
  EXPECT_GT(cam->position().z, inner + 0.2f);
  eng::Vec3 toTruck = glm::normalize(g.playerCarObj->position() - cam->position());
  EXPECT_GT(glm::dot(cam->forward(), toTruck), 0.9f);
}

}  // namespace
}  // namespace arena_test
