// What the player sees and hears of the mission: the bars, the sounds, the
// hits, the wrecks and the camera, on the real arena.
#include <glm/geometric.hpp>

#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/truck_controller.h"
#include "engine/fx/particles.h"
#include "engine/render/render.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/WreckPlacement.h"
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

// Backed up to the south wall, facing north, a few metres off and then with
// its tail against it: the play camera stays on the arena's side of the wall,
// swung up over the truck rather than in its back, and sees the whole truck.
TEST_F(FeedbackTest, ThePlayCameraStaysInsideTheArenaWhenTheTruckBacksUpToAWall) {
  startArena(0);
  auto& g = gc();
  playFromBriefing();
  eng::GameObject* wall = obj("Arena/WallSouth");
  const float inner = wall->position().z + wall->getComponent<eng::BoxCollider>()->size().z * 0.5f;
  auto* body = g.playerCarObj->getComponent<eng::RigidBody>();
  g.playerCarObj->getComponent<eng::TruckController>()->control = false;
  auto* cam = obj("smoothFollowCam");
  auto* trail = cam->getComponent<eng::TrailingCamera>();
  auto* camera = cam->getComponent<eng::Camera>();
  auto& physics = eng::PhysicsWorld::of(e());
  for (float gap : {6.f, 3.f, 2.4f}) {  // truck's origin to the wall; at 2.4 its tail touches
    SCOPED_TRACE(gap);
    body->teleport({0.f, 1.5f, inner + gap}, eng::headingToQuat(0.f));
    body->setLinearVelocity({0.f, 0.f, 0.f});
    frames(90);
    const eng::Vec3 truck = g.playerCarObj->position();
    EXPECT_TRUE(trail->pulledIn());
    EXPECT_GT(cam->position().z, inner + 0.2f) << "on the truck's side of the wall";
    EXPECT_GT(glm::length(cam->position() - truck), 5.f) << "not in the truck's back";
    eng::Vec3 toTruck = truck - cam->position();
    EXPECT_GT(glm::dot(cam->forward(), glm::normalize(toTruck)), 0.9f);
    // Nothing static between the eye and the truck, and all of it in the view.
    auto hit = physics.raycast(cam->position(), glm::normalize(toTruck), glm::length(toTruck));
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->body) << "the line of sight meets the truck, not a wall";
    const glm::mat4 vp = camera->projectionMatrix(16.f / 9.f) * camera->viewMatrix();
    for (eng::Vec3 corner : {eng::Vec3(-1.5f, 1.f, 2.5f), eng::Vec3(1.5f, 1.f, 2.5f), eng::Vec3(-1.5f, -1.2f, -2.5f),
                             eng::Vec3(1.5f, -1.2f, -2.5f)}) {
      glm::vec4 clip = vp * glm::vec4(truck + corner, 1.f);
      ASSERT_GT(clip.w, 0.f);
      EXPECT_LT(std::abs(clip.x / clip.w), 1.f);
      EXPECT_LT(std::abs(clip.y / clip.w), 1.f);
    }
  }
  // Driven away from the wall, the camera settles back behind the truck.
  body->teleport({0.f, 1.5f, 0.f}, eng::headingToQuat(0.f));
  frames(240);
  EXPECT_FALSE(trail->pulledIn());
  EXPECT_NEAR(trail->currentDistance(), glm::length(eng::Vec2(trail->distance, trail->height - trail->lookHeight)), 0.2f);
}

