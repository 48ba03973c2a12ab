#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "content/arena_scene.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/InnerMap.h"
#include "gameplay/MapArrow.h"
#include "gameplay/MapCanvasController.h"
#include "gameplay/MarkerGroup.h"
#include "tests/support/fixtures.h"

namespace {

using eng::Contact;
using eng::GameObject;
using gameplay::CollisionManager;
using gameplay::EnemyCollision;
using gameplay::GamePlayController;

// The shipped tables with the opponents' healths pinned, so that the damage
// rules are checked against fixed numbers while the balance moves on:
// Scrapper 100, Rust Bucket 120, Champion 100 at level 3; the same for the
// player's trucks: truck 0 rate 1 and 100, truck 3 level 2 and 80, truck 7
// rate 2, level 3 and 100.
content::ArenaContent rulesContent() {
  content::ArenaContent c = content::loadArenaContent();
  c.trucks.player[0].collisionRate = 1.f;
  c.trucks.player[0].CarLvl = 1;
  c.trucks.player[0].Health = 100.f;
  c.trucks.player[3].CarLvl = 2;
  c.trucks.player[3].Health = 80.f;
  c.trucks.player[7].collisionRate = 2.f;
  c.trucks.player[7].CarLvl = 3;
  c.trucks.player[7].Health = 100.f;
  const float health[] = {100, 120, 150, 90, 100, 120, 100};
  const int level[] = {1, 1, 1, 2, 2, 2, 3};
  for (size_t i = 0; i < c.trucks.opponents.size() && i < 7; ++i) {
    c.trucks.opponents[i].Health = health[i];
    c.trucks.opponents[i].CarLvl = level[i];
  }
  return c;
}

// A small arena: the floor and walls, the "Player Health" bar, the player's
// truck and a few opponents, all from the shipped tables (healths pinned).
struct CollisionTest : ::testing::Test, testing_support::EngineFixture {
  content::ArenaContent data = rulesContent();
  eng::ui::Slider* bar = nullptr;
  GameObject* player = nullptr;
  CollisionManager* cm = nullptr;

