// Driving the real arena by touch: fingers pressed, held, dragged and lifted
// through the input and the pointer router, as a phone's touches arrive, and
// what the player's truck and the boost make of them in each control mode.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle.h"
#include "engine/physics/physics.h"
#include "gameplay/MapMarker.h"
#include "gameplay/MonsterTruckhelper.h"
#include "tests/gameplay/arena_fixture.h"
#include "tests/support/console_run.h"

namespace arena_test {
namespace {

using eng::GameObject;
using eng::TouchMode;
using eng::Vec2;

struct TouchArena : ArenaFixture {
  ~TouchArena() override { eng::TruckController::setTouchMode(eng::TruckController::kDefaultTouchMode); }

  eng::Input& in() { return eng::Input::of(e()); }
  // The screen point at the centre of a UI element (plus an offset in canvas units).
  Vec2 at(const std::string& path, Vec2 offset = Vec2(0.f)) {
    GameObject* o = obj(path);
    auto c = o->getComponent<eng::ui::RectElement>()->worldCorners();
    return eng::ui::canvasOf(o)->canvasToScreen((c[0] + c[2]) * 0.5f + offset, in().screenSize());
  }
  void down(int id, const std::string& path, Vec2 offset = Vec2(0.f)) { in().pointerDown(id, at(path, offset)); }
  void up(int id) { in().pointerUp(id, in().pointerPosition(id)); }

