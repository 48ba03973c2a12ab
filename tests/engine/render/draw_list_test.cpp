// The draw list the client walks: every kind of render data is on it exactly
// while it is live, in the order the objects were made.
#include <gtest/gtest.h>

#include <functional>

#include "engine/camera/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/thruster.h"
#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct DrawListTest : ::testing::Test, EngineFixture {
  render::DrawList& list() { return render::DrawList::of(e()); }
};

// Pairs the way to add one kind of component with the way to count it on the list, so that a
// single test body can run over the different item types.
struct Kind {
  const char* name;
  std::function<void(GameObject*)> add;
  std::function<size_t(const render::DrawList&)> count;
};

// The world element row relies on its object having no canvas above it; under one it would not be
// counted in worldRects.
const Kind kKinds[] = {
    {"mesh", [](GameObject* o) { o->addComponent<render::MeshRenderer>(); },
     [](const render::DrawList& d) { return d.meshes.size(); }},
    {"light", [](GameObject* o) { o->addComponent<render::Light>(); },
     [](const render::DrawList& d) { return d.lights.size(); }},
    {"environment", [](GameObject* o) { o->addComponent<render::Environment>(); },
     [](const render::DrawList& d) { return d.environments.size(); }},
    {"camera", [](GameObject* o) { o->addComponent<Camera>(); },
     [](const render::DrawList& d) { return d.cameras.size(); }},
    {"world element", [](GameObject* o) { o->addComponent<ui::RectElement>(); },
     [](const render::DrawList& d) { return d.worldRects.size(); }},
    {"canvas", [](GameObject* o) { o->addComponent<ui::Canvas>(); },
     [](const render::DrawList& d) { return d.canvases.size(); }},
    {"flame", [](GameObject* o) { o->addComponent<Thruster>(); },
     [](const render::DrawList& d) { return d.flames.size(); }},
};

// For each kind the count must go 0, 1, 0, 1, 3, 0. The component sits on the child while the
// parent is switched and destroyed, so the child has to follow its parent each time.
TEST_F(DrawListTest, EachKindIsListedWhileItsObjectIsActiveAndNoLonger) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    GameObject* parent = e().createObject("Parent");
    GameObject* o = e().createObject("Thing");
    o->setParent(parent);
    k.add(o);
    EXPECT_EQ(k.count(list()), 0u) << "not before it comes to life";
    frames(1);
    EXPECT_EQ(k.count(list()), 1u);
    parent->setActive(false);
    EXPECT_EQ(k.count(list()), 0u) << "a parent switched off takes it off";
    parent->setActive(true);
    EXPECT_EQ(k.count(list()), 1u);
    // A component added to a live object is listed at once.
    k.add(e().createObject("Late"));
    // Late comes to life here with one component and gets a second of the same kind below. With
    // the one under Parent that makes 3, and no further frame is run before the count.
    frames(1);
    GameObject* late = e().findAny("Late");
    k.add(late);
    EXPECT_EQ(k.count(list()), 3u);
    e().destroy(parent);
    e().destroy(late);
    // Destroyed objects are checked after a frame. The list must be empty again, since the next
    // kind starts by expecting 0 in the same engine.
    frames(1);
    EXPECT_EQ(k.count(list()), 0u) << "destroyed, it is gone";
  }
}

TEST_F(DrawListTest, ADisabledBehaviourLeavesTheList) {
  auto* cam = e().createObject("Cam")->addComponent<Camera>();
  auto* th = e().createObject("Jet")->addComponent<Thruster>();
  frames(1);
  // Here the objects stay active and only the component is switched. The list must follow at once,
  // without a frame in between.
  cam->setEnabled(false);
  th->setEnabled(false);
  EXPECT_TRUE(list().cameras.empty());
  EXPECT_TRUE(list().flames.empty());
  cam->setEnabled(true);
  th->setEnabled(true);
  EXPECT_EQ(list().cameras.size(), 1u);
  EXPECT_EQ(list().flames.size(), 1u);
}