  void build(int playerTruck = 0) {
    content::buildArenaGround(e(), data.arena);
    auto* canvas = eng::ui::makeCanvas(e(), "HUD");
    addRadar(canvas->gameObject());
    auto* barObj = eng::ui::makeElement(canvas->gameObject(), "Player Health")->gameObject();
    bar = barObj->addComponent<eng::ui::Slider>();
    bar->setRange(0.f, 100.f);
    bar->setValue(100.f);
    player = e().instantiate(content::playerTruckTemplate(data.trucks.player[playerTruck]), {0, 1, -30},
                             eng::headingToQuat(0));
    cm = player->getComponent<CollisionManager>();
    GamePlayController::EnemyKilled = 0;
  }
  // The opponents carry a radar blip, so the scene needs the radar to hang it on.
  void addRadar(GameObject* hud) {
    GameObject* radar = eng::ui::makeElement(hud, "MiniMap", {200, 200})->gameObject();
    GameObject* face = eng::ui::makeImage(radar, "Face", {200, 200})->gameObject();
    face->addComponent<gameplay::InnerMap>();
    eng::ui::makeElement(face, "Markers", {200, 200})->gameObject()->addComponent<gameplay::MarkerGroup>();
    eng::ui::makeImage(radar, "Arrow", {18, 24})->gameObject()->addComponent<gameplay::MapArrow>();
    radar->addComponent<gameplay::MapCanvasController>();
  }
  GameObject* opponent(int templ, eng::Vec3 at, float heading = 180.f) {
    return e().instantiate(content::opponentTruckTemplate(data.trucks.opponents[templ], templ), at,
                           eng::headingToQuat(heading));
  }
  // A contact of the player's truck with a collider of `other`, met at the given
  // speeds, delivered through the engine as the physics world delivers it. The
  // speeds after the response are set apart (halved) so that using them shows.
  void touch(GameObject* other, const std::string& collider, float p, float o, bool begin = true) {
    Contact c;
    GameObject* part = other->findChild(collider);
    if (!part) part = e().createObject(collider, other);
    c.otherObject = part;
    c.otherBody = eng::Ref<eng::Component>(other->getComponent<eng::RigidBody>());
    c.thisCollider = player->findChild("Body");
    c.approachSpeed = p;
    c.otherApproachSpeed = o;
    c.speed = p * 0.5f;
    c.otherSpeed = o * 0.5f;
    e().dispatchContact(player, c, begin);
  }
  void ram(GameObject* other, const std::string& collider, float p, float o) {
    touch(other, collider, p, o, true);
    touch(other, collider, p, o, false);
  }
  float health(GameObject* opp) { return opp->getComponent<EnemyCollision>()->Health; }
};

TEST_F(CollisionTest, DamageBySideAndSpeed) {
  struct Case {
    const char* side;
    float p, o;
    float playerLoss, opponentLoss;  // with collisionRate 1
  } cases[] = {
      {"Front", 12.f, 4.f, 10, 50}, {"Back", 12.f, 4.f, 10, 40}, {"Left", 12.f, 4.f, 10, 30},
      {"Right", 12.f, 4.f, 10, 20}, {"Front", 4.f, 12.f, 50, 10}, {"Back", 4.f, 12.f, 40, 10},
      {"Left", 4.f, 12.f, 30, 10},  {"Right", 4.f, 12.f, 20, 10},
      // Equal speeds count as the opponent's ram.
      {"Front", 9.f, 9.f, 50, 10},  {"Right", 9.f, 9.f, 20, 10},
      // Exactly 6 by both does nothing; a little more by either one does.
      {"Front", 6.f, 6.f, 0, 0},    {"Front", 6.01f, 6.f, 10, 50}, {"Front", 6.f, 6.01f, 50, 10},
      {"Front", 6.01f, 0.f, 10, 50}, {"Left", 0.f, 6.01f, 30, 10},
      // Other names, letter case included, do nothing.
      {"front", 12.f, 4.f, 0, 0},   {"Roof", 12.f, 4.f, 0, 0},   {"FRONT", 4.f, 12.f, 0, 0},
  };
  build();
  frames(1);
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.side) + " p=" + std::to_string(c.p) + " o=" + std::to_string(c.o));
    GameObject* opp = opponent(0, {20, 1, 0});
    frames(1);
    cm->Health = 100.f;
    cm->relaxtime = -1.f;
    log.clear();
    ram(opp, c.side, c.p, c.o);
    EXPECT_EQ(100.f - cm->Health, c.playerLoss);
    EXPECT_EQ(100.f - health(opp), c.opponentLoss);
    bool damaged = c.playerLoss > 0;
    EXPECT_EQ(cm->relaxtime, damaged ? 3.f : -1.f);
    EXPECT_EQ(cm->oponentRb.get(), opp->getComponent<eng::RigidBody>());
    EXPECT_EQ(cm->opponentCM.get(), opp->getComponent<EnemyCollision>());
    EXPECT_TRUE(log.contains(" Player Velocity " + eng::formatNumber(c.p) + " Oponent Velocity " +
                             eng::formatNumber(c.o)));
    e().destroy(opp);
    frames(1);
  }
}

TEST_F(CollisionTest, CollisionRateScalesOnlyWhatThePlayerDeals) {
  build(7);  // the strongest truck: rate 2, level 3
  frames(1);
  EXPECT_EQ(cm->Health, 300.f);
  EXPECT_EQ(bar->maxValue(), 300.f);
  GameObject* a = opponent(0, {20, 1, 0});
  GameObject* b = opponent(0, {-20, 1, 0});
  frames(1);
  ram(a, "Left", 10.f, 2.f);
  EXPECT_EQ(health(a), 100.f - 2.f * 30.f);
  EXPECT_EQ(cm->Health, 290.f);
  seconds(3.1f);
  ram(b, "Back", 2.f, 10.f);
  EXPECT_EQ(health(b), 100.f - 2.f * 10.f);
  EXPECT_EQ(cm->Health, 250.f);
}

TEST_F(CollisionTest, CoolDownAndOpenContactGates) {
  build();
  GameObject* a = opponent(0, {20, 1, 0});
  GameObject* b = opponent(1, {-20, 1, 0});
  GameObject* wall = e().findPath("Arena/WallEast");
  frames(1);
  // The very first ram hurts at once.
  touch(a, "Front", 10.f, 0.f);
  EXPECT_EQ(health(a), 50.f);
  EXPECT_TRUE(cm->IsColliding);
  // While that contact is open nothing else hurts, whoever is touched.
  touch(b, "Front", 10.f, 0.f);
  EXPECT_EQ(health(b), 120.f);
  // Any contact that ends opens the gate, a wall's too; the cool-down still holds.
  eng::Contact end;
  end.otherObject = wall;
  e().dispatchContact(player, end, false);
  EXPECT_FALSE(cm->IsColliding);
  seconds(1.f);
  touch(b, "Front", 10.f, 0.f);
  EXPECT_EQ(health(b), 120.f);
  // Contacts that began while a gate was closed are not queued.
  seconds(2.1f);
  EXPECT_LT(cm->relaxtime, 0.f);
  EXPECT_EQ(health(b), 120.f);
  // A contact that begins after the cool-down hurts again.
  touch(b, "Back", 10.f, 0.f);
  EXPECT_EQ(health(b), 80.f);
  EXPECT_EQ(cm->Health, 80.f);
}

