// A ram and a loss photographed in a real window: the tour skipped with a tap,
// the player's truck driven into a rival, the sparks where they struck, the
// player's bar shorter after the hit, the red edge when hurt, and a loss that
// empties the bar.
#include "client/world_view.h"
#include "content/arena_scene.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/HitFeedback.h"
#include "progress/progress.h"
#include "tests/client/client_fixture.h"

namespace {

using eng::GameObject;

struct FeedbackWindow : client_test::ArenaWindowFixture {
  // Green and red pixels of the player's bar, along its middle row.
  int barPixels(const client::Pixels& p) {
    eng::ui::Rect r = screenRect("Player Health");
    int y = static_cast<int>(r.min.y + r.size.y * 0.5f), n = 0;
    for (int x = static_cast<int>(r.min.x) + 1; x < static_cast<int>(r.max().x) - 1; ++x) {
      auto c = p.at(x, y);
      if (std::max(c.x, c.y) > 120 && std::abs(c.x - c.y) > 60) ++n;
    }
    return n;
  }
  // Bright spark-coloured pixels within `radius` of a screen point.
  static int sparkPixels(const client::Pixels& p, eng::Vec2 at, int radius) {
    int n = 0;
    for (int y = static_cast<int>(at.y) - radius; y <= static_cast<int>(at.y) + radius; ++y)
      for (int x = static_cast<int>(at.x) - radius; x <= static_cast<int>(at.x) + radius; ++x) {
        auto c = p.at(x, y);
        if (c.x > 230 && c.y > 180 && c.z > 50 && c.z < 200) ++n;  // hot yellow, not the orange paint
      }
    return n;
  }
  eng::Vec2 toScreen(const eng::Vec3& world) {
    eng::Vec2 size = client->screenSize();
    client::View v = client::worldView(f.e(), size.x / size.y);
    glm::vec4 clip = v.projection * v.view * glm::vec4(world, 1.f);
    return {(clip.x / clip.w * 0.5f + 0.5f) * size.x, (0.5f - clip.y / clip.w * 0.5f) * size.y};
  }
  // A tap in the middle of the window skips the tour; PLAY closes the briefing.
  void skipIntoTheMission() {
    f.e().loadSceneNow(1);
    for (int i = 0; i < 10; ++i) frame();
    tap(client_test::kWidth / 2, client_test::kHeight / 2 + 20);
    ASSERT_TRUE(obj("objPanal")->activeInHierarchy()) << "the tap skipped the tour";
    eng::ui::Rect play = screenRect("objPanal/Close");
    tap(static_cast<int>(play.center().x), static_cast<int>(play.center().y));
    ASSERT_FALSE(obj("objPanal")->activeInHierarchy());
  }
};

TEST_F(FeedbackWindow, ARamSparksWhereItStrikesAndShortensThePlayersBar) {
  skipIntoTheMission();
  auto& g = gc();
  auto* me = g.playerCarObj->getComponent<eng::RigidBody>();
  auto* rival = g.AiCars[0].get();
  rival->getComponent<eng::TruckController>()->control = false;
  rival->getComponent<eng::RigidBody>()->teleport({0.f, 1.75f, 0.f}, eng::headingToQuat(90.f));
  me->teleport({0.f, 1.75f, -16.f}, eng::headingToQuat(0.f));
  // The rival charges the parked player head-on into its flank: the player is hurt.
  g.playerCarObj->getComponent<eng::TruckController>()->control = false;
  obj("smoothFollowCam")->getComponent<eng::TrailingCamera>()->snap();
  for (int i = 0; i < 30; ++i) frame();
  const client::Pixels before = frame();
  const int whole = barPixels(before);
  EXPECT_GT(whole, 70) << "a full bar";

  auto* hits = g.playerCarObj->getComponent<gameplay::HitFeedback>();
  const int shown = hits->shown();
  const float health = g.cM->Health;
  rival->getComponent<eng::RigidBody>()->teleport({0.f, 1.75f, -8.f}, eng::headingToQuat(180.f));
  rival->getComponent<eng::RigidBody>()->setLinearVelocity({0.f, 0.f, -14.f});
  for (int i = 0; i < 60 && hits->shown() == shown; ++i) frame();
  ASSERT_GT(hits->shown(), shown) << "no ram shown";
  const eng::Vec3 struck = hits->sparks->lastBurstPoint();
  client::Pixels after = frame();
  after = frame();
  const eng::Vec2 at = toScreen(struck);
  EXPECT_GT(sparkPixels(after, at, 40), 4 * sparkPixels(before, at, 40) + 10) << "sparks at " << at.x << "," << at.y;
  EXPECT_LT(g.cM->Health, health);
  // The red edge while hurt: the left rim reddens over what it was.
  auto edge = after.at(2, client_test::kHeight / 2), was = before.at(2, client_test::kHeight / 2);
  EXPECT_GT(edge.x - edge.z, was.x - was.z + 20);
  client->saveScreenshot(::testing::TempDir() + "ram.bmp");
  // Once the flash has gone, the bar is shorter.
  for (int i = 0; i < 60; ++i) after = frame();
  EXPECT_LT(barPixels(after), whole * 0.75f) << "the bar is shorter after the hit";
}

TEST_F(FeedbackWindow, ALossEmptiesTheBarAndShowsTheFailPanel) {
  skipIntoTheMission();
  auto& g = gc();
  const int whole = barPixels(frame());
  g.cM->Health = -1.f;
  client::Pixels p;
  for (int i = 0; i < 10; ++i) p = frame();
  EXPECT_TRUE(obj("failPanal")->activeInHierarchy());
  EXPECT_GT(whole, 70);
  EXPECT_EQ(barPixels(p), 0) << "an empty bar";
  client->saveScreenshot(::testing::TempDir() + "loss.bmp");
}

}  // namespace
