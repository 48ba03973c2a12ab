// The radar: blip placement and fading, the heading for both map modes, the
// set-up and lookup errors, and blips that live and die with their objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/particles.h"
#include "engine/ui/ui.h"
#include "gameplay/InnerMap.h"
#include "gameplay/MapArrow.h"
#include "gameplay/MapCanvasController.h"
#include "gameplay/MapMarker.h"
#include "gameplay/MarkerGroup.h"
#include "tests/support/fixtures.h"

using namespace eng;
using gameplay::MapCanvasController;
using gameplay::MapMarker;
using testing_support::EngineFixture;

namespace {

struct Radar {
  MapCanvasController* ctl = nullptr;
  GameObject* root = nullptr;
  GameObject* face = nullptr;
  GameObject* group = nullptr;
  GameObject* arrow = nullptr;
};

struct RadarTest : ::testing::Test, EngineFixture {
  GameObject* player = nullptr;
  // The radar is looked at (a bench's engine, which nobody watches, leaves it).
  RadarTest() { fx::FxSystem::of(e()).setInspected(true); }

  // A canvas with the radar laid out as the arena does: root, face (100 x 100,
  // so a radius of 50), marker group centred on the face, arrow on the root.
  Radar makeRadar(bool withFace = true, bool withGroup = true, bool withArrow = true, Vec2 faceSize = {100, 100}) {
    Radar r;
    auto* canvas = ui::makeCanvas(e(), "HUD");
    r.root = ui::makeElement(canvas->gameObject(), "Radar", {120, 120}, {500, 250})->gameObject();
    r.face = ui::makeImage(r.root, "Face", faceSize, "radar_face")->gameObject();
    if (withFace) r.face->addComponent<gameplay::InnerMap>();
    r.group = ui::makeElement(r.face, "Markers", faceSize)->gameObject();
    if (withGroup) r.group->addComponent<gameplay::MarkerGroup>();
    r.arrow = ui::makeImage(r.root, "Arrow", {10, 20}, "arrow")->gameObject();
    if (withArrow) r.arrow->addComponent<gameplay::MapArrow>();
    // The controller goes on last, as its set-up reads the finished subtree.
    r.ctl = r.root->addComponent<MapCanvasController>();
    return r;
  }
  GameObject* makePlayer(Radar& r, float heading = 0.f) {
    player = e().createObject("Player");
    player->setRotation(headingToQuat(heading));
    r.ctl->playerTransform = player;
    return player;
  }
  MapMarker* mark(const Vec3& at, float size = 8.f, std::string name = "Enemy") {
    auto* o = e().createObject(std::move(name));
    o->setPosition(at);
    auto* m = o->addComponent<MapMarker>();
    m->markerSprite = "enemy_blip";
    m->markerSize = size;
    return m;
  }
  static Vec2 blipPos(MapMarker* m) {
    Vec3 p = m->MarkerImage()->gameObject()->localPosition();
    return {p.x, p.y};
  }
  static bool shown(MapMarker* m) { return m->MarkerImage()->gameObject()->activeSelf(); }
  // Where a blip is on screen, relative to the face's centre (canvas units).
  static Vec2 onScreen(MapMarker* m, const Radar& r) {
    Vec3 d = m->MarkerImage()->gameObject()->position() - r.face->position();
    return {d.x, d.y};
  }
};

TEST_F(RadarTest, PlacesFadesAndHidesBlipsByHorizontalDistance) {
  struct Case {
    const char* what;
    float radarDistance, maxRadarDistance, scale;
    bool hideOutOfRadius, useOpacity;
    Vec3 offset;  // marked object minus player
    bool visible;
    Vec2 pos;  // in the marker group (face radius 50, blip 8: rim at 48)
    float opacity;
  } cases[] = {
      {"rim at exactly R", 10, 10, 1, true, true, {10, 0, 0}, true, {48, 0}, 1.f},
      {"just past R", 10, 10, 1, true, true, {10.01f, 0, 0}, false, {}, 0},
      {"rim on a diagonal", 10, 10, 1, true, true, {6, 3, 8}, true, {28.8f, 38.4f}, 1.f},
      {"half way south", 10, 10, 1, true, true, {0, 0, -5}, true, {0, -24}, 1.f},
      {"straight above", 10, 10, 1, true, true, {0, 40, 0}, true, {0, 0}, 1.f},
      {"straight below", 10, 10, 1, true, true, {0, -3, 0}, true, {0, 0}, 1.f},
      {"fading rim", 10, 20, 1, false, true, {-15, 0, 0}, true, {-48, 0}, 0.5f},
      {"floor, not 0.1", 10, 20, 1, false, true, {0, 0, 19}, true, {0, 48}, 0.3f},
      {"floor at M", 10, 20, 1, false, true, {0, 0, 20}, true, {0, 48}, 0.3f},
      {"beyond M", 10, 20, 1, false, true, {0, 0, 20.5f}, false, {}, 0},
      {"inside with rim mode", 10, 20, 1, false, true, {0, 0, 5}, true, {0, 24}, 1.f},
      {"no fading", 10, 20, 1, false, false, {15, 0, 0}, true, {48, 0}, 1.f},
      {"no fading near M", 10, 20, 1, false, false, {0, 0, -19.9f}, true, {0, -48}, 1.f},
      {"scale 2 doubles R", 10, 10, 2, true, true, {15, 0, 0}, true, {36, 0}, 1.f},
      {"scale 2 doubles M", 10, 20, 2, false, true, {30, 0, 0}, true, {48, 0}, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Radar r = makeRadar();
    r.ctl->radarDistance = c.radarDistance;
    r.ctl->maxRadarDistance = c.maxRadarDistance;
    r.ctl->scale = c.scale;
    r.ctl->hideOutOfRadius = c.hideOutOfRadius;
    r.ctl->useOpacity = c.useOpacity;
    makePlayer(r);
    player->setPosition({3, 1, -2});  // away from the origin: offsets are what count
    MapMarker* m = mark(player->position() + c.offset);
    frames(2);
    ASSERT_NE(m->MarkerImage(), nullptr);
    m->MarkerImage()->setColor({1, 0, 0, 1});  // a tint the radar must replace
    e().step();
    EXPECT_EQ(shown(m), c.visible);
    if (c.visible) {
      Vec2 p = blipPos(m);
      EXPECT_NEAR(p.x, c.pos.x, 1e-3);
      EXPECT_NEAR(p.y, c.pos.y, 1e-3);
      Vec4 col = m->MarkerImage()->color();
      EXPECT_EQ(Vec3(col), Vec3(1.f));
      EXPECT_NEAR(col.w, c.opacity, 1e-5);
    }
    EXPECT_TRUE(log.texts(LogLevel::Error).empty());
    e().destroy(r.root->root());
    e().destroy(m->gameObject());
    e().destroy(player);
    frames(1);
  }
}

TEST_F(RadarTest, HiddenBlipKeepsItsLastStateUntilShownAgain) {
  Radar r = makeRadar();
  r.ctl->hideOutOfRadius = false;
  r.ctl->maxRadarDistance = 20;
  makePlayer(r);
  MapMarker* m = mark({0, 0, 5});
  frames(2);
  ASSERT_TRUE(shown(m));
  EXPECT_NEAR(blipPos(m).y, 24.f, 1e-3);
  m->gameObject()->setPosition({0, 0, 25});  // past M
  e().step();
  EXPECT_FALSE(shown(m));
  EXPECT_NEAR(blipPos(m).y, 24.f, 1e-3);
  EXPECT_NEAR(m->MarkerImage()->alpha(), 1.f, 1e-6);
  m->gameObject()->setPosition({-15, 0, 0});  // back on the rim, half faded
  e().step();
  EXPECT_TRUE(shown(m));
  EXPECT_NEAR(blipPos(m).x, -48.f, 1e-3);
  EXPECT_NEAR(m->MarkerImage()->alpha(), 0.5f, 1e-5);
  // Switched off by its template value: hidden even right next to the player.
  m->isActive = false;
  m->gameObject()->setPosition({1, 0, 0});
  frames(3);
  EXPECT_FALSE(shown(m));
}

TEST_F(RadarTest, NewBlipStartsHiddenAtTheCentreUntilThePlayerArrives) {
  Radar r = makeRadar();
  MapMarker* m = mark({2, 0, 2}, 6.5f);
  frames(3);  // no player truck yet: no error, nothing placed
  ASSERT_NE(m->MarkerImage(), nullptr);
  GameObject* blip = m->MarkerImage()->gameObject();
  EXPECT_EQ(blip->name(), "Marker");
  EXPECT_EQ(blip->parent(), r.group);
  EXPECT_FALSE(blip->activeSelf());
  EXPECT_EQ(blip->localPosition(), Vec3(0.f));
  EXPECT_EQ(m->MarkerImage()->sprite, "enemy_blip");
  auto size = blip->getComponent<ui::RectElement>()->size();
  EXPECT_EQ(size, Vec2(6.5f, 6.5f));
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
  makePlayer(r);
  e().step();
  EXPECT_TRUE(blip->activeSelf());
}

TEST_F(RadarTest, HeadingTurnsTheMapOrTheArrow) {
  struct Case {
    bool rotateMap;
    float heading;
    float rootAngle;       // the root's absolute rotation, degrees CCW
    Vec2 arrowPoints;      // the arrow's up direction on screen
    Vec2 eastObjectShows;  // where an object due +x of the player appears, relative to the face centre
  } cases[] = {
      {true, 90.f, 90.f, {0, 1}, {0, 24}},    // heading up: east is ahead
      {false, 90.f, 0.f, {1, 0}, {24, 0}},    // north up: the arrow points right
      {true, 0.f, 0.f, {0, 1}, {24, 0}},
      {false, 180.f, 0.f, {0, -1}, {24, 0}},
      {true, 270.f, 270.f, {0, 1}, {0, -24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotateMap " << c.rotateMap << " heading " << c.heading);
    Radar r = makeRadar();
    r.ctl->rotateMap = c.rotateMap;
    makePlayer(r, c.heading);
    MapMarker* east = mark({5, 0, 0});
    frames(2);
    auto* rootRect = r.root->getComponent<ui::RectElement>();
    EXPECT_NEAR(std::fmod(rootRect->absoluteRotation() - c.rootAngle + 360.f + 0.5f, 360.f), 0.5f, 1e-2);
    Vec3 up = r.arrow->rotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(up.x, c.arrowPoints.x, 1e-4);
    EXPECT_NEAR(up.y, c.arrowPoints.y, 1e-4);
    Vec2 s = onScreen(east, r);
    EXPECT_NEAR(s.x, c.eastObjectShows.x, 1e-3);
    EXPECT_NEAR(s.y, c.eastObjectShows.y, 1e-3);
    // The blip's picture stays upright whatever the map does.
    Vec3 blipUp = east->MarkerImage()->gameObject()->rotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(blipUp.y, 1.f, 1e-4);
    e().destroy(r.root->root());
    e().destroy(east->gameObject());
    e().destroy(player);
    frames(1);
  }
}

TEST_F(RadarTest, RadiusIsHalfTheShorterSideMeasuredOnce) {
  Radar r = makeRadar(true, true, true, {140, 90});
  frames(1);
  EXPECT_FLOAT_EQ(r.ctl->innerMapRadius, 45.f);
  EXPECT_FLOAT_EQ(r.face->getComponent<gameplay::InnerMap>()->getMapRadius(), 45.f);
  r.face->getComponent<ui::RectElement>()->setSize({60, 60});
  makePlayer(r);
  MapMarker* m = mark({10, 0, 0}, 4.f);
  frames(2);
  EXPECT_NEAR(blipPos(m).x, 44.f, 1e-3);  // still the radius of set-up time
}

TEST_F(RadarTest, SetUpNamesEachMissingPiece) {
  struct Case {
    bool face, group, arrow;
    const char* error;
  } cases[] = {
      {false, true, true, "InnerMap component is missing from children"},
      {true, false, true, "MerkerGroup component is missing. It must be a child of InnerMap"},
      {true, true, false, "MapArrow component is missing from children"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    log.clear();
    Radar r = makeRadar(c.face, c.group, c.arrow);
    frames(1);
    EXPECT_EQ(log.texts(LogLevel::Error), std::vector<std::string>{c.error});
    e().destroy(r.root->root());
    frames(1);
  }
  // A piece switched off does not count either.
  log.clear();
  Radar r = makeRadar();
  r.arrow->setActive(false);
  frames(1);
  EXPECT_TRUE(log.contains("MapArrow component is missing from children"));
}

TEST_F(RadarTest, ArrowWithoutRectangleSaysWhereItMustSit) {
  Radar r = makeRadar(true, true, false);
  auto* bare = e().createObject("BareArrow", r.root);
  bare->addComponent<gameplay::MapArrow>();
  frames(1);
  log.clear();
  makePlayer(r, 45);
  frames(1);
  auto errors = log.texts(LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("image element"), std::string::npos) << errors.front();
}

TEST_F(RadarTest, MarkerWithoutSpriteStillGetsABlip) {
  Radar r = makeRadar();
  makePlayer(r);
  MapMarker* m = mark({1, 0, 1});
  m->markerSprite.clear();
  frames(2);
  EXPECT_EQ(log.texts(LogLevel::Error), std::vector<std::string>{" Please, specify the marker sprite."});
  ASSERT_NE(m->MarkerImage(), nullptr);
  EXPECT_TRUE(m->MarkerImage()->sprite.empty());
  EXPECT_TRUE(shown(m));
}

TEST_F(RadarTest, WithoutExactlyOneRadarMarkedObjectsGoAtStart) {
  struct Case {
    int radars;
    const char* error;
  } cases[] = {
      {0, "You should add Map prefab to your canvas"},
      {2, "You have more than one MapCanvasController in the scene."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    log.clear();
    std::vector<Radar> radars;
    for (int i = 0; i < c.radars; ++i) radars.push_back(makeRadar());
    Ref<GameObject> a = mark({1, 0, 0}, 8, "A")->gameObject();
    Ref<GameObject> b = mark({2, 0, 0}, 8, "B")->gameObject();
    frames(2);
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(b.alive());
    EXPECT_EQ(log.count(c.error), 2);  // each lookup writes it again
    EXPECT_EQ(e().findAny("Marker"), nullptr);  // no stray blip left behind
    for (auto& r : radars) e().destroy(r.root->root());
    frames(1);
  }
}

TEST_F(RadarTest, BlipGoesWithItsObjectAndANewRadarIsFoundAfterTheOldOneGoes) {
  Radar r = makeRadar();
  makePlayer(r);
  MapMarker* wreck = mark({3, 0, 0}, 8, "Wreck");
  MapMarker* other = mark({0, 0, 3}, 8, "Other");
  frames(2);
  Ref<GameObject> wreckBlip = wreck->MarkerImage()->gameObject();
  ASSERT_TRUE(wreckBlip.alive());
  e().destroy(wreck->gameObject());
  e().step();
  EXPECT_FALSE(wreckBlip.alive());
  EXPECT_EQ(r.group->childCount(), 1u);
  EXPECT_TRUE(shown(other));

  // The radar goes (a scene change); a fresh one is found on the next lookup.
  e().destroy(r.root->root());
  e().destroy(other->gameObject());
  e().step();
  Radar again = makeRadar();
  makePlayer(again);
  MapMarker* late = mark({0, 0, -3});
  frames(2);
  EXPECT_EQ(MapCanvasController::Instance(), again.ctl);
  EXPECT_EQ(late->MarkerImage()->gameObject()->parent(), again.group);
  EXPECT_TRUE(shown(late));
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(RadarTest, DistanceToPlayerLeavesHeightOut) {
  Radar r = makeRadar();
  makePlayer(r);
  player->setPosition({1, 50, 1});
  frames(1);
  EXPECT_FLOAT_EQ(r.ctl->distanceToPlayer({4, -7, 5}), 5.f);
}

}  // namespace
