// The 3D world in a real window: what the scene's render data says, seen
// through the scene's camera, with the map-like handedness, the trucks' own
// looks and the sun's shadow.
#include "client/renderer.h"
#include "client/world_view.h"
#include "content/arena_scene.h"
#include "content/arena_tables.h"
#include "engine/camera/camera.h"
#include "engine/fx/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle.h"
#include "tests/client/client_fixture.h"

namespace {

using client_test::kHeight;
using client_test::kWidth;
using eng::Vec3;
namespace render = eng::render;

using WorldDraw = client_test::WindowFixture;

bool grey(glm::ivec4 c) { return std::abs(c.x - c.z) < 14 && c.x > 60; }
int brightness(glm::ivec4 c) { return c.x + c.y + c.z; }

std::shared_ptr<const render::MeshRecipe> cube(Vec3 size) {
  auto r = std::make_shared<render::MeshRecipe>();
  r->name = "cube";
  r->add(render::Shape::Box, Vec3(0.f), size, 0);
  return r;
}

eng::GameObject* drawnBox(eng::Engine& e, const char* name, Vec3 at, Vec3 size, Vec3 colour) {
  eng::GameObject* o = e.createObject(name);
  o->setPosition(at);
  auto* mr = o->addComponent<render::MeshRenderer>();
  mr->recipe = cube(size);
  mr->material.palette[0].colour = colour;
  return o;
}

// World to window pixels through the view the client draws with.
glm::ivec2 project(eng::Engine& e, Vec3 world) {
  client::View v = client::worldView(e, static_cast<float>(kWidth) / kHeight);
  glm::vec4 clip = v.projection * v.view * glm::vec4(world, 1.f);
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return glm::ivec2(static_cast<int>((ndc.x + 1.f) * 0.5f * kWidth), static_cast<int>((1.f - ndc.y) * 0.5f * kHeight));
}

TEST_F(WorldDraw, ABoxBeforeTheCameraShowsInTheCentreAndEastIsRightAndAColliderAloneDrawsNothing) {
  eng::Engine& e = f.e();
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 2.f, -10.f});  // looking north (+z)
  cam->addComponent<eng::Camera>();
  drawnBox(e, "Ahead", {0.f, 2.f, 0.f}, Vec3(2.f), Vec3(0.6f));
  drawnBox(e, "East", {3.5f, 2.f, 0.f}, Vec3(1.f), Vec3(0.6f));
  // A collider with no look of its own is not drawn.
  eng::GameObject* west = e.createObject("West");
  west->setPosition({-3.5f, 2.f, 0.f});
  west->addComponent<eng::BoxCollider>(Vec3(1.f));
  // An element hanging in the world, under no canvas (a health bar's image).
  eng::GameObject* sign = e.createObject("Sign");
  sign->setPosition({0.f, 4.5f, 0.f});
  sign->addComponent<eng::ui::RectElement>()->setSizeDelta({1.f, 1.f});
  sign->addComponent<eng::ui::Image>()->setColor(eng::ui::rgba255(255, 0, 0));
  e.awakePending();

  client::Pixels p = frame();
  EXPECT_TRUE(grey(p.at(kWidth / 2, kHeight / 2))) << "the box ahead fills the centre";
  auto top = p.at(kWidth / 2, 10);
  EXPECT_GT(top.z, top.x) << "sky above it";
  auto sp = project(e, {0.f, 4.5f, 0.f});
  EXPECT_TRUE(client_test::near(p.at(sp.x, sp.y), 255, 0, 0)) << "the world image above the box";
  // Facing north, east lies to the right, as on a map.
  int dx = static_cast<int>(0.35f / (std::tan(glm::radians(30.f)) * kWidth / kHeight) * kWidth / 2);
  EXPECT_TRUE(grey(p.at(kWidth / 2 + dx, kHeight / 2))) << "the east box on the right";
  EXPECT_FALSE(grey(p.at(kWidth / 2 - dx, kHeight / 2))) << "the bare collider on the left is not drawn";

  // Another in a colour of its own costs no further draw: the world's images are drawn together.
  const int draws = client->renderStats().drawCalls;
  eng::GameObject* other = e.createObject("Other");
  other->setPosition({2.f, 4.5f, 0.f});
  other->addComponent<eng::ui::RectElement>()->setSizeDelta({1.f, 1.f});
  other->addComponent<eng::ui::Image>()->setColor(eng::ui::rgba255(0, 255, 0));
  e.awakePending();
  p = frame();
  EXPECT_EQ(client->renderStats().drawCalls, draws);
  auto op = project(e, {2.f, 4.5f, 0.f});
  EXPECT_TRUE(client_test::near(p.at(op.x, op.y), 0, 255, 0)) << "the second image in its own colour";
  EXPECT_TRUE(client_test::near(p.at(sp.x, sp.y), 255, 0, 0)) << "the first keeps its colour";
}

