/*
 * Feeds pointer presses, moves and releases to Input in screen pixels, steps a frame, and checks
 * which control reacted. Results are read only after that frame. Button and press-area listeners
 * append words to the shared list got, so a test can compare both what ran and in which order.
 * Canvas points are turned into pixels with px, which holds for the default screen size only; the
 * tests that resize the screen work out their pixels from the new size.
 */
#include "engine/ui/pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "tests/support/fixtures.h"

using namespace eng;
using namespace eng::ui;
using testing_support::EngineFixture;

namespace {

// Screen pixels of a canvas point on the default 1280x720 screen.
Vec2 px(float x, float y) { return {640.f + x, 360.f - y}; }

// The Play button is 200x80 around canvas point (0, 100), so it spans x -100..100 and y 60..140.
// Test points such as (0, 141) depend on these numbers.
struct PointerTest : ::testing::Test, EngineFixture {
  Canvas* canvas = nullptr;
  Button* play = nullptr;
  std::vector<std::string> got;
  PointerTest() {
    canvas = makeCanvas(e());
    play = makeButton(canvas->gameObject(), "Play", {200, 80}, "Play", {}, {0, 100});
    play->onClick.add([this] { got.push_back("play"); });
    frames(1);
  }
  void tap(Vec2 at) { tapFromTo(at, at); }
  // Press and release both arrive before the frame, so a whole tap fits in one step. No move is
  // sent between them, even when the two points differ.
  void tapFromTo(Vec2 from, Vec2 to) {
    Input::of(e()).pointerDown(from);
    Input::of(e()).pointerUp(to);
    frames(1);
  }
};

// A click needs the press and the release on the same button; either one alone is not enough. The
// point just outside lies one unit above the top edge at 140.
TEST_F(PointerTest, ATapOnAButtonClicksItAndOnlyThere) {
  struct Case {
    const char* what;
    Vec2 from, to;
    int clicks;
  } cases[] = {
      {"centre", px(0, 100), px(0, 100), 1},
      {"on the label", px(-90, 120), px(-90, 120), 1},
      {"just outside", px(0, 141), px(0, 141), 0},
      {"slid off before release", px(0, 100), px(0, -100), 0},
      {"slid on from outside", px(0, -100), px(0, 100), 0},
  };
  for (auto& c : cases) {
    got.clear();
    tapFromTo(c.from, c.to);
    EXPECT_EQ(got.size(), size_t(c.clicks)) << c.what;
  }
}

TEST_F(PointerTest, AnOverlayOnTopSwallowsTheTapUnlessItLetsThePointerThrough) {
  // Created with no size of its own, so it covers the button only once stretch has run. As the
  // later sibling it lies on top.
  auto* black = makeImage(canvas->gameObject(), "BlackScreen", {0, 0}, {}, kBlack);
  stretch(black->gameObject()->getComponent<RectElement>());
  tap(px(0, 100));
  EXPECT_TRUE(got.empty());

  black->gameObject()->addComponent<Group>()->blocksPointer = false;
  tap(px(0, 100));
  EXPECT_EQ(got.size(), 1u);

  // With the overlay out of the way, the count can stay at 1 only because the button itself
  // refuses.
  black->gameObject()->setActive(false);
  play->interactable = false;  // reached, but refuses
  tap(px(0, 100));
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(PointerTest, AHeldPedalIsReleasedWhereverThePointerGoesUp) {
  auto* pedal = makeImage(canvas->gameObject(), "Gas", {100, 100}, {}, kWhite, {500, -250})
                    ->gameObject()
                    ->addComponent<PointerEvents>();
  bindAxis(pedal, "Thruster");
  Input& in = Input::of(e());
  in.pointerDown(px(500, -250));
  frames(1);
  EXPECT_TRUE(pedal->pressed());
  EXPECT_EQ(in.axis("Thruster"), 1.f);
  // No new input arrives in these frames: being held is a state that lasts until the release.
  frames(10);
  EXPECT_TRUE(pedal->pressed());
  // Nothing lies at the canvas centre, yet the pedal gets the release, because it goes to the
  // control that was pressed.
  in.pointerMove(px(0, 0));
  in.pointerUp(px(0, 0));
  frames(1);
  EXPECT_FALSE(pedal->pressed());
  // The bound axis falls to -1 on release, not to 0.
  EXPECT_EQ(in.axis("Thruster"), -1.f);
}

TEST_F(PointerTest, AButtonThatIsAlsoAPressAreaHoldsAndClicks) {
  auto* area = play->gameObject()->addComponent<PointerEvents>();
  area->onDown.add([this] { got.push_back("down"); });
  area->onUp.add([this] { got.push_back("up"); });
  Input& in = Input::of(e());
  in.pointerDown(px(0, 100));
  frames(3);
  EXPECT_TRUE(area->pressed());
  // The calls without a pointer number act as pointer 0.
  EXPECT_EQ(PointerRouter::of(e()).lastPress(0)->control.get(), play->gameObject());
  in.pointerUp(px(0, 100));
  frames(1);
  // Both components share the one press, and the release reaches the press area before the button
  // reports its click.
  EXPECT_EQ(got, (std::vector<std::string>{"down", "up", "play"}));
}

TEST_F(PointerTest, EachPointerKeepsItsOwnPressedControl) {
  auto* pedal = makeImage(canvas->gameObject(), "Gas", {100, 100}, {}, kWhite, {500, -250})
                    ->gameObject()
                    ->addComponent<PointerEvents>();
  std::vector<Vec2> drags;
  pedal->onDrag.add([&](Vec2 at) { drags.push_back(at); });
  Input& in = Input::of(e());
  in.pointerDown(1, px(500, -250));
  frames(1);
  ASSERT_TRUE(pedal->pressed());
  // Reported in canvas units: the press at pixel (1140, 610) reads back as (500, -250).
  EXPECT_EQ(pedal->pointerPosition(), Vec2(500, -250));
  // A second finger taps the button, slides, and a third presses nothing.
  in.pointerDown(2, px(0, 100));
  in.pointerMove(1, px(510, -240));
  in.pointerMove(1, px(520, -230));  // one drag reported per run of moves
  in.pointerUp(2, px(0, 100));
  in.pointerDown(3, px(-600, -300));
  frames(1);
  EXPECT_EQ(got, std::vector<std::string>{"play"});
  EXPECT_TRUE(pedal->pressed()) << "the tap of another finger leaves the pedal held";
  EXPECT_EQ(drags, std::vector<Vec2>{Vec2(520, -230)});
  // A press that hits nothing is still recorded for its pointer, along with the reason.
  EXPECT_EQ(PointerRouter::of(e()).lastPress(3)->result.reason, "nothing there");
  // Lifting a finger that holds nothing, or one never down, changes nothing.
  in.pointerUp(3, px(-600, -300));
  // Pointer 7 is lifted right over the pedal and still changes nothing, since a release is matched
  // by pointer number and not by position.
  in.pointerUp(7, px(500, -250));
  frames(1);
  EXPECT_TRUE(pedal->pressed());
  in.pointerUp(1, px(0, 0));
  frames(1);
  EXPECT_FALSE(pedal->pressed());
  EXPECT_TRUE(in.heldPointers().empty());
}

TEST_F(PointerTest, APressWithoutTheLastReleaseLetsGoFirst) {
  auto* pedal = makeImage(canvas->gameObject(), "Gas", {100, 100}, {}, kWhite, {500, -250})
                    ->gameObject()
                    ->addComponent<PointerEvents>();
  Input& in = Input::of(e());
  in.pointerDown(1, px(500, -250));
  frames(1);
  in.pointerDown(1, px(0, 100));  // its release was lost
  frames(1);
  // The second press of pointer 1 first releases what that pointer held. It then counts as a
  // normal press, so the release below clicks the button.
  EXPECT_FALSE(pedal->pressed());
  in.pointerUp(1, px(0, 100));
  frames(1);
  EXPECT_EQ(got, std::vector<std::string>{"play"});
}

TEST_F(PointerTest, TheHigherCanvasAndTheLaterSiblingAreOnTop) {
  // Both buttons cover the same square, so only the order of their creation can decide between
  // them.
  auto* lower = makeButton(canvas->gameObject(), "Under", {100, 100}, {}, {}, {-300, 0});
  auto* upper = makeButton(canvas->gameObject(), "Over", {100, 100}, {}, {}, {-300, 0});
  lower->onClick.add([this] { got.push_back("under"); });
  upper->onClick.add([this] { got.push_back("over"); });
  tap(px(-300, 0));
  auto* hud = makeCanvas(e(), "Hud");
  // The higher sortOrder beats the whole first canvas, whatever the order of siblings there. Each
  // tap adds one word: "over", then "pause".
  hud->sortOrder = 5;
  auto* hudButton = makeButton(hud->gameObject(), "Pause", {100, 100}, {}, {}, {-300, 0});
  hudButton->onClick.add([this] { got.push_back("pause"); });
  frames(1);
  tap(px(-300, 0));
  EXPECT_EQ(got, (std::vector<std::string>{"over", "pause"}));
}

TEST_F(PointerTest, AnExpandingCanvasTakesTheScreensShapeAndItsEdgesGoWithIt) {
  auto* edge = makeButton(canvas->gameObject(), "Edge", {100, 100}, {}, {}, {60, 0});
  auto* r = edge->gameObject()->getComponent<RectElement>();
  // Anchored to the middle of the left edge, the button moves with that edge. On the 1280-wide
  // canvas, 60 units in is x = -640 + 60 = -580.
  r->setAnchors({0.f, 0.5f}, {0.f, 0.5f});
  r->setAnchoredPosition({60.f, 0.f});  // 60 units in from the left edge
  edge->onClick.add([this] { got.push_back("edge"); });
  Input::of(e()).setScreenSize({2600, 1000});  // wider than 16:9
  // The scale follows the height: 1000 / 720 = 1.389. The canvas is then 1777.8 pixels wide with a
  // bar of 411.1 on either side, so the button sits at 411.1 + 60 * 1.389 = 494.4.
  tap({(640.f - 580.f) * 1000.f / 720.f + (2600.f - 1280.f * 1000.f / 720.f) / 2.f, 500.f});
  EXPECT_EQ(got, std::vector<std::string>{"edge"}) << "off: the canvas keeps its reference width";
  canvas->expandToScreen = true;
  frames(1);
  // The height stays at 720 and the width follows the screen's shape: 720 * 2.6 = 1872.
  EXPECT_NEAR(canvas->gameObject()->getComponent<RectElement>()->size().x, 720.f * 2.6f, 0.1f);
  EXPECT_NEAR(canvas->gameObject()->getComponent<RectElement>()->size().y, 720.f, 0.1f);
  got.clear();
  tap({60.f * 1000.f / 720.f, 500.f});  // 60 units from the screen's own left edge
  EXPECT_EQ(got, std::vector<std::string>{"edge"});
  got.clear();
  // (640, 260) becomes (1300, 361.1): the middle of the 2600-wide screen, and 100 units * 1.389
  // above its centre line at 500.
  tap(px(0, 100) * Vec2(2600.f / 1280.f, 1000.f / 720.f));  // the centred button stays centred
  EXPECT_EQ(got, std::vector<std::string>{"play"});
}

TEST_F(PointerTest, ScreenPointsScaleWithTheWindow) {
  Input::of(e()).setScreenSize({2560, 1440});
  tap({1280, 720 - 200});  // canvas (0, 100) at twice the size
  EXPECT_EQ(got.size(), 1u);
}

}  // namespace