  eng::TruckController& truck() { return *gc().playerCarObj->getComponent<eng::TruckController>(); }
  eng::MobileControls& controls() { return *obj("gamePlayBtn")->getComponent<eng::MobileControls>(); }
  bool thrustersRunning() {
    for (auto& t : gc().playerCarObj->getComponent<gameplay::MonsterTruckhelper>()->thrusters)
      if (!t->running()) return false;
    return true;
  }
  void drive(TouchMode m) {
    eng::TruckController::setTouchMode(m);
    startArena(0);
    playFromBriefing();
  }
};

TEST_F(TouchArena, NitroHeldByOneFingerWhileAnotherSteers) {
  drive(TouchMode::Buttons);
  down(1, "gamePlayBtn/nosButton");
  frames(2);
  EXPECT_TRUE(gc().NosPressed);
  EXPECT_EQ(axis("Thruster"), 1.f);
  down(2, "gamePlayBtn/ButtonsControls/rightButton");
  seconds(0.5f);
  EXPECT_TRUE(thrustersRunning());
  EXPECT_GT(truck().steerAngle(), 10.f) << "the second finger steers right";
  EXPECT_GT(truck().forwardSpeed(), 1.f) << "the boost pushes the truck";

  up(2);
  seconds(0.5f);
  EXPECT_NEAR(truck().steer(), 0.f, 1e-6f);
  EXPECT_LT(std::fabs(truck().steerAngle()), 1.f) << "lifting the steering finger straightens the wheels";
  EXPECT_TRUE(gc().NosPressed) << "the nitro finger still holds";
  EXPECT_TRUE(thrustersRunning());

  up(1);
  frames(2);
  EXPECT_FALSE(gc().NosPressed);
  EXPECT_EQ(axis("Thruster"), -1.f);
  EXPECT_FALSE(thrustersRunning());
}

TEST_F(TouchArena, GasHeldWhileNitroIsTapped) {
  drive(TouchMode::Buttons);
  GameObject* t = gc().playerCarObj.get();
  const float z0 = t->position().z;
  auto* pedal = obj("gamePlayBtn/gasButton")->getComponent<eng::ThrottlePedal>();
  down(1, "gamePlayBtn/gasButton");
  seconds(1.f);
  EXPECT_TRUE(pedal->pressed());
  EXPECT_GT(truck().throttleApplied(), 0.9f);

  // A tap of NITRO with a second finger: the boost fires for as long as it is down.
  down(2, "gamePlayBtn/nosButton");
  frames(1);
  EXPECT_EQ(axis("Thruster"), 1.f);
  frames(1);
  EXPECT_TRUE(thrustersRunning());
  up(2);
  frames(2);
  EXPECT_EQ(axis("Thruster"), -1.f);
  EXPECT_FALSE(thrustersRunning());
  EXPECT_TRUE(pedal->pressed()) << "the tap did not let go of GAS";
  seconds(1.f);
  EXPECT_GT(t->position().z - z0, 4.f);

  up(1);
  frames(1);
  EXPECT_FALSE(pedal->pressed());
}

TEST_F(TouchArena, BrakeStopsTheTruckThenReverses) {
  drive(TouchMode::Buttons);
  down(1, "gamePlayBtn/gasButton");
  seconds(2.f);
  up(1);
  const float rolling = truck().forwardSpeed();
  ASSERT_GT(rolling, 3.f);
  down(1, "gamePlayBtn/brakeButton");
  seconds(1.f);
  EXPECT_LT(truck().forwardSpeed(), rolling * 0.5f) << "braking first";
  seconds(3.f);
  EXPECT_LT(truck().forwardSpeed(), -1.f) << "then backing up";
  up(1);
}

// Each mode: its own steering set shown and the others off, its control
// reaching the truck, the shared pedals working, and a press where another
// mode's control would be reaching nothing.
TEST_F(TouchArena, EachModeShowsOnlyItsControlsAndTheyReachTheTruck) {
  struct Case {
    TouchMode mode;
    const char* shown;
  } cases[] = {{TouchMode::Buttons, "gamePlayBtn/ButtonsControls"},
               {TouchMode::SteeringWheel, "gamePlayBtn/WheelControls"},
               {TouchMode::Tilt, "gamePlayBtn/TiltControls"}};
  const char* sets[] = {"gamePlayBtn/ButtonsControls", "gamePlayBtn/WheelControls", "gamePlayBtn/TiltControls"};
  for (auto& c : cases) {
    SCOPED_TRACE(eng::touchModeName(c.mode));
    in().setAxis("Tilt", 0.f);
    drive(c.mode);
    EXPECT_EQ(controls().mode(), c.mode);
    for (const char* s : sets) EXPECT_EQ(active(s), std::string(s) == c.shown) << s;
    for (const char* shared : {"gamePlayBtn/gasButton", "gamePlayBtn/brakeButton", "gamePlayBtn/nosButton"})
      EXPECT_TRUE(active(shared)) << shared;

    // Steer right with this mode's own control, holding GAS with another finger.
    down(1, "gamePlayBtn/gasButton");
    switch (c.mode) {
      case TouchMode::Buttons:
        down(2, "gamePlayBtn/ButtonsControls/rightButton");
        break;
      case TouchMode::SteeringWheel:
        // Grab the rim at the top and drag it round to the right side: a quarter turn clockwise.
        down(2, "gamePlayBtn/WheelControls/steeringWheel", {0.f, 120.f});
        frames(1);
        in().pointerMove(2, at("gamePlayBtn/WheelControls/steeringWheel", {85.f, 85.f}));
        frames(1);
        in().pointerMove(2, at("gamePlayBtn/WheelControls/steeringWheel", {120.f, 0.f}));
        break;
      case TouchMode::Tilt:
        in().setAxis("Tilt", 0.8f);
        break;
    }
    seconds(0.5f);
    EXPECT_GT(controls().steer(), 0.4f);
    EXPECT_GT(truck().steerAngle(), 5.f);
    EXPECT_GT(truck().throttleApplied(), 0.9f);
    if (c.mode == TouchMode::SteeringWheel) {
      auto* wheel = obj("gamePlayBtn/WheelControls/steeringWheel")->getComponent<eng::SteeringWheel>();
      EXPECT_NEAR(wheel->angle(), 90.f, 2.f);
      EXPECT_NEAR(obj("gamePlayBtn/WheelControls/steeringWheel")->getComponent<eng::ui::RectElement>()->absoluteRotation(),
                  270.f, 2.f)
          << "drawn turned clockwise";
    }
    up(2);
    in().setAxis("Tilt", 0.f);
    seconds(0.5f);
    EXPECT_EQ(controls().steer(), 0.f) << "let go: the steering springs back";
    up(1);

    // The other modes' hidden controls take no finger.
    auto* right = obj("gamePlayBtn/ButtonsControls/rightButton")->getComponent<eng::ThrottlePedal>();
    auto* wheel = obj("gamePlayBtn/WheelControls/steeringWheel")->getComponent<eng::SteeringWheel>();
    in().pointerDown(3, at("gamePlayBtn/ButtonsControls/rightButton"));
    in().pointerDown(4, at("gamePlayBtn/WheelControls/steeringWheel", {0.f, 120.f}));
    frames(2);
    EXPECT_EQ(right->pressed(), c.mode == TouchMode::Buttons);
    EXPECT_EQ(wheel->held(), c.mode == TouchMode::SteeringWheel);
    if (c.mode == TouchMode::Tilt) {
      EXPECT_EQ(controls().steer(), 0.f);
    }
    up(3);
    up(4);
  }
}

TEST_F(TouchArena, ChangingTheModeLetsGoOfTheOldSet) {
  drive(TouchMode::Buttons);
  down(2, "gamePlayBtn/ButtonsControls/leftButton");
  seconds(0.5f);
  EXPECT_LT(controls().steer(), -0.9f);
  eng::TruckController::setTouchMode(TouchMode::SteeringWheel);
  frames(2);
  EXPECT_FALSE(active("gamePlayBtn/ButtonsControls"));
  EXPECT_FALSE(obj("gamePlayBtn/ButtonsControls/leftButton")->getComponent<eng::ThrottlePedal>()->pressed());
  EXPECT_EQ(controls().steer(), 0.f);
  up(2);
}

TEST_F(TouchArena, PanelsOverTheHudTakeThePointer) {
  drive(TouchMode::Buttons);
  const Vec2 pause = at("gamePlayBtn/PauseButton");
  const Vec2 gas = at("gamePlayBtn/gasButton");
  auto* pedal = obj("gamePlayBtn/gasButton")->getComponent<eng::ThrottlePedal>();

  // The mission is won: 5 s later the completion panel covers the screen.
  GamePlayController::EnemyKilled = gc().missionTotalEnemies[gc().tableMission()];
  seconds(5.2f);
  ASSERT_TRUE(active("completePanal"));
  in().pointerDown(1, pause);
  in().pointerUp(1, pause);
  in().pointerDown(2, gas);
  frames(2);
  EXPECT_FALSE(active("pausePanal")) << "the pause button under the panel is out of reach";
  EXPECT_EQ(e().time().timeScale, 1.f);
  EXPECT_FALSE(pedal->pressed());
  up(2);
  // The panel's own buttons still work.
  in().pointerDown(1, at("completePanal/Restart"));
  in().pointerUp(1, at("completePanal/Restart"));
  frames(1);
  EXPECT_TRUE(active("loading")) << "restarting";
}

TEST_F(TouchArena, ThePausePanelAndTheBriefingShieldTheControlsToo) {
  eng::TruckController::setTouchMode(TouchMode::Buttons);
  startArena(0);
  runUntil(5.0 * (gc().numberofcars + 1) + 0.05);
  ASSERT_TRUE(active("objPanal"));
  in().pointerDown(1, at("gamePlayBtn/nosButton"));
  frames(1);
  EXPECT_FALSE(gc().NosPressed) << "the briefing covers NITRO";
  up(1);
  in().pointerDown(1, at("objPanal/Close"));
  in().pointerUp(1, at("objPanal/Close"));
  frames(1);
  ASSERT_FALSE(active("objPanal"));

  in().pointerDown(1, at("gamePlayBtn/PauseButton"));
  in().pointerUp(1, at("gamePlayBtn/PauseButton"));
  frames(1);
  ASSERT_TRUE(active("pausePanal"));
  in().pointerDown(1, at("gamePlayBtn/PauseButton"));
  in().pointerUp(1, at("gamePlayBtn/PauseButton"));
  in().pointerDown(2, at("gamePlayBtn/ButtonsControls/rightButton"));
  frames(2);
  EXPECT_EQ(controls().steer(), 0.f);
  up(2);
  in().pointerDown(1, at("pausePanal/Resume"));
  in().pointerUp(1, at("pausePanal/Resume"));
  frames(1);
  EXPECT_FALSE(active("pausePanal"));
  EXPECT_EQ(e().time().timeScale, 1.f);
}

}  // namespace
}  // namespace arena_test