TEST_F(WorldDraw, TrucksWearTheirLooksAndCastAShadowInOneBatchedFrame) {
  eng::Engine& e = f.e();
  auto tables = content::loadArenaContent();
  eng::GameObject* floor = drawnBox(e, "Floor", {0.f, -0.5f, 0.f}, {60.f, 1.f, 60.f}, Vec3(0.75f, 0.7f, 0.6f));
  floor->addComponent<eng::BoxCollider>(Vec3(60.f, 1.f, 60.f));
  e.createObject("Sun")->addComponent<render::Light>();
  e.findAny("Sun")->setRotation(eng::eulerToQuat({60.f, 20.f, 0.f}));
  // Player truck 0 (orange) on the left, rival 4 (teal) on the right.
  eng::GameObject* player = e.instantiate(content::playerTruckTemplate(tables.trucks.player[0]), {-3.5f, 1.8f, 0.f},
                                          eng::identityQuat());
  // (A rival's template wants the arena's radar; its look on a plain truck is what counts here.)
  content::PlayerTruckRow rivalRow = tables.trucks.player[0];
  rivalRow.look = tables.trucks.opponents[4].look;
  rivalRow.build = tables.trucks.opponents[4].build;
  eng::GameObject* rival = e.instantiate(content::playerTruckTemplate(rivalRow), {3.5f, 1.8f, 0.f}, eng::identityQuat());
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 7.f, -13.f});
  cam->setRotation(eng::lookRotation(Vec3(0.f, 0.5f, 0.f) - cam->position()));
  cam->addComponent<eng::Camera>();
  e.awakePending();
  for (int i = 0; i < 40; ++i) frame();  // let the trucks settle on their wheels

  client::Pixels p = frame();
  if (const char* dump = std::getenv("MA_TEST_SHOTS")) client::savePixels(p, std::string(dump) + "/trucks.bmp");
  auto look = [&](eng::GameObject* t, const content::TruckLook& l, float length) {
    // The tail, between the stripes and the lamps.
    auto at = project(e, t->transformPoint(Vec3(0.6f, 0.f, -length * 0.5f - 0.05f)));
    glm::ivec4 c = p.at(at.x, at.y);
    glm::vec3 want = l.colour * 255.f;
    // Lit by the sun or in shade, the hue stays the look's: the strongest channel matches.
    int strongest = want.x >= want.y && want.x >= want.z ? 0 : want.y >= want.z ? 1 : 2;
    int got = c.x >= c.y && c.x >= c.z ? 0 : c.y >= c.z ? 1 : 2;
    return std::make_pair(strongest == got, c);
  };
  auto [playerOk, pc] = look(player, tables.trucks.player[0].look, tables.trucks.player[0].build.bodySize.z);
  EXPECT_TRUE(playerOk) << pc.x << " " << pc.y << " " << pc.z;
  auto [rivalOk, rc] = look(rival, rivalRow.look, rivalRow.build.bodySize.z);
  EXPECT_TRUE(rivalOk) << rc.x << " " << rc.y << " " << rc.z;

  // The sun's shadow: the floor under the truck is darker than the floor well beside it.
  auto* tc = player->getComponent<eng::TruckController>();
  Vec3 under = player->position();
  under.y = 0.02f;
  auto shade = p.at(project(e, under).x, project(e, under).y);
  auto open = p.at(project(e, {-3.5f, 0.02f, -6.f}).x, project(e, {-3.5f, 0.02f, -6.f}).y);
  EXPECT_LT(brightness(shade) + 60, brightness(open)) << "shadow " << brightness(shade) << " open " << brightness(open);
  // Wheels are drawn too: a rear wheel's tyre is dark.
  auto wp = project(e, tc->wheelPosition(2) - Vec3(0.f, tc->wheelRadius * 0.75f, 0.f));
  EXPECT_LT(brightness(p.at(wp.x, wp.y)), 200);

  // Two trucks' wheels, bodies and struts, shadow pass, sky and floor: a handful of draws.
  EXPECT_LT(client->renderStats().drawCalls, 30);
  EXPECT_GT(client->renderStats().triangles, 2000);
}

