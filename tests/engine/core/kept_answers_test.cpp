// Objects keep their world pose and their getComponent answers between asks;
// whatever changes underneath must show at the next ask, with the very numbers
// a walk up the parents gives.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct KeptAnswers : ::testing::Test, EngineFixture {};

// The world pose worked out from scratch, parent by parent, as the engine did before it kept any.
struct Walked {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};
Walked walk(const GameObject* o) {
  if (!o->parent()) return {o->localPosition(), o->localRotation(), o->localScale()};
  Walked p = walk(o->parent());
  return {p.position + p.rotation * (p.scale * o->localPosition()), p.rotation * o->localRotation(),
          p.scale * o->localScale()};
}

void expectAsWalked(const GameObject* o, const char* when) {
  Walked w = walk(o);
  // Exactly equal: the kept pose must not drift from what the walk gives.
  EXPECT_EQ(o->position(), w.position) << o->name() << " " << when;
  EXPECT_EQ(o->rotation(), w.rotation) << o->name() << " " << when;
  EXPECT_EQ(o->lossyScale(), w.scale) << o->name() << " " << when;
}

Quat turn(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

struct Marker : Behaviour {};
struct Other : Behaviour {};

}  // namespace

TEST_F(KeptAnswers, WorldPoseFollowsEveryChangeAboveIt) {
  GameObject* a = e().createObject("A");
  GameObject* b = e().createObject("B", a);
  GameObject* c = e().createObject("C", b);
  GameObject* d = e().createObject("D", c);
  GameObject* elsewhere = e().createObject("Elsewhere");
  a->setPositionAndRotation({1.f, 2.f, 3.f}, turn(30.f, {0.f, 1.f, 0.f}));
  b->setLocalPosition({0.5f, 0.f, -2.f});
  b->setLocalScale({2.f, 1.f, 0.5f});
  c->setLocalRotation(turn(-70.f, {1.f, 0.2f, 0.f}));
  c->setLocalPosition({0.f, 1.f, 4.f});
  d->setLocalPosition({3.f, -1.f, 0.25f});
  elsewhere->setPositionAndRotation({-5.f, 0.f, 8.f}, turn(120.f, {0.f, 0.f, 1.f}));
  e().step();

  // Each change, then every object below the changed one is asked again (the
  // deepest first, so the kept answers in between are the ones put to the test).
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"top moved", [&] { a->setPosition({4.f, 0.f, -1.f}); }},
      {"top turned", [&] { a->setRotation(turn(-45.f, {0.3f, 1.f, 0.f})); }},
      {"middle scaled", [&] { b->setLocalScale({1.f, 3.f, 1.f}); }},
      {"middle moved in world terms", [&] { c->setPosition({0.f, 7.f, 0.f}); }},
      {"deepest turned in world terms", [&] { d->setRotation(turn(10.f, {0.f, 1.f, 0.f})); }},
      {"middle taken elsewhere, world kept", [&] { c->setParent(elsewhere, true); }},
      {"new parent moved", [&] { elsewhere->setPosition({0.f, 0.f, 2.f}); }},
      {"middle made top-level", [&] { c->setParent(nullptr, false); }},
      {"top-level moved", [&] { c->setLocalPosition({9.f, 9.f, 9.f}); }},
      {"back under the first, local kept", [&] { c->setParent(b, false); }},
      {"first top moved again", [&] { a->setPositionAndRotation({0.f, 1.f, 0.f}, turn(200.f, {0.f, 1.f, 0.f})); }},
  };
  for (const auto& ch : changes) {
    for (GameObject* o : {d, c, b, a}) (void)o->position();  // answers kept before the change
    ch.change();
    for (GameObject* o : {d, c, b, a, elsewhere}) expectAsWalked(o, ch.what);
  }
}

TEST_F(KeptAnswers, ComponentAnswersFollowAddingAndRemoving) {
  GameObject* o = e().createObject("O");
  e().step();
  EXPECT_EQ(o->getComponent<Marker>(), nullptr);  // "none" is kept too...
  auto* m = o->addComponent<Marker>();
  EXPECT_EQ(o->getComponent<Marker>(), m);        // ...until one is added
  EXPECT_EQ(o->getComponent<Behaviour>(), m);
  auto* other = o->addComponent<Other>();
  EXPECT_EQ(o->getComponent<Behaviour>(), m);     // still the first of the kind
  EXPECT_EQ(o->getComponent<Other>(), other);

  o->destroyComponent(m);
  EXPECT_EQ(o->getComponent<Marker>(), m);  // there until the end of the frame, as before
  e().step();
  EXPECT_EQ(o->getComponent<Marker>(), nullptr);
  EXPECT_EQ(o->getComponent<Behaviour>(), other);
  auto* again = o->addComponent<Marker>();
  EXPECT_EQ(o->getComponent<Marker>(), again);
}
