// The 3D world in a real window: boxes seen through the scene's camera, the
// map-like handedness, and the trucks' colours.
#include "client/world_view.h"
#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle.h"
#include "tests/client/client_fixture.h"

namespace {

using client_test::kHeight;
using client_test::kWidth;
using eng::Vec3;

using WorldDraw = client_test::WindowFixture;

bool sky(glm::ivec4 c) { return c.z - c.x > 40; }                 // the clear colour is blue
bool grey(glm::ivec4 c) { return std::abs(c.x - c.z) < 12 && c.x > 40; }

eng::GameObject* staticBox(eng::Engine& e, const char* name, Vec3 at, Vec3 size) {
  eng::GameObject* o = e.createObject(name);
  o->setPosition(at);
  o->addComponent<eng::BoxCollider>(size);
  return o;
}

// World to window pixels through the view the client draws with.
glm::ivec2 project(eng::Engine& e, Vec3 world) {
  client::View v = client::worldView(e, static_cast<float>(kWidth) / kHeight);
  glm::vec4 clip = v.projection * v.view * glm::vec4(world, 1.f);
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return glm::ivec2(static_cast<int>((ndc.x + 1.f) * 0.5f * kWidth), static_cast<int>((1.f - ndc.y) * 0.5f * kHeight));
}

TEST_F(WorldDraw, ABoxBeforeTheCameraShowsInTheCentreAndEastIsRight) {
  eng::Engine& e = f.e();
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 2.f, -10.f});  // looking north (+z)
  cam->addComponent<eng::Camera>();
  staticBox(e, "Ahead", {0.f, 2.f, 0.f}, Vec3(2.f));
  staticBox(e, "East", {3.5f, 2.f, 0.f}, Vec3(1.f));
  // An element hanging in the world, under no canvas (a health bar's image).
  eng::GameObject* sign = e.createObject("Sign");
  sign->setPosition({0.f, 4.5f, 0.f});
  sign->addComponent<eng::ui::RectElement>()->setSizeDelta({1.f, 1.f});
  sign->addComponent<eng::ui::Image>()->setColor(eng::ui::rgba255(255, 0, 0));
  e.awakePending();

  client::Pixels p = frame();
  EXPECT_TRUE(grey(p.at(kWidth / 2, kHeight / 2))) << "the box ahead fills the centre";
  EXPECT_TRUE(sky(p.at(kWidth / 2, 10))) << "sky above it";
  auto sp = project(e, {0.f, 4.5f, 0.f});
  EXPECT_TRUE(client_test::near(p.at(sp.x, sp.y), 255, 0, 0)) << "the world image above the box";
  // Facing north, east lies to the right, as on a map.
  int dx = static_cast<int>(0.35f / (std::tan(glm::radians(30.f)) * kWidth / kHeight) * kWidth / 2);
  EXPECT_TRUE(grey(p.at(kWidth / 2 + dx, kHeight / 2))) << "the east box on the right";
  EXPECT_TRUE(sky(p.at(kWidth / 2 - dx, kHeight / 2))) << "nothing on the left";
}

TEST_F(WorldDraw, ThePlayersTruckIsOrangeAndAnOpponentIsNot) {
  eng::Engine& e = f.e();
  staticBox(e, "Floor", {0.f, -0.5f, 0.f}, {60.f, 1.f, 60.f});
  eng::GameObject* player = eng::buildTruck(e, "PlayerTruck");
  player->setTag("Player");
  player->setPosition({-3.5f, 1.5f, 0.f});
  eng::GameObject* enemy = eng::buildTruck(e, "Enemy0");
  enemy->setTag("Enemy");
  enemy->addComponent<eng::AIDriver>();
  enemy->setPosition({3.5f, 1.5f, 0.f});
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 6.f, -14.f});
  cam->setRotation(eng::lookRotation(Vec3(0.f, 1.f, 0.f) - cam->position()));
  cam->addComponent<eng::Camera>();
  e.awakePending();
  for (int i = 0; i < 30; ++i) frame();  // let the trucks settle on their wheels

  client::Pixels p = frame();
  auto pp = project(e, player->position() + Vec3(0.f, 0.3f, 0.f));
  auto ep = project(e, enemy->position() + Vec3(0.f, 0.3f, 0.f));
  auto pc = p.at(pp.x, pp.y), ec = p.at(ep.x, ep.y);
  EXPECT_TRUE(pc.x > 150 && pc.y > 70 && pc.y < pc.x - 40 && pc.z < 60) << pc.x << " " << pc.y << " " << pc.z;
  EXPECT_FALSE(ec.x > 150 && ec.y > 70 && ec.y < ec.x - 40 && ec.z < 60) << ec.x << " " << ec.y << " " << ec.z;
  EXPECT_FALSE(grey(ec)) << "an opponent has a colour of its own";
  // Wheels are drawn too: a rear wheel, seen from behind, is dark.
  auto* truck = player->getComponent<eng::TruckController>();
  ASSERT_EQ(truck->wheelCount(), 4);
  auto wp = project(e, truck->wheelPosition(2) - Vec3(0.f, truck->wheelRadius * 0.5f, 0.f));
  auto wc = p.at(wp.x, wp.y);
  EXPECT_LT(wc.x + wc.y + wc.z, 150) << wc.x << " " << wc.y << " " << wc.z;
}

}  // namespace