TEST_F(CollisionTest, CoolDownStandsStillWhilePaused) {
  build();
  GameObject* a = opponent(0, {20, 1, 0});
  frames(1);
  ram(a, "Front", 10.f, 0.f);
  e().time().timeScale = 0.f;
  seconds(5.f);
  EXPECT_EQ(cm->relaxtime, 3.f);
  e().time().timeScale = 1.f;
  seconds(1.f);
  EXPECT_NEAR(cm->relaxtime, 2.f, 0.02f);
}

// At a steady 64 or 128 frames a second the 3 s cool-down lands on exactly 0:
// it must go on counting below 0 and open the gate, or no ram hurts again.
TEST_F(CollisionTest, CoolDownThatLandsOnExactlyZeroStillOpens) {
  build();
  for (int fps : {64, 128, 60}) {
    SCOPED_TRACE(std::to_string(fps) + " frames a second");
    const float dt = 1.f / float(fps);
    GameObject* a = opponent(0, {20, 1, 0});
    e().runFrames(1, dt);
    const float before = health(a);
    ram(a, "Front", 10.f, 0.f);
    ASSERT_EQ(cm->relaxtime, 3.f);
    e().runFrames(3 * fps, dt);
    if (fps != 60) {
      EXPECT_EQ(cm->relaxtime, 0.f) << "the case this test is about";
    }
    e().runFrames(1, dt);
    EXPECT_LT(cm->relaxtime, 0.f);
    ram(a, "Back", 10.f, 0.f);
    EXPECT_EQ(health(a), before - 50.f - 40.f);
    e().runFrames(3 * fps + 2, dt);
    e().destroy(a);
  }
}

TEST_F(CollisionTest, OnlyEnemyTaggedBodiesAreRammed) {
  build();
  GameObject* crate = e().createObject("Crate");
  crate->setPosition({10, 1, 10});
  e().createObject("Front", crate)->addComponent<eng::BoxCollider>(eng::Vec3(1.f));
  crate->addComponent<eng::RigidBody>();
  frames(1);
  log.clear();
  ram(crate, "Front", 20.f, 20.f);
  EXPECT_EQ(cm->Health, 100.f);
  EXPECT_EQ(cm->relaxtime, -1.f);
  EXPECT_TRUE(log.texts().empty());  // not even the speed trace
  EXPECT_EQ(cm->oponentRb.get(), crate->getComponent<eng::RigidBody>());
  EXPECT_FALSE(cm->opponentCM);
}

TEST_F(CollisionTest, OpponentAtExactlyZeroLivesAndDiesBelowItOnce) {
  build();
  GameObject* opp = opponent(0, {20, 1, 0}, 90.f);
  frames(1);
  eng::Ref<GameObject> ref(opp);
  // Two head-on rams by the faster player leave it at exactly 0: still in play.
  ram(opp, "Front", 10.f, 0.f);
  seconds(3.1f);
  ram(opp, "Front", 10.f, 0.f);
  frames(2);
  EXPECT_EQ(health(opp), 0.f);
  EXPECT_TRUE(ref);
  EXPECT_EQ(GamePlayController::EnemyKilled, 0);
  EXPECT_EQ(opp->findChild("HealthBar")->getComponent<eng::ui::Slider>()->value(), 0.f);
  eng::Vec3 pose = opp->position();
  float heading = opp->heading();
  seconds(3.1f);
  log.clear();
  ram(opp, "Front", 10.f, 0.f);  // the third kills it
  e().step();
  // Counted once, control taken, wreck left where it died, truck gone at the end of the frame.
  EXPECT_EQ(GamePlayController::EnemyKilled, 1);
  EXPECT_EQ(log.count("Dead"), 1);
  EXPECT_FALSE(ref);
  GameObject* wreck = e().find("Enemy0 Wreck");
  ASSERT_NE(wreck, nullptr);
  // Where it died, set down on the floor (docs/feedback.md, "Wrecks").
  auto flat = [](eng::Vec3 v) { return eng::Vec3(v.x, 0.f, v.z); };
  EXPECT_LT(glm::length(flat(wreck->position() - pose)), 0.05f);
  EXPECT_NEAR(wreck->heading(), heading, 0.5f);
  EXPECT_EQ(wreck->getComponent<EnemyCollision>(), nullptr);
  EXPECT_FALSE(wreck->compareTag("Enemy"));
  frames(10);
  EXPECT_EQ(GamePlayController::EnemyKilled, 1);
  EXPECT_EQ(e().findObjectsOfType<EnemyCollision>().size(), 0u);
  // The wreck stays in its place.
  EXPECT_LT(glm::length(flat(e().find("Enemy0 Wreck")->position() - pose)), 0.05f);
}

