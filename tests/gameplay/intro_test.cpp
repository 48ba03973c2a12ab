#include <glm/geometric.hpp>

#include "engine/physics/rigid_body.h"
#include "engine/vehicle/throttle_pedal.h"
#include "engine/vehicle/truck_controller.h"
#include "engine/ui/ui.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

struct IntroTest : ArenaFixture {
  bool control(const eng::Ref<eng::GameObject>& truck) {
    return truck->getComponent<eng::TruckController>()->control;
  }
  float distanceToView(const eng::Ref<eng::GameObject>& view) {
    return glm::length(obj("cameraIntro")->position() - view->position());
  }
};

TEST_F(IntroTest, OneOpponentTourHandsOverAfterTenSeconds) {
  startArena(0);
  auto& g = gc();
  eng::Input::of(e()).setAxis("ThrusterAI", 0.f);
  // Sampled times (since set-up) and what the tour shows then.
  struct Sample {
    double t;
    float thrusterAI;
    bool handedOver;
  } samples[] = {
      {2.9, 0.f, false},  {3.05, 1.f, false}, {4.95, 1.f, false}, {5.05, -1.f, false},
      {9.9, -1.f, false}, {10.05, -1.f, true},
  };
  for (auto& s : samples) {
    runUntil(s.t);
    SCOPED_TRACE("t=" + std::to_string(s.t));
    EXPECT_EQ(axis("ThrusterAI"), s.thrusterAI);
    EXPECT_EQ(active("cameraIntro"), !s.handedOver);
    EXPECT_EQ(active("smoothFollowCam"), s.handedOver);
    EXPECT_EQ(active("objPanal"), s.handedOver);
    EXPECT_EQ(control(g.playerCarObj), s.handedOver);
    EXPECT_EQ(control(g.AiCars[0]), s.handedOver);
    EXPECT_EQ(e().time().timeScale, s.handedOver ? 0.f : 1.f);
    EXPECT_FALSE(g.gameStarted);
    if (s.t == 3.05) {
      EXPECT_LT(distanceToView(g.carsAiCameraRef[0]), 0.05f);  // arrived as the axis goes up
    }
    if (s.t == 9.9) {
      EXPECT_LT(distanceToView(g.PlayerCameraRef), 0.05f);
    }
  }
  EXPECT_EQ(g.smoothFollowCam->target.get(), g.playerCarObj.get());
}

TEST_F(IntroTest, SixOpponentTourVisitsEveryViewpointAndFreezesAtThirtyFiveSeconds) {
  startArena(8);
  auto& g = gc();
  ASSERT_EQ(g.numberofcars, 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("viewpoint " + std::to_string(i));
    runUntil(5.0 * i + 3.05);
    EXPECT_LT(distanceToView(g.carsAiCameraRef[i]), 0.05f);
    EXPECT_EQ(axis("ThrusterAI"), 1.f);
    runUntil(5.0 * i + 5.05);
    EXPECT_EQ(axis("ThrusterAI"), -1.f);
    EXPECT_TRUE(active("cameraIntro"));
  }
  runUntil(34.9);
  EXPECT_FALSE(active("objPanal"));
  runUntil(35.05);
  EXPECT_TRUE(active("objPanal"));
  EXPECT_FALSE(active("cameraIntro"));
  for (int j = 0; j < 6; ++j) EXPECT_TRUE(control(g.AiCars[j])) << j;
  EXPECT_TRUE(control(g.playerCarObj));
  EXPECT_EQ(e().time().timeScale, 0.f);

  // The briefing: frozen with the clock stopped until the panel is closed.
  auto where = g.AiCars[0]->position();
  float clock = g.gameTime;
  frames(120);
  EXPECT_EQ(g.AiCars[0]->position(), where);
  EXPECT_EQ(g.gameTime, clock);
  EXPECT_EQ(axis("ThrusterAI"), -1.f);
  obj("objPanal/Close")->getComponent<eng::ui::Button>()->click();
  EXPECT_FALSE(active("objPanal"));
  EXPECT_EQ(e().time().timeScale, 1.f);
  EXPECT_TRUE(g.gameStarted);
  frames(60);
  EXPECT_LT(g.gameTime, clock - 0.9f);
}

