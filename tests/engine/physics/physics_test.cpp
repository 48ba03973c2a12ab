/*
 * Checks the physics layer through a running engine: falling and resting, contact callbacks,
 * teleports, kinematic pushing, forces, rays and repeatable results. The tests build objects with
 * bodies and box colliders, run some frames or seconds, then read poses and speeds back. Contacts
 * are judged through Recorder, a behaviour that copies what each callback is given, so that a test
 * can look at it after the run. The PhysicsTest helpers build into the fixture's own engine; tests
 * that need a fresh world for each run make an EngineFixture of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

// Keeps every contact callback, with the body speeds read inside the callback.
struct Recorder : Behaviour {
  // One callback as plain values, with names copied as strings, so that a record stays readable
  // after the objects in it are destroyed.
  struct Seen {
    std::string other;     // the other collider's object name
    std::string mine;      // our collider's object name
    bool otherHasBody = false;
    float speed = 0.f, otherSpeed = 0.f;
    float approach = 0.f, otherApproach = 0.f;
    float bodySpeedNow = 0.f, otherBodySpeedNow = 0.f;
  };
  std::vector<Seen> begins, ends;
  // Takes the reported speeds from the contact and, beside them, the live speeds of both bodies at
  // that moment, so that a test can compare the two. A missing object or collider gives an empty
  // name.
  Seen seen(const Contact& c) {
    Seen s;
    s.other = c.otherObject ? c.otherObject->name() : "";
    s.mine = c.thisCollider ? c.thisCollider->name() : "";
    s.otherHasBody = c.otherBody.alive();
    s.speed = c.speed;
    s.otherSpeed = c.otherSpeed;
    s.approach = c.approachSpeed;
    s.otherApproach = c.otherApproachSpeed;
    // A recorder on an object without a RigidBody of its own, such as the floor or a child
    // collider, leaves this at 0.
    if (auto* rb = object().getComponent<RigidBody>()) s.bodySpeedNow = rb->speed();
    if (auto* ob = dynamic_cast<RigidBody*>(c.otherBody.get())) s.otherBodySpeedNow = ob->speed();
    return s;
  }
  void onContactBegin(const Contact& c) override { begins.push_back(seen(c)); }
  void onContactEnd(const Contact& c) override { ends.push_back(seen(c)); }
};

struct PhysicsTest : ::testing::Test, EngineFixture {
  // A plain collider without a RigidBody. It is 1 high and centred at y = -0.5, so its top is at y
  // = 0 and a unit box rests on it with its centre at 0.5.
  GameObject* floor() {
    auto* f = e().createObject("Floor");
    f->setPosition({0, -0.5f, 0});
    f->addComponent<BoxCollider>(Vec3(100, 1, 100));
    return f;
  }
  // A dynamic box of edge `size` on its own object.
  RigidBody* box(const std::string& name, const Vec3& pos, float size = 1.f, float mass = 10.f) {
    auto* o = e().createObject(name);
    o->setPosition(pos);
    auto* rb = o->addComponent<RigidBody>();
    rb->setMass(mass);
    o->addComponent<BoxCollider>(Vec3(size));
    return rb;
  }
  // A body whose four sides are separate child colliders named after the side they cover.
  RigidBody* sidedBody(const Vec3& pos) {
    auto* root = e().createObject("Target");
    root->setPosition(pos);
    auto* rb = root->addComponent<RigidBody>();
    rb->setMass(50.f);
    // Front covers z from 1 to 2, Back from -2 to -1, and Left and Right share the middle, meeting
    // at x = 0. Together they fill a 2 by 1 by 4 box without overlapping, so a shot along x or z
    // towards the centre meets one side first.
    struct Side {
      const char* name;
      Vec3 centre, size;
    } sides[] = {{"Front", {0, 0, 1.5f}, {2, 1, 1}},
                 {"Back", {0, 0, -1.5f}, {2, 1, 1}},
                 {"Left", {-0.5f, 0, 0}, {1, 1, 2}},
                 {"Right", {0.5f, 0, 0}, {1, 1, 2}}};
    for (auto& s : sides) {
      auto* c = e().createObject(s.name, root);
      c->setLocalPosition(s.centre);
      c->addComponent<BoxCollider>(s.size);
    }
    return rb;
  }
};

TEST_F(PhysicsTest, BoxFallsUnderGravityAndRestsOnTheFloor) {
  floor();
  auto* b = box("Box", {0, 5, 0});
  seconds(0.5f);
  // Free fall for half a second: about g t^2 / 2 = 1.2 below the start.
  EXPECT_NEAR(b->gameObject()->position().y, 5.f - 0.5f * 9.81f * 0.25f, 0.15f);
  // 9.81 * 0.5 gives about 4.9 downwards; the bound leaves room for whole steps.
  EXPECT_LT(b->linearVelocity().y, -4.f);
  seconds(3.f);
  EXPECT_NEAR(b->gameObject()->position().y, 0.5f, 0.05f);
  EXPECT_LT(b->speed(), 0.05f);
}

TEST_F(PhysicsTest, ContactBeginsOncePerPairUntilItEndsThenAgain) {
  auto* fl = floor();
  auto* b = box("Box", {0, 2, 0});
  auto* rec = b->gameObject()->addComponent<Recorder>();
  // With a recorder on each object, the same contact is heard from both sides, each naming the
  // other.
  auto* floorRec = fl->addComponent<Recorder>();
  seconds(3.f);  // lands, bounces a little, comes to rest: still one contact
  ASSERT_EQ(rec->begins.size(), 1u);
  EXPECT_TRUE(rec->ends.empty());
  EXPECT_EQ(rec->begins[0].other, "Floor");
  EXPECT_FALSE(rec->begins[0].otherHasBody);
  ASSERT_EQ(floorRec->begins.size(), 1u);
  EXPECT_EQ(floorRec->begins[0].other, "Box");

  b->teleport({0, 4, 0}, identityQuat());
  // Physics runs 50 steps a second against 60 frames, so a single frame may take no step. Three
  // frames are sure to take one, yet are too short for the box to fall back to the floor.
  frames(3);
  ASSERT_EQ(rec->ends.size(), 1u);
  EXPECT_EQ(rec->ends[0].other, "Floor");
  EXPECT_EQ(floorRec->ends.size(), 1u);
  seconds(3.f);
  EXPECT_EQ(rec->begins.size(), 2u);
  EXPECT_EQ(rec->ends.size(), 1u);
}

TEST_F(PhysicsTest, ContactReportsBodySpeedsAsReadInTheCallback) {
  e().time().timeScale = 1.f;
  PhysicsWorld::of(e()).setGravity({0, 0, 0});
  auto* a = box("Rammer", {0, 0, -5}, 1.f, 10.f);
  auto* b = box("Still", {0, 0, 0}, 1.f, 10.f);
  auto* ra = a->gameObject()->addComponent<Recorder>();
  auto* rbRec = b->gameObject()->addComponent<Recorder>();
  frames(1);
  a->setLinearVelocity({0, 0, 12});
  // The facing sides are 4 apart (-4.5 to -0.5), so at 12 a second the hit comes after about a
  // third of a second.
  seconds(1.f);
  ASSERT_EQ(ra->begins.size(), 1u);
  ASSERT_EQ(rbRec->begins.size(), 1u);
  auto& s = ra->begins[0];
  EXPECT_EQ(s.other, "Still");
  EXPECT_TRUE(s.otherHasBody);
  EXPECT_FLOAT_EQ(s.speed, s.bodySpeedNow);
  EXPECT_FLOAT_EQ(s.otherSpeed, s.otherBodySpeedNow);
  // Momentum is shared at the hit: both move, and together they carry the rammer's 12.
  EXPECT_GT(s.otherSpeed, 1.f);
  // The speeds add up to 12 only because the masses are equal and both bodies move the same way
  // after the hit.
  EXPECT_NEAR(s.speed + s.otherSpeed, 12.f, 0.5f);
  // The other side reports the same numbers with the roles swapped.
  EXPECT_FLOAT_EQ(rbRec->begins[0].speed, s.otherSpeed);
  EXPECT_FLOAT_EQ(rbRec->begins[0].otherSpeed, s.speed);
  // The approach: what each body brought into the step of the hit, before the response.
  EXPECT_NEAR(s.approach, 12.f, 0.01f);
  EXPECT_NEAR(s.otherApproach, 0.f, 0.01f);
  EXPECT_FLOAT_EQ(rbRec->begins[0].approach, s.otherApproach);
  EXPECT_FLOAT_EQ(rbRec->begins[0].otherApproach, s.approach);
  // A contact's end reports no approach.
  a->teleport({0, 0, -20}, identityQuat());
  frames(3);
  ASSERT_EQ(ra->ends.size(), 1u);
  EXPECT_EQ(ra->ends[0].approach, 0.f);
}

TEST_F(PhysicsTest, TheStruckChildColliderIsNamedInTheContact) {
  struct Case {
    Vec3 from, velocity;
    const char* struck;
  } cases[] = {
      {{0, 0, 6}, {0, 0, -10}, "Front"},
      {{0, 0, -6}, {0, 0, 10}, "Back"},
      {{-5, 0, 0}, {10, 0, 0}, "Left"},
      {{5, 0, 0}, {-10, 0, 0}, "Right"},
  };
  for (auto& c : cases) {
    // A new world for each case, so that no body or contact of an earlier shot can reach this one.
    EngineFixture fx;
    PhysicsWorld::of(fx.e()).setGravity({0, 0, 0});
    auto* target = fx.e().createObject("Target");
    auto* trb = target->addComponent<RigidBody>();
    trb->setMass(50.f);
    // The same layout as sidedBody(), repeated because that helper builds into the test's own
    // engine and not into fx.
    struct Side {
      const char* name;
      Vec3 centre, size;
    } sides[] = {{"Front", {0, 0, 1.5f}, {2, 1, 1}},
                 {"Back", {0, 0, -1.5f}, {2, 1, 1}},
                 {"Left", {-0.5f, 0, 0}, {1, 1, 2}},
                 {"Right", {0.5f, 0, 0}, {1, 1, 2}}};
    for (auto& s : sides) {
      auto* o = fx.e().createObject(s.name, target);
      o->setLocalPosition(s.centre);
      o->addComponent<BoxCollider>(s.size);
    }
    // The recorder sits on the root, which has no collider itself: contacts of the child colliders
    // must reach it, with `mine` naming the child.
    auto* targetRec = target->addComponent<Recorder>();
    auto* shot = fx.e().createObject("Shot");
    shot->setPosition(c.from);
    auto* srb = shot->addComponent<RigidBody>();
    shot->addComponent<BoxCollider>(Vec3(0.5f));
    auto* shotRec = shot->addComponent<Recorder>();
    srb->setLinearVelocity(c.velocity);
    // In all four cases the gap is 3.75: 6 - 2 - 0.25 along z and 5 - 1 - 0.25 along x. At 10 a
    // second the shot arrives well within the second.
    fx.seconds(1.f);
    ASSERT_EQ(shotRec->begins.size(), 1u) << c.struck;
    EXPECT_EQ(shotRec->begins[0].other, c.struck);
    ASSERT_EQ(targetRec->begins.size(), 1u) << c.struck;
    EXPECT_EQ(targetRec->begins[0].mine, c.struck);
    EXPECT_EQ(targetRec->begins[0].other, "Shot");
  }
}

// A behaviour on the struck child hears its own contacts as well.
TEST_F(PhysicsTest, ChildColliderObjectWithBehavioursHearsItsContacts) {
  PhysicsWorld::of(e()).setGravity({0, 0, 0});
  auto* t = sidedBody({0, 0, 0});
  auto* frontRec = t->gameObject()->findChild("Front")->addComponent<Recorder>();
  auto* backRec = t->gameObject()->findChild("Back")->addComponent<Recorder>();
  auto* shot = box("Shot", {0, 0, 6}, 0.5f, 1.f);
  shot->setLinearVelocity({0, 0, -10});
  seconds(1.f);
  ASSERT_EQ(frontRec->begins.size(), 1u);
  EXPECT_EQ(frontRec->begins[0].other, "Shot");
  EXPECT_EQ(frontRec->begins[0].mine, "Front");
  // Back belongs to the same body but was not touched, so a contact goes to the struck collider's
  // object and not to its siblings.
  EXPECT_TRUE(backRec->begins.empty());
}

TEST_F(PhysicsTest, RemovingABodyEndsItsContacts) {
  auto* fl = floor();
  // Placed with its underside exactly on the floor, so the contact begins without a fall.
  auto* b = box("Box", {0, 0.5f, 0});
  auto* floorRec = fl->addComponent<Recorder>();
  seconds(1.f);
  ASSERT_EQ(floorRec->begins.size(), 1u);
  e().destroy(b->gameObject());
  frames(2);
  ASSERT_EQ(floorRec->ends.size(), 1u);
  // The floor is still there, which shows that a collider without a body is not counted.
  EXPECT_EQ(PhysicsWorld::of(e()).bodyCount(), 0u);
  EXPECT_EQ(PhysicsWorld::of(e()).contactPairCount(), 0u);
  // Deactivation works the same way, and the body comes back with its object.
  auto* c = box("Other", {3, 0.5f, 0});
  seconds(1.f);
  ASSERT_EQ(floorRec->begins.size(), 2u);
  c->gameObject()->setActive(false);
  frames(2);
  EXPECT_EQ(floorRec->ends.size(), 2u);
  c->gameObject()->setActive(true);
  seconds(1.f);
  // One begin for Box, one for Other, and a third because coming back from inactive starts a new
  // contact.
  EXPECT_EQ(floorRec->begins.size(), 3u);
  EXPECT_NEAR(c->gameObject()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, TeleportPutsTheBodyAtRestAtThePose) {
  floor();
  auto* b = box("Box", {0, 0.5f, 0});
  frames(1);
  b->setLinearVelocity({8, 0, 3});
  b->setAngularVelocity({0, 4, 0});
  frames(10);
  ASSERT_GT(b->speed(), 1.f);
  b->teleport({20, 0.5f, -4}, headingToQuat(90));
  // Read before any further frame: teleport clears both velocities at once, not at the next step.
  EXPECT_EQ(b->linearVelocity(), Vec3(0.f));
  EXPECT_EQ(b->angularVelocity(), Vec3(0.f));
  // Half a second more, in which any speed left over from before would carry the box away from its
  // new place.
  frames(30);
  Vec3 p = b->gameObject()->position();
  EXPECT_NEAR(p.x, 20.f, 0.02f);
  EXPECT_NEAR(p.z, -4.f, 0.02f);
  EXPECT_NEAR(b->gameObject()->heading(), 90.f, 0.5f);
  EXPECT_LT(b->speed(), 0.05f);
}

// Finite but huge inputs (a console's `velocity PATH 3e38 3e38 3e38`) once
// overflowed inside the step and left every position NaN. Whatever is asked of
// a body, the world keeps it finite and within its bounds, and it goes on
// moving under gravity and contacts afterwards.
TEST_F(PhysicsTest, HugeInputsLeavePositionsAndSpeedsFinite) {
  struct Case {
    const char* name;
    std::function<void(RigidBody*)> push;
  };
  // Just under the largest float, about 3.4e38: doubling or squaring it already gives infinity, so
  // even the length of such a vector overflows unless the value is limited first.
  const float huge = 3e38f;
  const Case cases[] = {
      {"linear velocity", [&](RigidBody* b) { b->setLinearVelocity({huge, huge, huge}); }},
      {"negative velocity", [&](RigidBody* b) { b->setLinearVelocity({-huge, huge, -huge}); }},
      {"angular velocity", [&](RigidBody* b) { b->setAngularVelocity({huge, -huge, huge}); }},
      {"force", [&](RigidBody* b) { b->addForce({huge, huge, 0}); }},
      {"teleport far away", [&](RigidBody* b) { b->teleport({huge, huge, -huge}, Quat(1, 0, 0, 0)); }},
      {"all at once", [&](RigidBody* b) {
         b->setLinearVelocity({huge, huge, huge});
         b->setAngularVelocity({huge, huge, huge});
         b->addForce({-huge, huge, huge});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    floor();
    auto* b = box(std::string("Box ") + c.name, {0, 0.5f, 0});
    // A bystander that is never pushed, to show that the trouble does not spread to other bodies.
    auto* other = box(std::string("Other ") + c.name, {3, 0.5f, 0});
    frames(2);
    c.push(b);
    for (int i = 0; i < 120; ++i) {
      frames(1);
      for (RigidBody* r : {b, other}) {
        Vec3 p = r->gameObject()->position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << i;
        ASSERT_TRUE(std::isfinite(r->speed())) << "frame " << i;
        Quat q = r->gameObject()->rotation();
        // One infinite or NaN component makes the whole sum infinite or NaN, so a single test
        // covers all four.
        ASSERT_TRUE(std::isfinite(q.w + q.x + q.y + q.z)) << "frame " << i;
      }
    }
    // Put back, it falls and rests like any other body.
    b->teleport({0, 3, 0}, Quat(1, 0, 0, 0));
    // The drop of 2.5 takes about 0.7 seconds; the rest is time to settle.
    seconds(3.f);
    EXPECT_NEAR(b->gameObject()->position().y, 0.5f, 0.1f);
    // Loops over a copy of the root list, so that destroying objects cannot disturb the iteration.
    for (auto* r : std::vector<GameObject*>(e().roots())) e().destroy(r);
    // Lets the destruction take effect before the next case builds its own floor and boxes in the
    // same engine.
    frames(1);
  }
}

TEST_F(PhysicsTest, MovingAnObjectByCodeMovesItsBodyAndKinematicBodiesPush) {
  PhysicsWorld::of(e()).setGravity({0, 0, 0});
  auto* pusher = box("Pusher", {0, 0, 0}, 1.f);
  pusher->setKinematic(true);
  auto* pushed = box("Pushed", {0, 0, 2}, 1.f, 1.f);
  frames(1);
  for (int i = 0; i < 100; ++i) {
    // Moves 0.05 a frame, about 3 a second, and ends at 0.05 * 99 = 4.95.
    pusher->gameObject()->setPosition({0, 0, 0.05f * float(i)});
    frames(1);
  }
  EXPECT_NEAR(pusher->gameObject()->position().z, 4.95f, 1e-4f);
  // The pusher's front face ends at 5.45, so the centre of a box pushed ahead of it should be near
  // 5.95; 5.2 leaves room for some overlap.
  EXPECT_GT(pushed->gameObject()->position().z, 5.2f);

  // A dynamic body moved by code goes there and keeps its velocity.
  pushed->setLinearVelocity({1, 0, 0});
  pushed->gameObject()->setPosition({-30, 0, 0});
  frames(3);
  // Three frames at 1 a second add 0.05. Unlike teleport, setPosition does not stop the body.
  EXPECT_NEAR(pushed->gameObject()->position().x, -30.f + 3.f / 60.f, 0.05f);
}

TEST_F(PhysicsTest, ThrustForceAcceleratesByForceOverMass) {
  PhysicsWorld::of(e()).setGravity({0, 0, 0});
  auto* b = box("Box", {0, 0, 0}, 1.f, 100.f);
  struct Push : Behaviour {
    RigidBody* rb = nullptr;
    // Added in every fixed update, so that the force acts through each step of the second.
    void fixedUpdate() override { rb->addForce({0, 0, 500}); }
  };
  b->gameObject()->addComponent<Push>()->rb = b;
  seconds(1.f);
  // 500 / 100 is 5 per second squared, so 5 after one second. One step more or less changes that
  // by 0.1, which the tolerance covers.
  EXPECT_NEAR(b->linearVelocity().z, 5.f, 0.15f);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderAndCanIgnoreABody) {
  floor();
  auto* t = sidedBody({0, 1, 10});
  frames(1);
  auto& w = PhysicsWorld::of(e());
  auto hit = w.raycast({0, 1, 0}, {0, 0, 1}, 50.f);
  ASSERT_TRUE(hit.has_value());
  // The target is centred at z = 10 and Back reaches out to z = 8, hence the distance of 8 below.
  EXPECT_EQ(hit->collider->name(), "Back");
  EXPECT_EQ(hit->body.get(), t);
  EXPECT_NEAR(hit->distance, 8.f, 0.05f);
  auto down = w.raycast({0, 1, 0}, {0, -1, 0}, 5.f);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->collider->name(), "Floor");
  EXPECT_FALSE(down->body.alive());
  // Ignoring the body skips all of its colliders, not just the nearest, and nothing else lies on
  // this line.
  auto past = w.raycast({0, 1, 0}, {0, 0, 1}, 50.f, t);
  EXPECT_FALSE(past.has_value());
  // The sphere reaches Back, Left and Right, yet the body is listed once. It also dips to y =
  // -0.5, into the floor, which has no body to list.
  auto near = w.overlapSphere({0, 1, 8}, 1.5f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], t);
}

// The world's ray answers exactly what the library's own search of the whole
// world finds (it skips that search only where nothing can be hit): rays in
// every direction, from outside, from inside a body and grazing its parts,
// while a turned body tumbles through the air between its last two steps.
TEST_F(PhysicsTest, RaycastAnswersAsTheLibrarysOwnSearch) {
  floor();
  auto* wall = e().createObject("Wall");
  wall->setPosition({6, 2, 0});
  wall->setRotation(headingToQuat(30.f));
  wall->addComponent<BoxCollider>(Vec3(1, 4, 8));
  auto* t = sidedBody({0, 4, 0});
  t->gameObject()->setRotation(glm::angleAxis(0.6f, glm::normalize(Vec3(1, 2, 0.5f))));
  frames(1);
  t->setLinearVelocity({3, 6, -2});
  t->setAngularVelocity({2, 5, 1});
  auto& w = PhysicsWorld::of(e());
  int hits = 0, misses = 0;
  for (int frame = 0; frame < 6; ++frame) {
    frames(1);
    const Vec3 centre = t->gameObject()->position();
    // Worked out anew each frame, since three of the origins travel with the body.
    const Vec3 origins[] = {{0, 1, -6}, centre, centre + Vec3(0, 0.5f, 0), centre + Vec3(2.05f, 0.f, 1.f), {3, 8, 3}};
    for (const Vec3& from : origins)
      for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 9; ++j) {
          // Sixteen yaws of 0.3927 make a full circle; the nine pitches run from -1.4 to 1.4, just
          // short of straight down and straight up.
          const float yaw = float(i) * 0.3927f, pitch = -1.4f + float(j) * 0.35f;
          const Vec3 dir(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
          for (float length : {1.5f, 4.f, 12.f}) {
            auto got = w.raycast(from, dir, length);
            const btVector3 a = physics_detail::toBt(from), b = physics_detail::toBt(from + dir / glm::length(dir) * length);
            // This callback keeps only the nearest hit, as a fraction of the way from a to b;
            // times the length, that is the distance.
            btCollisionWorld::ClosestRayResultCallback all(a, b);
            w.impl().world.rayTest(a, b, all);
            ASSERT_EQ(got.has_value(), all.hasHit()) << "frame " << frame << " ray " << i << "," << j << " length " << length;
            if (!got) {
              ++misses;
              continue;
            }
            ++hits;
            // Compared exactly, without a tolerance: the shortcut may save work but must not
            // change the answer.
            EXPECT_EQ(got->distance, float(all.m_closestHitFraction) * length);
          }
        }
  }
  // Of the 12960 rays a fair number must hit and a fair number miss, or the comparison above would
  // prove little.
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
}

TEST_F(PhysicsTest, SameStartSameResult) {
  // Each call builds, runs and destroys its own engine, so nothing should carry over from the
  // first run to the second.
  auto run = [] {
    EngineFixture fx;
    auto* f = fx.e().createObject("Floor");
    f->setPosition({0, -0.5f, 0});
    f->addComponent<BoxCollider>(Vec3(100, 1, 100));
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 6; ++i) {
      auto* o = fx.e().createObject("B" + std::to_string(i));
      // A staggered pile: each box is higher, further along x and more tilted than the last, so
      // they strike each other and tumble. Such collisions magnify even a tiny difference between
      // runs.
      o->setPosition({0.3f * float(i), 1.f + 1.1f * float(i), 0.2f * float(i % 2)});
      o->setEulerAngles({10.f * float(i), 20.f, 5.f});
      auto* rb = o->addComponent<RigidBody>();
      o->addComponent<BoxCollider>(Vec3(1));
      bodies.push_back(rb);
    }
    fx.seconds(4.f);
    std::vector<float> out;
    for (auto* b : bodies) {
      Vec3 p = b->gameObject()->position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  // All 18 coordinates must be exactly equal, not merely close.
  EXPECT_EQ(run(), run());
}

}  // namespace