namespace script_test {

// The script's touches: a finger held on NITRO while another holds GAS, one
// lifted, a click that a panel takes, and presses that cannot be made.
TEST(TouchScript, PressReleasePointerAndAnHonestClick) {
  app::Options o;
  o.scene = 1;
  auto run = testing_support::runConsoleScript("setpref MS 0\n"
                                               "load 1\n"
                                               "press gamePlayBtn/nosButton 1\n"  // the tour: hidden and locked
                                               "release 1\n"
                                               "wait 10.1\n"
                                               "press gamePlayBtn/nosButton 1\n"  // under the briefing
                                               "click objPanal/Close\n"
                                               "press gamePlayBtn/gasButton 2\n"
                                               "press gamePlayBtn/nosButton 1\n"
                                               "frames 30\n"
                                               "axis Thruster\n"
                                               "inspect gamePlayBtn/gasButton\n"
                                               "release 1\n"
                                               "axis Thruster\n"
                                               "release 1\n"
                                               "pointer down 3 1220 40\n"  // the pause button, top right
                                               "pointer up 3 1220 40\n"
                                               "active pausePanal\n"
                                               "click pausePanal/Resume\n"
                                               "pointer down 4 640 360\n"  // the middle of the view
                                               "pointer up 4 640 360\n"
                                               "click gamePlayBtn/ButtonsControls/leftButton\n"
                                               "click gamePlayBtn/WheelControls/steeringWheel\n"
                                               "click completePanal/Next\n",
                                               o);
  ASSERT_EQ(run.status, 0) << run.err;
  auto has = [&](const std::string& l) { return run.has(l); };
  const std::string transcript = run.transcript();
  SCOPED_TRACE(transcript);
  EXPECT_TRUE(has("press gamePlayBtn/nosButton ignored locked by a group"));
  EXPECT_TRUE(has("press gamePlayBtn/nosButton ignored covered by HUD/objPanal"));
  EXPECT_TRUE(has("axis Thruster 1"));
  EXPECT_TRUE(has("axis Thruster -1"));
  EXPECT_TRUE(has("release 1 ignored not pressed"));
  EXPECT_NE(transcript.find("inspect gamePlayBtn/gasButton"), std::string::npos);
  EXPECT_NE(transcript.find("pressed=true"), std::string::npos) << "GAS still held by pointer 2";
  EXPECT_TRUE(has("pointer 3 took HUD/gamePlayBtn/PauseButton"));
  EXPECT_TRUE(has("active pausePanal 1"));
  EXPECT_TRUE(has("pointer 4 took nothing"));
  EXPECT_FALSE(has("click pausePanal/Resume ignored")) << "the panel's own button takes the tap";
  EXPECT_EQ(run.at("click gamePlayBtn/ButtonsControls/leftButton ignored inactive"), run.lines.size())
      << "the buttons mode's control is live";
  EXPECT_TRUE(has("click gamePlayBtn/WheelControls/steeringWheel ignored inactive"));
  EXPECT_TRUE(has("click completePanal/Next ignored inactive"));
}

// The wheel turn of docs/controls.md, one command after another with no frame
// between: each move reaches the wheel, so the two steps make a quarter turn.
TEST(TouchScript, AWheelTurnOfSeveralMovesInOneFrameCountsEachMove) {
  auto run = testing_support::runConsoleScript("wait 0.3\n"
                                               "click mainmenu/SettingBtn\n"
                                               "frames 1\n"
                                               "click Setting/Window/SteeringBtn\n"
                                               "load 1\n"
                                               "wait 10.1\n"
                                               "click objPanal/Close\n"
                                               "pointer down 2 175 440\n"
                                               "pointer move 2 260 475\n"
                                               "pointer move 2 295 560\n"
                                               "inspect gamePlayBtn/WheelControls/steeringWheel\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string transcript = run.transcript();
  EXPECT_TRUE(run.has("pointer 2 took HUD/gamePlayBtn/WheelControls/steeringWheel")) << transcript;
  EXPECT_NE(transcript.find("component=SteeringWheel angle=90 "), std::string::npos) << transcript;
}

}  // namespace script_test

namespace arena_test {
namespace {

// The radar's range fits the arena: a rival anywhere inside the walls shows,
// near ones where they are, far ones faded on the rim.
TEST_F(TouchArena, TheRadarShowsEveryRivalInTheArena) {
  startArena(3);  // four rivals
  frames(2);
  auto* map = gc().MiniMap.get();
  ASSERT_NE(map, nullptr);
  const float R = map->radarDistance * map->scale;
  EXPECT_GE(R, 60.f) << "half the arena, not a few truck lengths";
  GameObject* player = gc().playerCarObj.get();
  const eng::Vec3 p = player->position();
  const struct {
    float distance;
    bool faded;
  } cases[] = {{20.f, false}, {R * 0.9f, false}, {R * 1.6f, true}};
  // Rivals 0..2 put due east of the player (x), in the air over the floor: only the flat distance counts.
  for (int j = 0; j < 3; ++j) {
    GameObject* rival = gc().AiCars[j].get();
    rival->setPosition({p.x + cases[j].distance, p.y + 6.f, p.z});
    rival->getComponent<eng::RigidBody>()->setLinearVelocity({0.f, 0.f, 0.f});
  }
  frames(1);
  const float rim = map->innerMapRadius - 12.f * 0.25f;  // markerSize 12
  for (int j = 0; j < gc().numberofcars; ++j) {
    SCOPED_TRACE(j);
    auto* m = gc().AiCars[j]->getComponent<gameplay::MapMarker>();
    EXPECT_TRUE(m->isVisible()) << "every rival in the arena is on the radar";
    if (j >= 3) continue;
    const float alpha = m->MarkerImage()->alpha();
    const float along = glm::length(Vec2(m->MarkerImage()->gameObject()->localPosition()));
    if (cases[j].faded) {
      EXPECT_NEAR(along, rim, 0.5f) << "on the rim";
      EXPECT_LT(alpha, 1.f);
      EXPECT_GE(alpha, map->minimalOpacity);
    } else {
      EXPECT_NEAR(along, rim * cases[j].distance / R, 1.f);
      EXPECT_EQ(alpha, 1.f);
    }
  }
}

}  // namespace
}  // namespace arena_test

namespace arena_test {
namespace {

// The keyboard and the gamepad are sources of the same drive axes as the
// on-screen controls: in every mode each drives and steers the one truck, and
// let go, the truck is the touch controls' again.
TEST_F(TouchArena, TheKeysAndThePadDriveTheSameTruckInEveryMode) {
  struct Device {
    const char* name;
    std::function<void(eng::Input&)> press, release;
  } devices[] = {
      {"arrows", [](eng::Input& i) { i.keyDown("up"), i.keyDown("left"); },
       [](eng::Input& i) { i.keyUp("up"), i.keyUp("left"); }},
      {"wasd", [](eng::Input& i) { i.keyDown("w"), i.keyDown("a"); }, [](eng::Input& i) { i.keyUp("w"), i.keyUp("a"); }},
      {"pad", [](eng::Input& i) { i.padAxis("righttrigger", 1.f), i.padAxis("leftx", -1.f); },
       [](eng::Input& i) { i.padAxis("righttrigger", 0.f), i.padAxis("leftx", 0.f); }},
  };
  for (TouchMode m : {TouchMode::Buttons, TouchMode::SteeringWheel, TouchMode::Tilt}) {
    for (auto& d : devices) {
      SCOPED_TRACE(std::string(eng::touchModeName(m)) + " " + d.name);
      in().setAxis("Tilt", 0.f);
      drive(m);
      d.press(in());
      seconds(0.5f);
      EXPECT_EQ(truck().throttleApplied(), 1.f);
      EXPECT_LT(truck().steerAngle(), -5.f);
      d.release(in());
      seconds(0.5f);
      EXPECT_EQ(truck().throttleApplied(), 0.f);
      EXPECT_NEAR(truck().steerAngle(), 0.f, 1.f);
      // The touch controls drive again.
      down(1, "gamePlayBtn/gasButton");
      seconds(0.5f);
      EXPECT_GT(truck().throttleApplied(), 0.9f);
      up(1);
    }
  }
}

// Held beats let go, whoever let go last: a key held on through a finger's
// tap of the same control, and a key pressed over a finger's pedal.
TEST_F(TouchArena, AHeldKeyOutlastsAFingersTapAndAKeyPressedOverGasBrakes) {
  drive(TouchMode::Buttons);
  in().keyDown("space");
  frames(2);
  EXPECT_TRUE(thrustersRunning());
  down(2, "gamePlayBtn/nosButton");
  frames(2);
  up(2);
  frames(2);
  EXPECT_EQ(axis("Thruster"), 1.f) << "space is still held";
  EXPECT_TRUE(thrustersRunning());
  in().keyUp("space");
  frames(2);
  EXPECT_EQ(axis("Thruster"), -1.f);
  EXPECT_FALSE(thrustersRunning());

  down(1, "gamePlayBtn/gasButton");
  seconds(2.f);
  const float rolling = truck().forwardSpeed();
  ASSERT_GT(rolling, 3.f);
  in().keyDown("down");
  seconds(0.5f);
  EXPECT_GT(truck().brakeApplied(), 0.9f) << "the brake key pressed over GAS";
  seconds(0.5f);
  EXPECT_LT(truck().forwardSpeed(), rolling * 0.5f);
  in().keyUp("down");
  seconds(0.5f);
  EXPECT_EQ(truck().brakeApplied(), 0.f);
  EXPECT_GT(truck().throttleApplied(), 0.9f) << "GAS, still held, drives again";
  up(1);
}

}  // namespace
}  // namespace arena_test

namespace arena_test {
namespace {

// On a phone wider than the canvas (19.5:9) the HUD takes the screen's shape:
// the pads sit at the screen's own edges and still take a finger there.
TEST_F(TouchArena, TheControlsSitAtTheEdgesOfAWidePhone) {
  in().setScreenSize({2340.f, 1080.f});
  drive(TouchMode::Buttons);
  frames(1);
  const Vec2 gas = at("gamePlayBtn/gasButton"), left = at("gamePlayBtn/ButtonsControls/leftButton");
  const Vec2 pause = at("gamePlayBtn/PauseButton");
  // 1.5 screen pixels per canvas unit: the same distances from the edges as on a 16:9 screen.
  EXPECT_NEAR(2340.f - gas.x, 95.f * 1.5f, 1.f);
  EXPECT_NEAR(left.x, 95.f * 1.5f, 1.f);
  EXPECT_NEAR(2340.f - pause.x, 60.f * 1.5f, 1.f);
  EXPECT_NEAR(at("gameTimeText").x, 1170.f, 1.f) << "the clock stays in the middle";
  // The red rim of a hit lines the wide screen's own edges, not a 16:9 box inside it.
  EXPECT_NEAR(at("HurtFlash/Left").x, 28.f * 1.5f, 1.f);
  EXPECT_NEAR(2340.f - at("HurtFlash/Right").x, 28.f * 1.5f, 1.f);
  EXPECT_NEAR(at("HurtFlash/Top").x, 1170.f, 1.f);
  down(1, "gamePlayBtn/gasButton");
  down(2, "gamePlayBtn/ButtonsControls/leftButton");
  seconds(0.5f);
  EXPECT_GT(truck().throttleApplied(), 0.9f);
  EXPECT_LT(truck().steerAngle(), -5.f);
  up(1);
  up(2);
  // A panel's shade covers the whole wide screen, edges included.
  in().pointerDown(1, pause);
  in().pointerUp(1, pause);
  frames(1);
  ASSERT_TRUE(active("pausePanal"));
  in().pointerDown(3, {20.f, 1000.f});
  frames(1);
  EXPECT_EQ(eng::ui::PointerRouter::of(e()).lastPress(3)->hit.get(), obj("pausePanal"));
  up(3);
}

// On a tablet (4:3) the top row keeps to the top and the pads to the bottom,
// as far from those edges as on a 16:9 screen (1.25 pixels a canvas unit).
TEST_F(TouchArena, OnATabletTheTopRowAndThePadsKeepToTheirEdges) {
  in().setScreenSize({1600.f, 1200.f});
  drive(TouchMode::Buttons);
  frames(1);
  const float k = 1.25f;
  EXPECT_NEAR(at("gameTimeText").y, 40.f * k, 1.f) << "the clock at the top";
  EXPECT_NEAR(at("ClockBacking").y, 40.f * k, 1.f);
  EXPECT_NEAR(at("gamePlayBtn/PauseButton").y, 50.f * k, 1.f);
  EXPECT_NEAR(1200.f - at("gamePlayBtn/gasButton").y, 115.f * k, 1.f) << "GAS at the bottom";
  EXPECT_NEAR(1200.f - at("gamePlayBtn/ButtonsControls/leftButton").y, 115.f * k, 1.f);
  EXPECT_LT(at("gamePlayBtn/nosButton").y, at("gamePlayBtn/gasButton").y) << "NITRO above GAS";
  EXPECT_LT(at("gamePlayBtn/fillImage").y, at("gamePlayBtn/nosButton").y) << "its gauge above it";
}

}  // namespace
}  // namespace arena_test
