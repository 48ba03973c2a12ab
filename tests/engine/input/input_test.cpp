#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct InputTest : ::testing::Test, EngineFixture {};

// Reads the axis in its first update, as a truck behaviour of a fresh scene would.
struct AxisReader : Behaviour {
  float seen = -99.f;
  void update() override {
    if (seen == -99.f) seen = input::getAxis("ThrusterAI");
  }
};

TEST_F(InputTest, AxesStartAtZeroAndSurviveSceneLoads) {
  e().registerScene(0, "menu", [](Engine& en) { en.createObject("Menu"); });
  e().registerScene(1, "arena", [](Engine& en) { en.createObject("Truck")->addComponent<AxisReader>(); });
  e().loadSceneNow(0);
  EXPECT_FALSE(input::get().hasAxis("Thruster"));
  EXPECT_EQ(input::getAxis("Thruster"), 0.f);
  EXPECT_TRUE(input::get().hasAxis("Thruster"));  // reading created it

  input::setAxis("ThrusterAI", -1.f);
  input::setAxis("Thruster", 0.5f);
  frames(1);
  e().loadScene(1);
  frames(2);
  ASSERT_EQ(e().currentScene(), 1);
  EXPECT_EQ(input::getAxis("ThrusterAI"), -1.f);
  EXPECT_EQ(input::getAxis("Thruster"), 0.5f);
  EXPECT_EQ(e().findObjectOfType<AxisReader>()->seen, -1.f);
}

// Records what the back key looks like in each phase of each frame.
struct BackWatcher : Behaviour {
  std::vector<std::string> seen;
  bool pressInUpdateOfFrame2 = false;
  int frame = 0;
  void update() override {
    ++frame;
    seen.push_back("u" + std::to_string(frame) + (input::backPressed() ? "+" : "-"));
    if (pressInUpdateOfFrame2 && frame == 2) input::pressBack();
  }
  void lateUpdate() override { seen.push_back("l" + std::to_string(frame) + (input::backPressed() ? "+" : "-")); }
};

TEST_F(InputTest, BackKeyIsVisibleForExactlyOneFrame) {
  auto* w = e().createObject("W")->addComponent<BackWatcher>();
  input::pressBack();  // between frames, as the console and the client do
  frames(3);
  EXPECT_EQ(w->seen, (std::vector<std::string>{"u1+", "l1+", "u2-", "l2-", "u3-", "l3-"}));
  EXPECT_FALSE(input::keyHeld(kBackKey));

  // Pressed by game code inside a frame: seen for the rest of that frame only.
  w->seen.clear();
  w->frame = 0;
  w->pressInUpdateOfFrame2 = true;
  frames(3);
  EXPECT_EQ(w->seen, (std::vector<std::string>{"u1-", "l1-", "u2-", "l2+", "u3-", "l3-"}));
}

TEST_F(InputTest, BackPressedBeforeASceneLoadIsClearedWithThatFrame) {
  e().registerScene(0, "a", [](Engine& en) { en.createObject("A"); });
  e().registerScene(1, "b", [](Engine& en) { en.createObject("B")->addComponent<BackWatcher>(); });
  e().loadSceneNow(0);
  e().loadScene(1);
  input::pressBack();
  frames(1);  // the press belongs to this frame; the new scene is built at its end
  frames(1);
  auto* w = e().findObjectOfType<BackWatcher>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->seen, (std::vector<std::string>{"u1-", "l1-"}));
}

TEST_F(InputTest, KeysAreHeldUntilReleasedAndEdgesLastOneFrame) {
  Input& in = Input::of(e());
  in.keyDown("boost");
  in.keyDown("boost");  // a repeat changes nothing
  EXPECT_TRUE(in.keyPressed("boost"));
  frames(1);
  EXPECT_TRUE(in.keyHeld("boost"));
  EXPECT_FALSE(in.keyPressed("boost"));
  in.keyUp("boost");
  EXPECT_TRUE(in.keyReleased("boost"));
  EXPECT_FALSE(in.keyHeld("boost"));
  frames(1);
  EXPECT_FALSE(in.keyReleased("boost"));
  in.keyUp("boost");  // not held: no release edge
  EXPECT_FALSE(in.keyReleased("boost"));
}

TEST_F(InputTest, PointerEventsLastOneFrameButTheHoldStays) {
  Input& in = Input::of(e());
  in.pointerDown({100, 200});
  ASSERT_EQ(in.pointerEvents().size(), 1u);
  EXPECT_TRUE(in.pointerPressed());
  frames(1);
  EXPECT_TRUE(in.pointerEvents().empty());
  EXPECT_TRUE(in.pointerHeld());
  in.pointerMove({150, 210});
  in.pointerUp({160, 220});
  EXPECT_TRUE(in.pointerReleased());
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_EQ(in.pointerPosition(), Vec2(160, 220));
  frames(1);
  EXPECT_FALSE(in.pointerReleased());
}

TEST_F(InputTest, EachEngineHasItsOwnAxes) {
  input::setAxis("Thruster", 1.f);
  {
    Engine other;  // becomes current
    EXPECT_EQ(input::getAxis("Thruster"), 0.f);
    input::setAxis("Thruster", -1.f);
  }
  e().makeCurrent();
  EXPECT_EQ(input::getAxis("Thruster"), 1.f);
}

}  // namespace