// Copies of a mesh behind the camera cost nothing, in the lit pass nor in the
// shadow pass: the frame's pixels and triangles are the same as without them.
// A pillar just out of sight still throws its shadow into the picture.
TEST_F(WorldDraw, WhatIsOutOfSightIsNotDrawnButStillCastsItsShadowIntoSight) {
  eng::Engine& e = f.e();
  drawnBox(e, "Floor", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f}, Vec3(0.75f, 0.7f, 0.6f));
  eng::GameObject* sun = e.createObject("Sun");
  sun->addComponent<render::Light>();
  sun->setRotation(eng::eulerToQuat({45.f, 90.f, 0.f}));  // shadows fall to the east
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 3.f, -10.f});  // looking north (+z), about 46 degrees each side
  cam->addComponent<eng::Camera>();
  auto block = cube(Vec3(2.f));
  auto place = [&](const char* name, Vec3 at) {
    eng::GameObject* o = e.createObject(name);
    o->setPosition(at);
    auto* mr = o->addComponent<render::MeshRenderer>();
    mr->recipe = block;
    mr->material.palette[0].colour = Vec3(0.6f);
    return o;
  };
  place("Ahead", {2.f, 1.f, 4.f});
  // West of the view, ten metres tall: its shadow reaches east across the floor in sight.
  eng::GameObject* pillar = drawnBox(e, "Pillar", {-15.f, 5.f, 0.f}, {2.f, 10.f, 2.f}, Vec3(0.6f));
  e.awakePending();
  ASSERT_LT(project(e, {-14.f, 10.f, -1.f}).x, 0) << "the pillar is out of sight";
  client::Pixels alone = frame();
  const long long triangles = client->renderStats().triangles;
  for (float x : {-20.f, 0.f, 20.f}) place("Behind", {x, 1.f, -90.f});
  // In the sun's box, but its shadow falls behind the camera too.
  place("Behind", {0.f, 1.f, -15.f});
  e.awakePending();
  client::Pixels more = frame();
  EXPECT_EQ(client->renderStats().triangles, triangles) << "copies behind the camera were drawn";
  EXPECT_EQ(alone.rgba, more.rgba);
  if (const char* dump = std::getenv("MA_TEST_SHOTS")) client::savePixels(more, std::string(dump) + "/out-of-sight.png");

  auto floorAt = [&](const client::Pixels& p, Vec3 w) {
    glm::ivec2 s = project(e, w);
    return brightness(p.at(s.x, s.y));
  };
  const Vec3 inShadow(-7.f, 0.f, 0.f), beside(-7.f, 0.f, 4.f);
  EXPECT_LT(floorAt(more, inShadow) + 60, floorAt(more, beside)) << "the hidden pillar's shadow is missing";
  e.destroy(pillar);
  e.awakePending();
  frame();
  client::Pixels without = frame();
  EXPECT_NEAR(floorAt(without, inShadow), floorAt(without, beside), 20) << "the floor is even without the pillar";
}

