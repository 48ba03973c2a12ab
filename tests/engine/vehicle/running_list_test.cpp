// The running controllers' own list gives what a scene search gives, in its order.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/vehicle/truck_controller.h"
#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct RunningTrucks : ::testing::Test, EngineFixture {};

TEST_F(RunningTrucks, ReadAsTheSceneSearchDoes) {
  GameObject* yard = e().createObject("Yard");
  GameObject* first = e().createObject("First");
  GameObject* inYard = e().createObject("InYard", yard);  // made after First, found before it
  TruckController* a = first->addComponent<TruckController>();
  inYard->addComponent<TruckController>();
  GameObject* third = e().createObject("Third");
  third->addComponent<TruckController>();
  e().step();
  // The changes build on one another: every entry acts on the scene the entries before it left, so
  // their order matters. The yard, for example, can only come back because the entry before
  // switched it off.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"as made", [] {}},
      {"one switched off", [&] { a->setEnabled(false); }},
      {"and on again", [&] { a->setEnabled(true); }},
      {"the yard switched off", [&] { yard->setActive(false); }},
      {"the yard back, under the third", [&] {
         // Moving the yard under Third changes where InYard's controller comes in a scene search,
         // though no controller is added or removed.
         yard->setActive(true);
         yard->setParent(third, false);
       }},
      {"one destroyed, before the frame ends", [&] { e().destroy(first); }},
      {"and after", [&] { e().step(); }},
  };
  for (const auto& c : changes) {
    c.change();
    // Compares order as well as membership, straight after the change with no step in between, so
    // the list may not wait for the next frame to catch up.
    EXPECT_EQ(TruckController::running(e()), e().findObjectsOfType<TruckController>()) << c.what;
  }
}

}  // namespace
