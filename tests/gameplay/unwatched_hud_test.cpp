// An engine nobody watches (a bench's, the balance sweep's) skips the HUD's
// pictures kept for the eye alone (health bars turned to the camera, the
// radar's blips and map); the game it plays is the same to the last bit, and
// the first frame it is watched shows the pictures as a watched run has them.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/fx/particles.h"
#include "engine/vehicle/ai_driver.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/EnemyCollision.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

using eng::GameObject;

// Bit for bit, so a difference in the last place shows.
template <class T>
bool same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct UnwatchedHud : ArenaFixture {
  static constexpr float kHealth = 1e6f;
  // A second arena, on an engine of its own that nobody looks at.
  testing_support::EngineFixture other;

  void start(eng::Engine& en, eng::PrefStore& store) {
    store.setInt(progress::MS, 1);
    store.setInt(progress::VS, 0);
    en.registerScene(0, "menu stand-in", [](eng::Engine& x) { x.createObject("Menu"); });
    en.registerScene(1, "arena", [](eng::Engine& x) { content::buildArenaScene(x); });
    en.loadSceneNow(1);
    en.step();
    auto* g = en.findObjectOfType<GamePlayController>();
    en.runSeconds(5.f * float(g->numberofcars + 1) + 0.1f);
    g->SetActiveFalse(g->objPanal.get());
    // Rams keep coming: a driver hunts the rivals from the player's seat, and nobody is wrecked.
    g->playerCarObj->addComponent<eng::AIDriver>()->targetTag = "Enemy";
    g->cM->Health = kHealth;
    for (auto* ec : en.findObjectsOfType<gameplay::EnemyCollision>()) ec->Health = kHealth;
  }
  static GamePlayController& controller(eng::Engine& en) { return *en.findObjectOfType<GamePlayController>(); }
  static std::vector<GameObject*> trucks(eng::Engine& en) {
    auto& g = controller(en);
    std::vector<GameObject*> out{g.playerCarObj.get()};
    for (int j = 0; j < g.AiCars.Length(); ++j) out.push_back(g.AiCars[j].get());
    return out;
  }
};

// What a run leaves to compare: the trucks every second, then the HUD's
// pictures (before and after one more frame, for a run watched only then).
struct Record {
  std::vector<eng::Vec3> positions;
  std::vector<eng::Quat> rotations;
  std::vector<float> healths;
  std::vector<eng::Quat> barsBefore, bars;
  int blipsShownBefore = 0;
  std::vector<bool> blipsShown;
  std::vector<eng::Vec3> blipPositions;
  std::vector<eng::Quat> blipRotations;
};

Record play(UnwatchedHud& t, eng::Engine& en, eng::PrefStore& store, bool watchAtTheEnd) {
  Record r;
  t.start(en, store);
  for (int second = 0; second < 12; ++second) {
    en.runSeconds(1.f);
    for (GameObject* truck : UnwatchedHud::trucks(en)) {
      if (!truck) continue;
      r.positions.push_back(truck->position());
      r.rotations.push_back(truck->rotation());
      auto* ec = truck->getComponent<gameplay::EnemyCollision>();
      r.healths.push_back(ec ? ec->Health : UnwatchedHud::controller(en).cM->Health);
    }
  }
  auto bars = [&](std::vector<eng::Quat>& out) {
    for (GameObject* truck : UnwatchedHud::trucks(en))
      if (GameObject* bar = truck ? truck->findChild("HealthBar") : nullptr) out.push_back(bar->rotation());
  };
  auto markers = [&] { return en.findPath("HUD/MiniMap/Face/Markers")->children(); };
  bars(r.barsBefore);
  for (GameObject* m : markers()) r.blipsShownBefore += m->activeSelf();
  if (watchAtTheEnd) eng::fx::FxSystem::of(en).setInspected(true);
  en.step();
  bars(r.bars);
  for (GameObject* m : markers()) {
    r.blipsShown.push_back(m->activeSelf());
    r.blipPositions.push_back(m->position());
    r.blipRotations.push_back(m->rotation());
  }
  return r;
}

TEST_F(UnwatchedHud, TheGameIsTheSameAndTheFirstWatchedFrameShowsThePictures) {
  ASSERT_TRUE(eng::fx::watched(e()));
  ASSERT_FALSE(eng::fx::watched(other.e()));
  const Record a = play(*this, e(), *prefs, false);
  e().loadSceneNow(0);  // one radar at a time: it is found once per process
  const Record b = play(*this, other.e(), *other.prefs, true);

  ASSERT_EQ(a.positions.size(), b.positions.size());
  for (size_t i = 0; i < a.positions.size(); ++i) {
    EXPECT_TRUE(same(a.positions[i], b.positions[i])) << "sample " << i;
    EXPECT_TRUE(same(a.rotations[i], b.rotations[i])) << "sample " << i;
    EXPECT_TRUE(same(a.healths[i], b.healths[i])) << "sample " << i;
  }
  EXPECT_LT(a.healths.back(), kHealth);  // rams happened on the way

  // Nobody turned the bars or placed the blips of the unwatched run...
  ASSERT_EQ(a.barsBefore.size(), b.barsBefore.size());
  ASSERT_FALSE(a.barsBefore.empty());
  for (size_t i = 0; i < a.barsBefore.size(); ++i) EXPECT_FALSE(same(a.barsBefore[i], b.barsBefore[i])) << "bar " << i;
  EXPECT_GT(a.blipsShownBefore, 0);
  EXPECT_EQ(b.blipsShownBefore, 0);
  // ...and one watched frame puts them where the watched run has them.
  ASSERT_EQ(a.bars.size(), b.bars.size());
  for (size_t i = 0; i < a.bars.size(); ++i) EXPECT_TRUE(same(a.bars[i], b.bars[i])) << "bar " << i;
  ASSERT_EQ(a.blipsShown.size(), b.blipsShown.size());
  ASSERT_FALSE(a.blipsShown.empty());
  for (size_t i = 0; i < a.blipsShown.size(); ++i) {
    EXPECT_EQ(a.blipsShown[i], b.blipsShown[i]) << "blip " << i;
    EXPECT_TRUE(same(a.blipPositions[i], b.blipPositions[i])) << "blip " << i;
    EXPECT_TRUE(same(a.blipRotations[i], b.blipRotations[i])) << "blip " << i;
  }
}

}  // namespace
}  // namespace arena_test