TEST_F(DrawListTest, OrderIsTheOrderObjectsWereMadeNotSwitchedOn) {
  GameObject* a = e().createObject("A");
  GameObject* b = e().createObject("B");
  auto* ma = a->addComponent<render::MeshRenderer>();
  auto* mb = b->addComponent<render::MeshRenderer>();
  frames(1);
  // If switching on simply appended to the list, the order would now be B, A.
  a->setActive(false);
  a->setActive(true);
  ASSERT_EQ(list().meshes.size(), 2u);
  EXPECT_EQ(list().meshes.items()[0], ma);
  EXPECT_EQ(list().meshes.items()[1], mb);
  // So of two cameras of one depth, the one made first is the main one,
  // whichever was switched on last (the play camera over the map camera).
  GameObject* play = e().createObject("Play");
  auto* playCam = play->addComponent<Camera>();
  // Play is off during the next frame, so the camera of Map is listed first. When Play is switched
  // on it must still go in ahead, because its object was made earlier.
  play->setActive(false);
  e().createObject("Map")->addComponent<Camera>();
  frames(1);
  play->setActive(true);
  EXPECT_EQ(Camera::main(e()), playCam);
}

TEST_F(DrawListTest, OnlyElementsUnderNoCanvasHangInTheWorld) {
  GameObject* root = e().createObject("Canvas");
  root->addComponent<ui::Canvas>();
  root->addComponent<ui::RectElement>();
  GameObject* button = e().createObject("Button");
  button->setParent(root);
  button->addComponent<ui::RectElement>();
  GameObject* bar = e().createObject("HealthBar");
  auto* barRect = bar->addComponent<ui::RectElement>();
  frames(1);
  // Three elements exist: one on the canvas object itself, one on its child and one on the bar.
  // Only the bar has no canvas on itself or above it.
  ASSERT_EQ(list().worldRects.size(), 1u);
  EXPECT_EQ(list().worldRects.items()[0], barRect);
  EXPECT_EQ(list().canvases.size(), 1u);
}

TEST_F(DrawListTest, CanvasesInOrderSortBySortOrderThenByMaking) {
  auto* low = e().createObject("Low")->addComponent<ui::Canvas>();
  auto* top = e().createObject("Top")->addComponent<ui::Canvas>();
  auto* lowToo = e().createObject("LowToo")->addComponent<ui::Canvas>();
  // The other two keep the default order, so they tie and must come out in the order they were
  // made, with Top last although it was made second.
  top->sortOrder = 5;
  frames(1);
  // Switching Low off and on would move it behind LowToo if the sort relied on the time of
  // listing.
  low->gameObject()->setActive(false);
  low->gameObject()->setActive(true);
  std::vector<ui::Canvas*> want{low, lowToo, top};
  EXPECT_EQ(ui::canvasesInOrder(e()), want);
}

TEST_F(DrawListTest, AFlameLeavesTheBodysBackAndBurnsAsTheThrusterDoes) {
  GameObject* truck = e().createObject("Truck");
  truck->setPosition({1.f, 2.f, 3.f});
  truck->setRotation(headingToQuat(90.f));  // facing east
  auto* th = truck->addComponent<Thruster>();
  // Heading 90 faces along x, so the flame starts 2 behind the position at 1: 1 - 2 = -1, with the
  // direction still pointing forward.
  th->flameSetBack = 2.f;
  frames(1);
  render::Flame f = list().flames.items()[0]->flame();
  EXPECT_FLOAT_EQ(f.intensity, 0.f);
  EXPECT_NEAR(f.direction.x, 1.f, 1e-4f);
  EXPECT_NEAR(f.start.x, -1.f, 1e-4f) << "two metres behind the centre";
  // Before this the intensity is 0. Thirty frames are enough for it to reach full strength, which
  // the flame reports as 1.
  th->startThruster();
  frames(30);
  EXPECT_FLOAT_EQ(list().flames.items()[0]->flame().intensity, 1.f);
}

}  // namespace