// Copies of one wheel near and far in one batch: the far one, a few dozen
// pixels across, is drawn with its tyre and rim cut coarser, the near one in
// full, and both show.
TEST_F(WorldDraw, AFarCopyDrawsWithCoarserRoundPartsAndANearOneInFull) {
  eng::Engine& e = f.e();
  f.prefs->setInt(eng::kQualityKey, static_cast<int>(eng::Quality::Low));  // no shadow pass: the lit triangles alone
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 0.f, 0.f});  // looking north (+z)
  cam->addComponent<eng::Camera>();
  auto wheel = std::make_shared<render::MeshRecipe>();
  wheel->name = "wheel";
  wheel->add(render::Shape::Tyre, Vec3(0.f), {0.6f, 2.f, 2.f}, 0).param = 12;
  wheel->add(render::Shape::Cylinder, Vec3(0.f), {0.64f, 1.f, 1.f}, 1).param = 10;
  auto place = [&](Vec3 at) {
    eng::GameObject* o = e.createObject("Wheel");
    o->setPosition(at);
    o->setRotation(eng::headingToQuat(30.f));
    auto* mr = o->addComponent<render::MeshRenderer>();
    mr->recipe = wheel;
    mr->material.palette[0].colour = Vec3(0.05f);
    mr->material.palette[1].colour = Vec3(0.8f, 0.1f, 0.1f);
    return o;
  };
  place({-1.5f, 0.f, 3.f});
  e.awakePending();
  frame();
  const long long near = client->renderStats().triangles;
  const Vec3 farAt(2.f, 0.f, 60.f);
  const glm::ivec2 s = project(e, farAt);
  const glm::ivec4 open = frame().at(s.x, s.y);
  place(farAt);
  e.awakePending();
  frame();
  client::Pixels both = frame();
  const long long far = client->renderStats().triangles - near;
  EXPECT_GT(far, 0);
  EXPECT_LT(far * 10, near * 6) << "the far copy is drawn in full";
  EXPECT_GT(std::abs(brightness(both.at(s.x, s.y)) - brightness(open)), 60) << "the far copy does not show";
  EXPECT_GT(brightness(both.at(project(e, {-1.5f, 0.8f, 3.f}).x, project(e, {-1.5f, 0.8f, 3.f}).y)), 0);
}

// Smoke puffs and a thruster's jet before the camera: soft round clouds with
// no hard edge, the jet glowing over what is behind it, all of them one draw.
TEST_F(WorldDraw, SmokeAndFlamesAreSoftSpritesDrawnInOneCall) {
  eng::Engine& e = f.e();
  eng::fx::FxSystem::of(e).setSimulating(true);
  e.createObject("Sun")->addComponent<render::Light>();
  e.findAny("Sun")->setRotation(eng::eulerToQuat({60.f, 20.f, 0.f}));
  drawnBox(e, "Backdrop", {0.f, 2.f, 8.f}, {30.f, 12.f, 1.f}, Vec3(0.15f, 0.3f, 0.6f));
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 2.f, -6.f});
  cam->addComponent<eng::Camera>();
  eng::GameObject* smoke = e.createObject("Smoke");
  smoke->setPosition({-1.5f, 2.f, 0.f});
  auto* em = smoke->addComponent<eng::fx::ParticleEmitter>();
  em->look = eng::fx::ParticleLook::Puff;
  em->speedMin = em->speedMax = 0.f;
  em->lifeMin = em->lifeMax = 100.f;
  em->sizeStart = em->sizeEnd = 2.f;
  em->colourStart = em->colourEnd = {0.9f, 0.9f, 0.9f, 0.9f};
  e.awakePending();
  client::Pixels bare = frame();
  const int bareDraws = client->renderStats().drawCalls;
  em->burst(12, smoke->position(), eng::kUp);
  eng::GameObject* jet = e.createObject("Jet");
  jet->setPosition({1.8f, 2.f, 0.f});
  jet->setRotation(eng::lookRotation({-1.f, 0.f, 0.f}));  // pushes west: the flame streams east, side-on to the eye
  auto* thruster = jet->addComponent<eng::Thruster>();
  thruster->flameSetBack = 0.f;  // the flame leaves the object itself
  e.awakePending();
  thruster->StartThruster();
  client::Pixels p;
  for (int i = 0; i < 30; ++i) p = frame();
  EXPECT_EQ(client->renderStats().drawCalls, bareDraws + 1) << "a dozen puffs and four flame parts in one draw";

  // The cloud is lighter than the backdrop in its middle and fades out with no step.
  auto mid = project(e, smoke->position());
  EXPECT_GT(brightness(p.at(mid.x, mid.y)), brightness(bare.at(mid.x, mid.y)) + 90);
  int biggestStep = 0;
  for (int x = mid.x; x < mid.x + 40; ++x)
    biggestStep = std::max(biggestStep, std::abs(brightness(p.at(x, mid.y)) - brightness(p.at(x + 1, mid.y))));
  EXPECT_LT(biggestStep, 45) << "a soft rim";
  // The flame adds its light over the blue: white-hot by the nozzle, orange further out.
  auto hot = project(e, jet->position() + Vec3(0.4f, 0.f, 0.f));
  EXPECT_GT(brightness(p.at(hot.x, hot.y)), brightness(bare.at(hot.x, hot.y)) + 300);
  auto tail = project(e, jet->position() + Vec3(1.6f, 0.f, 0.f));
  glm::ivec4 c = p.at(tail.x, tail.y);
  EXPECT_GT(c.x, 200);
  EXPECT_GT(c.x, c.z + 40);
  if (const char* dump = std::getenv("MA_TEST_SHOTS")) client::savePixels(p, std::string(dump) + "/sprites.bmp");
}

}  // namespace

