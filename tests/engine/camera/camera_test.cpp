#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct CameraTest : ::testing::Test, EngineFixture {};

void expectNear(const Vec3& a, const Vec3& b, float tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "axis " << k;
}

TEST_F(CameraTest, PositionFollowPlacesAtTargetPlusOffsetAfterTheFrameUpdates) {
  // The target moves in its frame update; the follower must see this frame's position.
  struct Mover : Behaviour {
    void update() override { object().setPosition(object().position() + Vec3(1, 0, 2)); }
  };
  auto* target = e().createObject("Truck");
  target->setPosition({10, 0, -5});
  target->setRotation(headingToQuat(90));  // the offset is in world axes, not the target's
  auto* cam = e().createObject("MapCamera");
  auto* f = cam->addComponent<PositionFollow>();
  f->offset = {0, 40, 3};
  f->setTarget(target);
  target->addComponent<Mover>();
  frames(3);
  expectNear(target->position(), {13, 0, 1}, 1e-4f);
  expectNear(cam->position(), Vec3(13, 0, 1) + f->offset, 1e-4f);
  // A lost target leaves the follower where it was.
  e().destroy(target);
  frames(2);
  expectNear(cam->position(), Vec3(13, 40, 4), 1e-4f);
}

TEST_F(CameraTest, TrailingCameraSettlesBehindAndAboveItsTargetLookingAtIt) {
  auto* target = e().createObject("Truck");
  target->setPosition({5, 1, 5});
  auto* camObj = e().createObject("PlayCamera");
  camObj->setPosition({-30, 20, 40});
  auto* tc = camObj->addComponent<TrailingCamera>();
  tc->distance = 8.f;
  tc->height = 3.f;
  tc->setTarget(target);
  struct Case {
    float heading;
    Vec3 behind;  // where the camera should end up, from the target
  } cases[] = {{0, {0, 3, -8}}, {90, {-8, 3, 0}}, {225, {8 / std::sqrt(2.f), 3, 8 / std::sqrt(2.f)}}};
  for (auto& c : cases) {
    target->setRotation(headingToQuat(c.heading));
    seconds(4.f);
    expectNear(camObj->position(), target->position() + c.behind, 0.05f);
    Vec3 look = glm::normalize(target->position() + Vec3(0, tc->lookHeight, 0) - camObj->position());
    EXPECT_GT(glm::dot(camObj->forward(), look), 0.9999f) << c.heading;
    EXPECT_GT(camObj->up().y, 0.f);
  }
  // Damping: one frame after the target turns, the camera has only begun to swing.
  target->setRotation(headingToQuat(0));
  frames(1);
  float moved = glm::length(camObj->position() - (target->position() + cases[2].behind));
  EXPECT_GT(moved, 0.1f);
  EXPECT_LT(moved, 2.f);
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneWithTheHighestDepth) {
  auto* a = e().createObject("A")->addComponent<Camera>();
  auto* b = e().createObject("B")->addComponent<Camera>();
  b->depth = 2;
  frames(1);
  EXPECT_EQ(Camera::main(e()), b);
  b->gameObject()->setActive(false);
  EXPECT_EQ(Camera::main(e()), a);
  a->setEnabled(false);
  EXPECT_EQ(Camera::main(e()), nullptr);
}

TEST(LookRotation, ForwardPointsAlongTheDirection) {
  Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 1}, {-3, 2, -1}, {0, -1, 0}};
  for (auto& d : dirs) {
    Quat q = lookRotation(d);
    Vec3 f = q * kForward;
    EXPECT_GT(glm::dot(f, glm::normalize(d)), 0.9999f);
    EXPECT_GE((q * kUp).y, -1e-4f);
  }
}

}  // namespace

// Facing north, east must land on the right of the picture and ahead in front.
TEST_F(CameraTest, ViewMatrixKeepsEastOnTheRightFacingNorth) {
  auto* cam = e().createObject("Cam")->addComponent<eng::Camera>();
  frames(1);
  auto clip = [&](eng::Vec3 p) {
    glm::vec4 c = cam->projectionMatrix(16.f / 9.f) * cam->viewMatrix() * glm::vec4(p, 1.f);
    return eng::Vec3(c.x / c.w, c.y / c.w, c.z / c.w);
  };
  eng::Vec3 ahead = clip({0.f, 0.f, 10.f});
  eng::Vec3 east = clip({3.f, 0.f, 10.f});
  eng::Vec3 up = clip({0.f, 3.f, 10.f});
  EXPECT_NEAR(ahead.x, 0.f, 1e-4f);
  EXPECT_GT(ahead.z, -1.f);
  EXPECT_LT(ahead.z, 1.f);
  EXPECT_GT(east.x, 0.1f);
  EXPECT_GT(up.y, 0.1f);
  cam->object().setRotation(eng::headingToQuat(90.f));  // now facing east
  EXPECT_NEAR(clip({10.f, 0.f, 0.f}).x, 0.f, 1e-4f);
  EXPECT_GT(clip({10.f, 0.f, -3.f}).x, 0.1f);  // south is on the right
}