// At a ram the play camera climbs and steps out to look past the player's
// truck: the struck rival and its "-N" are in view, the line of sight to the
// rival clear of the player's truck (which hid it from the trailing place);
// a couple of seconds later the camera trails as before.
TEST_F(FeedbackTest, AtARamTheCameraLooksPastThePlayersTruckAtTheRival) {
  eng::fx::FxSystem::of(e()).setSimulating(true);  // feedback runs where somebody watches, as under a window
  startArena(0);
  auto& g = gc();
  playFromBriefing();
  auto* rival = g.AiCars[0].get();
  auto* player = g.playerCarObj->getComponent<eng::RigidBody>();
  rival->getComponent<eng::TruckController>()->control = false;
  g.playerCarObj->getComponent<eng::TruckController>()->control = false;
  rival->getComponent<eng::RigidBody>()->teleport({0.f, 1.6f, 0.f}, eng::headingToQuat(180.f));
  player->teleport({0.f, 1.6f, -12.f}, eng::headingToQuat(0.f));
  auto* cam = obj("smoothFollowCam");
  auto* trail = cam->getComponent<eng::TrailingCamera>();
  trail->snap();
  frames(20);
  auto& physics = eng::PhysicsWorld::of(e());
  // What the eye meets first on its way to the rival's body.
  auto firstSeen = [&]() -> eng::GameObject* {
    eng::Vec3 to = rival->position() - cam->position();
    auto hit = physics.raycast(cam->position(), glm::normalize(to), glm::length(to) + 2.f);
    return hit && hit->body ? hit->body->gameObject()->root() : nullptr;
  };
  const float restHeight = cam->position().y - g.playerCarObj->position().y;
  EXPECT_EQ(trail->focusWeight(), 0.f);

  auto* health = rival->getComponent<gameplay::EnemyCollision>();
  const float before = health->Health;
  player->setLinearVelocity({0.f, 0.f, 25.f});
  int f = 0;
  for (; f < 60 && health->Health >= before; ++f) frames(1);
  ASSERT_LT(health->Health, before) << "the ram hurt the rival";
  EXPECT_LT(trail->focusWeight(), 0.1f);
  EXPECT_EQ(firstSeen(), g.playerCarObj.get()) << "from the trailing place the player's own truck hides the rival";
  frames(30);  // eased in
  EXPECT_GT(trail->focusWeight(), 0.99f);
  EXPECT_GT(cam->position().y - g.playerCarObj->position().y, restHeight + 2.f) << "the camera climbed";
  EXPECT_EQ(firstSeen(), rival) << "it sees the rival past the player's truck";
  // The rival and its number (3 to 4.5 m over it) are inside the view.
  auto* camera = cam->getComponent<eng::Camera>();
  const glm::mat4 vp = camera->projectionMatrix(16.f / 9.f) * camera->viewMatrix();
  for (float up : {0.f, 3.f, 4.5f}) {
    glm::vec4 clip = vp * glm::vec4(rival->position() + eng::Vec3(0.f, up, 0.f), 1.f);
    ASSERT_GT(clip.w, 0.f);
    EXPECT_LT(std::abs(clip.x / clip.w), 0.9f) << up;
    EXPECT_LT(std::abs(clip.y / clip.w), 0.9f) << up;
  }

  frames(150);  // held, then eased back
  EXPECT_EQ(trail->focusWeight(), 0.f);
  EXPECT_NEAR(cam->position().y - g.playerCarObj->position().y, restHeight, 0.6f) << "back behind the truck";
}

// A wreck is the dead truck's own shape, charred and smoking for its life; it
// is set down clear of the truck that rammed it, and a truck driving into it
// meets its side instead of climbing onto it.
TEST_F(FeedbackTest, AWreckIsTheTrucksShapeSetDownClearOfTheRammer) {
  startArena(0);
  auto& g = gc();
  playFromBriefing();
  auto* player = g.playerCarObj->getComponent<eng::RigidBody>();
  auto* rival = g.AiCars[0].get();
  // The rival side-on in the open, the player's nose against its flank.
  rival->getComponent<eng::RigidBody>()->teleport({0.f, 1.75f, 0.f}, eng::headingToQuat(90.f));
  player->teleport({0.f, 1.75f, -3.4f}, eng::headingToQuat(0.f));
  rival->getComponent<eng::TruckController>()->control = false;
  g.playerCarObj->getComponent<eng::TruckController>()->control = false;
  frames(20);
  const float rest = g.playerCarObj->position().y;
  rival->getComponent<gameplay::EnemyCollision>()->Health = -1.f;
  frames(2);
  eng::GameObject* wreck = e().find("Enemy0 Wreck");
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(wreck->getComponent<eng::RigidBody>(), nullptr) << "it stays where it was set down";
  bool charred = false;
  for (auto* mr : wreck->getComponentsInChildren<eng::render::MeshRenderer>()) charred = charred || mr->material.burnt > 0.5f;
  EXPECT_TRUE(charred) << "the truck's own model, charred";
  EXPECT_NE(wreck->findChild("Shell"), nullptr);
  for (int k = 0; k < 4; ++k) EXPECT_NE(wreck->findChild("Wheel" + std::to_string(k)), nullptr) << k;
  auto* smoke = wreck->findChild("Smoke")->getComponent<eng::fx::ParticleEmitter>();
  EXPECT_GT(smoke->rate, 0.f);
  EXPECT_GT(wreck->getComponent<gameplay::WreckPlacement>()->shifted(), 0.f) << "stepped away from the rammer";
  float lift = 0.f;
  for (int f = 0; f < 120; ++f) {
    frames(1);
    lift = std::max(lift, g.playerCarObj->position().y - rest);
  }
  EXPECT_LT(lift, 0.15f) << "the rammer is not lifted onto it";

  // Driving into its flank at speed: the bumper meets it.
  player->teleport({wreck->position().x, 1.75f, wreck->position().z - 14.f}, eng::headingToQuat(0.f));
  frames(20);
  auto* tc = g.playerCarObj->getComponent<eng::TruckController>();
  tc->control = true;
  player->setLinearVelocity({0.f, 0.f, 16.f});
  lift = 0.f;
  for (int f = 0; f < 120; ++f) {
    tc->setInputs(1.f, 0.f);
    frames(1);
    lift = std::max(lift, g.playerCarObj->position().y - rest);
  }
  EXPECT_LT(lift, 0.2f);
  EXPECT_LT(g.playerCarObj->position().z, wreck->position().z) << "did not drive over it";
  seconds(20.f);
  EXPECT_EQ(e().find("Enemy0 Wreck"), nullptr) << "cleared away after its life";
}

}  // namespace
}  // namespace arena_test