// The haze begins 40 m out: the floor is drawn in two bands of rows, the near
// one without working the haze out, and the near box without it at all; the
// sky is not drawn in the rows the floor covers. The picture is the one drawn
// with the haze worked out for every pixel and the sky over all of them, the
// seam between the bands and the horizon included, for one more draw.
TEST_F(WorldDraw, WhatLiesNearerThanTheHazeIsDrawnWithoutItAndLooksTheSame) {
  eng::Engine& e = f.e();
  f.prefs->setInt(eng::kQualityKey, static_cast<int>(eng::Quality::Low));
  auto* env = e.createObject("Air")->addComponent<render::Environment>();
  env->fogStart = 40.f;
  env->fogEnd = 70.f;  // steep, so a band drawn without it where it has begun shows
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 3.f, 0.f});  // looking north (+z), the horizon across the middle
  cam->setRotation(eng::headingToQuat(20.f));
  cam->addComponent<eng::Camera>();
  eng::GameObject* floor = e.createObject("Floor");
  floor->setPosition({0.f, -0.05f, 0.f});  // a slab, as the arena's
  auto dirt = std::make_shared<render::MeshRecipe>();
  dirt->name = "floor";
  dirt->add(render::Shape::Box, Vec3(0.f), {600.f, 0.1f, 600.f}, 0).pattern = render::Pattern::Dirt;
  auto* mr = floor->addComponent<render::MeshRenderer>();
  mr->recipe = dirt;
  mr->material.palette[0].colour = Vec3(0.55f, 0.42f, 0.3f);
  drawnBox(e, "Near", {-2.f, 1.f, 12.f}, {2.f, 2.f, 2.f}, Vec3(0.8f, 0.2f, 0.1f));
  drawnBox(e, "Far", {20.f, 3.f, 120.f}, {6.f, 6.f, 6.f}, Vec3(0.2f, 0.3f, 0.8f));
  e.awakePending();
  frame();
  const client::Pixels banded = frame();
  const int bandedDraws = client->renderStats().drawCalls;
  client->renderer().setFillCuts(false);
  frame();
  const client::Pixels whole = frame();
  const int wholeDraws = client->renderStats().drawCalls;
  EXPECT_EQ(bandedDraws, wholeDraws + 1) << "the floor in two bands, the rest as many draws as before";
  int differ = 0, worst = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const glm::ivec4 d = glm::abs(banded.at(x, y) - whole.at(x, y));
      const int m = std::max({d.x, d.y, d.z});
      worst = std::max(worst, m);
      differ += m > 1;
    }
  EXPECT_EQ(differ, 0) << "worst difference " << worst;
  // The haze shows where it should: the far blue box is nearly the pale horizon.
  const glm::ivec2 far = project(e, {20.f, 3.f, 120.f});
  EXPECT_GT(whole.at(far.x, far.y).x, 150) << "no haze on the far box";
}