#include "engine/physics/physics.h"

namespace {

// The trailing camera against real geometry: a wall behind the target pulls it
// in at once to just short of the wall; a moving body in the line does not; with
// the wall gone it eases back out to its full distance.
// A wall behind swings the camera up over the truck, in front of the wall and
// as far from the truck as before; a roof over that pulls it in as well. Once
// clear it eases back. A loose body (a truck) in the way moves it not at all.
TEST_F(CameraTest, TrailingCameraSwingsUpInFrontOfAWallButNotForAMovingBody) {
  PhysicsWorld::of(e()).setGravity({0, 0, 0});
  auto* target = e().createObject("Truck");
  target->setPosition({0, 1, 0});  // heading 0: the camera trails to the south (-z)
  auto* camObj = e().createObject("PlayCamera");
  auto* tc = camObj->addComponent<TrailingCamera>();
  tc->distance = 10.f;
  tc->height = 3.f;
  tc->setTarget(target);
  tc->snap();
  const Vec3 look = target->position() + Vec3(0, tc->lookHeight, 0);
  const float full = glm::length(camObj->position() - look);
  const float restY = camObj->position().y;
  EXPECT_FALSE(tc->pulledIn());
  auto lookingAtTheTruck = [&] { return glm::dot(camObj->forward(), glm::normalize(look - camObj->position())); };

  auto* wall = e().createObject("Wall");
  wall->setPosition({0, 2, -5.5f});  // its north face at z = -5
  wall->addComponent<BoxCollider>(Vec3(40, 8, 1));
  frames(1);
  EXPECT_TRUE(tc->pulledIn());
  EXPECT_GT(camObj->position().z, -5.f + 0.2f) << "in front of the wall, not in it";
  EXPECT_GT(camObj->position().y, restY + 3.f) << "swung up over the truck";
  EXPECT_NEAR(tc->currentDistance(), full, 0.05f) << "as far from it as before";
  EXPECT_GT(lookingAtTheTruck(), 0.999f);

  auto* roof = e().createObject("Roof");
  roof->setPosition({0, 8.5f, -2.f});
  roof->addComponent<BoxCollider>(Vec3(40, 1, 8));
  frames(1);
  EXPECT_LT(tc->currentDistance(), full * 0.8f) << "pulled in under the roof";
  EXPECT_LT(camObj->position().y, 8.f);
  EXPECT_GT(camObj->position().z, -5.f + 0.2f);
  EXPECT_GT(lookingAtTheTruck(), 0.999f);
  e().destroy(roof);
  frames(2);  // the roof goes at the end of the first
  const float before = tc->currentDistance();
  frames(1);
  EXPECT_GT(tc->currentDistance(), before) << "eases out, not a jump";
  EXPECT_LT(tc->currentDistance(), full - 0.05f);

  e().destroy(wall);
  auto* crate = e().createObject("Crate");
  crate->setPosition({0, 2, -4});
  crate->addComponent<BoxCollider>(Vec3(3, 3, 1));
  crate->addComponent<RigidBody>()->setMass(500);
  seconds(3.f);
  EXPECT_FALSE(tc->pulledIn()) << "trucks and loose bodies do not move it";
  EXPECT_NEAR(tc->currentDistance(), full, 0.05f);
  EXPECT_NEAR(camObj->position().y, restY, 0.05f) << "back down behind the truck";
}

TEST_F(CameraTest, AShakeMovesTheCameraBrieflyAndLeavesItsPoseAsItWas) {
  auto* target = e().createObject("Truck");
  auto* camObj = e().createObject("PlayCamera");
  auto* tc = camObj->addComponent<TrailingCamera>();
  tc->setTarget(target);
  tc->snap();
  frames(2);
  const Vec3 rest = camObj->position();
  tc->shake(1.f);
  float moved = 0.f;
  for (int i = 0; i < 10; ++i) {
    frames(1);
    moved = std::max(moved, glm::length(camObj->position() - rest));
  }
  EXPECT_GT(moved, 0.1f);
  seconds(1.f);
  EXPECT_EQ(tc->shakeLevel(), 0.f);
  frames(1);
  expectNear(camObj->position(), rest, 1e-4f);
}

}  // namespace
