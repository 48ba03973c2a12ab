// What the trucks look like in a mission: each look comes from its table row,
// stays its own whatever else is wrecked, and passes on to its wreck.
#include "content/arena_tables.h"
#include "engine/render/render.h"
#include "gameplay/EnemyCollision.h"
#include "tests/gameplay/arena_fixture.h"

namespace {

using eng::render::MeshRenderer;

struct LooksTest : arena_test::ArenaFixture {
  // The body renderer of a truck or wreck: its "Model" child.
  static MeshRenderer* body(eng::GameObject* top) {
    eng::GameObject* m = top ? top->findChild("Model") : nullptr;
    return m ? m->getComponent<MeshRenderer>() : nullptr;
  }
};

TEST_F(LooksTest, EveryTruckWearsTheLookOfItsTableRow) {
  auto tables = content::loadArenaContent().trucks;
  for (int truck : {0, 5}) {
    startArena(6, truck);
    MeshRenderer* player = body(gc().playerCarObj.get());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->material.palette[content::kPaintBody].colour, tables.player[size_t(truck)].look.colour);
    EXPECT_EQ(player->recipe->name, "truck " + tables.player[size_t(truck)].name);
    // Mission 6 lines up templates 3, 4, 4, 5, 5, 6.
    const int lineup[] = {3, 4, 4, 5, 5, 6};
    for (int j = 0; j < 6; ++j) {
      MeshRenderer* r = body(gc().AiCars[j].get());
      ASSERT_NE(r, nullptr) << j;
      EXPECT_EQ(r->material.palette[content::kPaintBody].colour, tables.opponents[size_t(lineup[j])].look.colour) << j;
    }
    // Copies of one template share one recipe, so the client builds it once.
    EXPECT_EQ(body(gc().AiCars[1].get())->recipe, body(gc().AiCars[2].get())->recipe);
    EXPECT_NE(body(gc().AiCars[0].get())->recipe, body(gc().AiCars[1].get())->recipe);
  }
}

TEST_F(LooksTest, ARivalKeepsItsColourWhileOthersAreWreckedAndItsWreckKeepsItsLook) {
  startArena(6);
  playFromBriefing();
  std::vector<eng::Vec3> before;
  for (int j = 0; j < 6; ++j) before.push_back(body(gc().AiCars[j].get())->material.palette[0].colour);
  auto recipe3 = body(gc().AiCars[3].get())->recipe;

  // Rival 3 dies: its wreck appears where it was.
  gc().AiCars[3]->getComponent<gameplay::EnemyCollision>()->Health = -1.f;
  frames(2);
  ASSERT_FALSE(gc().AiCars[3].alive());
  eng::GameObject* wreck = e().find("Enemy5 Wreck");
  ASSERT_NE(wreck, nullptr);
  MeshRenderer* w = body(wreck);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->recipe, recipe3) << "the wreck is the same truck";
  EXPECT_EQ(w->material.palette[0].colour, before[3]);
  EXPECT_GT(w->material.burnt, 0.f) << "scorched";

  // The others look as they did, frame after frame.
  for (int f = 0; f < 30; ++f) {
    e().step();
    for (int j : {0, 1, 2, 4, 5})
      ASSERT_EQ(body(gc().AiCars[j].get())->material.palette[0].colour, before[size_t(j)]) << "rival " << j;
  }
}

}  // namespace