TEST_F(IntroTest, PauseDuringTheTourHoldsItsTimers) {
  startArena(0);
  runUntil(4.0);
  gc().OnClickPause();
  e().runSeconds(20.f);  // wall time passes, game time does not
  EXPECT_FALSE(active("objPanal"));
  gc().OnClickResume();
  runUntil(9.9);
  EXPECT_FALSE(active("objPanal"));
  runUntil(10.05);
  EXPECT_TRUE(active("objPanal"));
}

}  // namespace
}  // namespace arena_test

namespace arena_test {
namespace {

// After the briefing the opponent drives at the player and rams it: the line-up,
// the "Player" tag the computer driver hunts and the hand-over work together.
TEST_F(IntroTest, AfterTheBriefingTheOpponentHuntsAndRamsThePlayer) {
  startArena(0);
  auto& g = gc();
  playFromBriefing();
  auto* opponentBody = g.AiCars[0]->getComponent<eng::RigidBody>();
  // Mission 0's rival tops out near the ram threshold, so its touch on a parked
  // truck may not hurt; what counts here is that it comes and strikes.
  double until = sinceSetup() + 30.0;
  while (sinceSetup() < until && !log.containsSubstring(" Player Velocity ")) e().step();
  EXPECT_EQ(g.cM->oponentRb.get(), opponentBody);
  EXPECT_TRUE(log.containsSubstring(" Player Velocity ")) << "no ram in 30 s";
  EXPECT_LT(glm::length(g.AiCars[0]->position() - g.playerCarObj->position()), 8.f);
}

}  // namespace
}  // namespace arena_test