TEST_F(CollisionTest, StartingHealthIsBaseTimesLevel) {
  build(3);  // level 2, base 80
  GameObject* champ = opponent(6, {20, 1, 0});  // level 3, base 100
  frames(2);
  EXPECT_EQ(cm->Health, 160.f);
  EXPECT_EQ(bar->maxValue(), 160.f);
  EXPECT_EQ(bar->minValue(), 0.f);
  EXPECT_EQ(health(champ), 300.f);
  auto* hb = champ->findChild("HealthBar")->getComponent<eng::ui::Slider>();
  EXPECT_EQ(hb->maxValue(), 300.f);
  EXPECT_EQ(hb->value(), 300.f);
  EXPECT_FALSE(cm->dead);
  cm->Health = 5.f;
  ram(champ, "Front", 1.f, 10.f);
  EXPECT_EQ(cm->Health, -45.f);
  EXPECT_TRUE(cm->dead);
}

TEST_F(CollisionTest, MissingHealthBarIsAnErrorLineAndTheTruckStillTakesDamage) {
  content::buildArenaGround(e(), data.arena);
  addRadar(eng::ui::makeCanvas(e(), "HUD")->gameObject());
  player = e().instantiate(content::playerTruckTemplate(data.trucks.player[0]), {0, 1, -30}, eng::headingToQuat(0));
  cm = player->getComponent<CollisionManager>();
  GameObject* opp = opponent(0, {20, 1, 0});
  frames(1);
  EXPECT_TRUE(log.contains(
      "CollisionManager: no active object \"Player Health\" with a slider; the player's health is kept but not shown"));
  ram(opp, "Back", 1.f, 10.f);
  EXPECT_EQ(cm->Health, 60.f);
}

// A real ram in the physics world: the player drives into the opponent's side.
TEST_F(CollisionTest, RealRamThroughThePhysicsWorld) {
  build();
  GameObject* opp = opponent(0, {0, 1, 0}, 90.f);  // broadside to the player
  frames(30);                                      // settle on the wheels
  player->getComponent<eng::RigidBody>()->teleport({0, 1.6f, -16}, eng::headingToQuat(0));
  player->getComponent<eng::RigidBody>()->setLinearVelocity({0, 0, 16});
  auto* drive = player->getComponent<eng::TruckController>();
  drive->control = true;
  drive->setThrottle(1.f);
  log.clear();
  for (int i = 0; i < 120 && cm->relaxtime < 0.f; ++i) e().step();
  ASSERT_GT(cm->relaxtime, 0.f) << "no damaging contact";
  EXPECT_TRUE(log.containsSubstring(" Player Velocity "));
  EXPECT_LT(health(opp), 100.f);
  EXPECT_LT(cm->Health, 100.f);
  EXPECT_EQ(cm->oponentRb.get(), opp->getComponent<eng::RigidBody>());
}

// A ram counts at the speed the trucks met at, not what is left of it after the
// hit: a rival nosing into a parked truck at 7.5 is slowed below the ram speed
// by the hit, and still hurts it with its front.
TEST_F(CollisionTest, ARivalHurtsAParkedTruckAtTheSpeedItArrivesWith) {
  build();
  GameObject* opp = opponent(0, {0, 1, 0}, 180.f);  // facing the player
  frames(30);
  auto* body = opp->getComponent<eng::RigidBody>();
  body->teleport({0, 1.6f, -22}, eng::headingToQuat(180.f));
  frames(1);
  log.clear();
  for (int i = 0; i < 120 && cm->relaxtime < 0.f; ++i) {
    body->setLinearVelocity({0, 0, -7.5f});  // driven into the player's nose
    e().step();
  }
  ASSERT_GT(cm->relaxtime, 0.f) << "no damaging contact";
  EXPECT_LT(body->speed(), 6.f);  // what a reading after the response would see
  EXPECT_TRUE(log.containsSubstring(" Oponent Velocity 7."));
  EXPECT_EQ(cm->Health, 50.f);   // struck by its front: the side value
  EXPECT_EQ(health(opp), 90.f);  // and it loses the faster truck's 10
}

}  // namespace
