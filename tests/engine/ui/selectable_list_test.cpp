// The selectables' own list gives what a scene search gives, in the same
// (hierarchy) order, however the objects were made, moved and switched.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/ui/controls.h"
#include "tests/support/fixtures.h"

using namespace eng;
using namespace eng::ui;
using testing_support::EngineFixture;

namespace {

struct SelectableList : ::testing::Test, EngineFixture {};

TEST_F(SelectableList, ReadsAsTheSceneSearchDoes) {
  // Made out of hierarchy order: both panels first, their controls after.
  GameObject* a = e().createObject("A");
  GameObject* b = e().createObject("B");
  GameObject* b1 = e().createObject("B1", b);
  b1->addComponent<Button>();
  GameObject* a1 = e().createObject("A1", a);
  a1->addComponent<Slider>();
  a1->addComponent<Button>();  // two on one object: in their listed order
  GameObject* a2 = e().createObject("A2", a);
  Toggle* toggle = a2->addComponent<Toggle>();
  e().step();

  GameObject* late = nullptr;
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"as made", [] {}},
      {"a control moved to the other panel", [&] { a1->setParent(b, false); }},
      {"a panel switched off", [&] { a->setActive(false); }},
      {"and on again", [&] { a->setActive(true); }},
      {"a control added to a live object", [&] {
         late = e().createObject("Late", a);
         e().step();
         late->addComponent<Button>();
       }},
      {"a panel made a child of the other", [&] { b->setParent(a, false); }},
      {"a control removed", [&] {
         a2->destroyComponent(toggle);
         e().step();
       }},
      {"an object destroyed, before the frame ends", [&] { e().destroy(b1); }},
      {"and after", [&] { e().step(); }},
  };
  for (const auto& c : changes) {
    c.change();
    EXPECT_EQ(Selectable::live(e()), e().findObjectsOfType<Selectable>()) << c.what;
  }
}

}  // namespace