namespace arena_test {
namespace {

// What the hand-over leaves behind, to compare a skipped tour with a timed one.
struct HandOver {
  bool introCamera, followCamera, briefing, skipArea, playerControl;
  std::vector<bool> rivalControl;
  bool followsPlayer;
  float timeScale, thrusterAI;
  bool operator==(const HandOver&) const = default;
};

struct IntroSkipTest : IntroTest {
  HandOver handOver() {
    auto& g = gc();
    HandOver h{active("cameraIntro"), active("smoothFollowCam"), active("objPanal"),     active("IntroSkip"),
               control(g.playerCarObj), {},  g.smoothFollowCam->target.get() == g.playerCarObj.get(),
               e().time().timeScale,    axis("ThrusterAI")};
    for (int j = 0; j < g.numberofcars; ++j) h.rivalControl.push_back(control(g.AiCars[j]));
    return h;
  }
  // A tap in the middle of the screen, where no control lies, through the pointer router.
  void tapMiddle() {
    auto& in = eng::Input::of(e());
    in.pointerDown(in.screenSize() * 0.5f + eng::Vec2(0.f, 60.f));
    frames(1);
    in.pointerUp(in.screenSize() * 0.5f + eng::Vec2(0.f, 60.f));
  }
};

TEST_F(IntroSkipTest, ATapThreeSecondsIntoATwoRivalTourBringsTheBriefingAtOnce) {
  startArena(1);
  ASSERT_EQ(gc().numberofcars, 2);
  runUntil(15.05);  // the timed tour: 5 s per rival and 5 s on the player
  const HandOver timed = handOver();
  EXPECT_TRUE(timed.briefing);
  EXPECT_FALSE(timed.skipArea);

  startArena(1);
  runUntil(3.0);
  EXPECT_TRUE(active("IntroSkip"));
  EXPECT_FALSE(active("objPanal"));
  EXPECT_EQ(axis("ThrusterAI"), 1.f) << "holding on the first rival";
  tapMiddle();
  EXPECT_LT(sinceSetup(), 3.1);
  EXPECT_EQ(handOver(), timed);
  EXPECT_TRUE(log.containsSubstring("Intro skipped"));
  EXPECT_FALSE(gc().introRunning());

  // The rest of the tour never comes: nothing moves the camera or the axis again.
  gc().SetActiveFalse(gc().objPanal.get());
  frames(60 * 15);
  EXPECT_EQ(axis("ThrusterAI"), -1.f);
  EXPECT_FALSE(active("cameraIntro"));
  EXPECT_FALSE(active("objPanal"));
}

TEST_F(IntroSkipTest, AnyKeyButBackSkipsButOnlyDuringTheTour) {
  startArena(1);
  runUntil(1.0);
  auto& in = eng::Input::of(e());
  in.pressBack();
  frames(1);
  EXPECT_TRUE(gc().introRunning()) << "back keeps its own meaning";
  in.keyDown("space");
  frames(1);
  in.keyUp("space");
  EXPECT_FALSE(gc().introRunning());
  EXPECT_TRUE(active("objPanal"));
  // After the hand-over a tap or a key is only a tap or a key.
  gc().SetActiveFalse(gc().objPanal.get());
  in.keyDown("x");
  tapMiddle();
  frames(1);
  EXPECT_FALSE(active("objPanal"));
  EXPECT_EQ(e().time().timeScale, 1.f);
}


// The tour says how to skip it, and the driving controls, which cannot drive
// yet, are hidden: a finger on the GAS pad's spot skips the tour instead of
// pressing a pedal nobody sees. After the hand-over the pads are back and drive.
TEST_F(IntroSkipTest, TheTourShowsItsHintAndHidesTheDrivingControlsUntilTheHandOver) {
  startArena(1);
  runUntil(1.0);
  auto& in = eng::Input::of(e());
  const char* driving[] = {"gamePlayBtn/gasButton", "gamePlayBtn/brakeButton", "gamePlayBtn/nosButton",
                           "gamePlayBtn/ButtonsControls/leftButton", "gamePlayBtn/fillImage"};
  EXPECT_TRUE(active("IntroSkip/SkipHint"));
  EXPECT_EQ(obj("IntroSkip/SkipHint/Text")->getComponent<eng::ui::Text>()->text, "TAP TO SKIP");
  for (const char* p : driving) EXPECT_EQ(eng::ui::groupAlpha(obj(p)), 0.f) << p << " shows during the tour";
  EXPECT_EQ(eng::ui::groupAlpha(obj("gamePlayBtn/PauseButton")), 1.f) << "a tour can be paused";
  auto* gas = obj("gamePlayBtn/gasButton")->getComponent<eng::ThrottlePedal>();
  auto corners = obj("gamePlayBtn/gasButton")->getComponent<eng::ui::RectElement>()->worldCorners();
  const eng::Vec2 gasAt =
      eng::ui::canvasOf(obj("gamePlayBtn/gasButton"))->canvasToScreen((corners[0] + corners[2]) * 0.5f, in.screenSize());
  in.pointerDown(1, gasAt);
  frames(1);
  EXPECT_FALSE(gas->pressed()) << "the hidden pedal took the finger";
  EXPECT_FALSE(gc().introRunning()) << "the tap skipped the tour";
  in.pointerUp(1, gasAt);
  frames(1);
  EXPECT_FALSE(active("IntroSkip/SkipHint"));
  for (const char* p : driving) EXPECT_EQ(eng::ui::groupAlpha(obj(p)), 1.f) << p << " after the hand-over";
  gc().SetActiveFalse(gc().objPanal.get());
  in.pointerDown(1, gasAt);
  frames(5);
  EXPECT_TRUE(gas->pressed());
  in.pointerUp(1, gasAt);
}

}  // namespace
}  // namespace arena_test
