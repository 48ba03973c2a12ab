// The real arena in a real window, driven by the mouse alone and by fingers (SDL events pushed
// into the client, as a player's clicks and touches arrive): through the briefing,
// GAS held until the truck rolls, NITRO held until the flames show, and the
// tilt mode steered by the mouse's horizontal position.
#include <cstring>
#include <fstream>

#include "client/input_map.h"
#include "content/arena_scene.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/MonsterTruckhelper.h"
#include "progress/progress.h"
#include "tests/client/client_fixture.h"
#include "tests/support/process.h"

namespace {

using eng::GameObject;

// Pixels of the thrusters' hot yellow flames (the orange truck is redder, the HUD's white bluer).
int flamePixels(const client::Pixels& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      auto c = p.at(x, y);
      if (c.x > 230 && c.y > 190 && c.z > 40 && c.z < 160) ++n;
    }
  return n;
}

// A screenshot the game saved, read back through SDL.
client::Pixels loadBmp(const std::string& file) {
  client::Pixels p;
  SDL_Surface* raw = SDL_LoadBMP(file.c_str());
  if (!raw) return p;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return p;
  p.width = s->w;
  p.height = s->h;
  p.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&p.rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  return p;
}

struct WindowDriving : client_test::ArenaWindowFixture {
  void TearDown() override {
    eng::TruckController::setTouchMode(eng::TruckController::kDefaultTouchMode);
    ArenaWindowFixture::TearDown();
  }

  // The window point over a UI element's centre.
  SDL_Point over(const std::string& path) {
    GameObject* o = obj(path);
    auto c = o->getComponent<eng::ui::RectElement>()->worldCorners();
    eng::Vec2 p = eng::ui::canvasOf(o)->canvasToScreen((c[0] + c[2]) * 0.5f, client->screenSize());
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  void mouse(Uint32 type, SDL_Point p) { pushMouse(type, p.x, p.y); }
  void moveMouse(int x, int y) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(client->window().sdl());
    ev.motion.x = x;
    ev.motion.y = y;
    SDL_PushEvent(&ev);
  }
  // A finger event as a touch screen sends it: positions are fractions of the window.
  void finger(Uint32 type, SDL_FingerID id, SDL_Point p) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = static_cast<float>(p.x) / client_test::kWidth;
    ev.tfinger.y = static_cast<float>(p.y) / client_test::kHeight;
    ev.tfinger.pressure = 1.f;
    SDL_PushEvent(&ev);
  }
  // Loads the arena and runs the tour in the window until the briefing is up, then clicks PLAY.
  void intoTheMission() {
    f.e().loadSceneNow(1);
    for (int i = 0; i < 1200 && !obj("objPanal")->activeInHierarchy(); ++i) frame();
    ASSERT_TRUE(obj("objPanal")->activeInHierarchy()) << "the briefing after the tour";
    SDL_Point play = over("objPanal/Close");
    tap(play.x, play.y);
    ASSERT_FALSE(obj("objPanal")->activeInHierarchy());
  }
};

TEST_F(WindowDriving, GasRollsTheTruckAndNitroFiresTheBoost) {
  intoTheMission();
  GameObject* truck = gc().playerCarObj.get();
  const eng::Vec3 start = truck->position();
  auto* controller = truck->getComponent<eng::TruckController>();

  mouse(SDL_MOUSEBUTTONDOWN, over("gamePlayBtn/gasButton"));
  for (int i = 0; i < 90; ++i) frame();
  EXPECT_GT(controller->throttleApplied(), 0.9f);
  mouse(SDL_MOUSEBUTTONUP, over("gamePlayBtn/gasButton"));
  frame();
  EXPECT_GT(glm::length(truck->position() - start), 3.f) << "the truck rolled off under GAS";
  EXPECT_FALSE(obj("gamePlayBtn/gasButton")->getComponent<eng::ThrottlePedal>()->pressed());

  const int before = flamePixels(frame());
  mouse(SDL_MOUSEBUTTONDOWN, over("gamePlayBtn/nosButton"));
  client::Pixels lit;
  for (int i = 0; i < 30; ++i) lit = frame();
  EXPECT_EQ(eng::Input::of(f.e()).axis("Thruster"), 1.f);
  for (auto& t : truck->getComponent<gameplay::MonsterTruckhelper>()->thrusters) EXPECT_TRUE(t->running());
  EXPECT_GT(flamePixels(lit), before + 20) << "the flames show behind the truck";
  mouse(SDL_MOUSEBUTTONUP, over("gamePlayBtn/nosButton"));
  frame();
  frame();  // the truck reads the axis in the frame after the release
  EXPECT_EQ(eng::Input::of(f.e()).axis("Thruster"), -1.f);
  for (auto& t : truck->getComponent<gameplay::MonsterTruckhelper>()->thrusters) EXPECT_FALSE(t->running());
}

// Two fingers on a touch screen: one holds GAS, the other taps NITRO, then
// steers; lifting one leaves what the other holds.
TEST_F(WindowDriving, FingersHoldGasWhileAnotherTapsNitroAndSteers) {
  intoTheMission();
  auto* pedal = obj("gamePlayBtn/gasButton")->getComponent<eng::ThrottlePedal>();
  auto* truck = gc().playerCarObj->getComponent<eng::TruckController>();
  finger(SDL_FINGERDOWN, 41, over("gamePlayBtn/gasButton"));
  for (int i = 0; i < 20; ++i) frame();
  ASSERT_TRUE(pedal->pressed());
  finger(SDL_FINGERDOWN, 97, over("gamePlayBtn/nosButton"));
  frame();
  frame();
  EXPECT_EQ(eng::Input::of(f.e()).axis("Thruster"), 1.f);
  finger(SDL_FINGERUP, 97, over("gamePlayBtn/nosButton"));
  frame();
  EXPECT_EQ(eng::Input::of(f.e()).axis("Thruster"), -1.f);
  EXPECT_TRUE(pedal->pressed()) << "the NITRO tap left GAS held";
  // The same second finger id again, now on the right steering pad.
  finger(SDL_FINGERDOWN, 97, over("gamePlayBtn/ButtonsControls/rightButton"));
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_GT(truck->steerAngle(), 5.f);
  EXPECT_GT(truck->throttleApplied(), 0.9f);
  finger(SDL_FINGERUP, 41, over("gamePlayBtn/gasButton"));
  frame();
  EXPECT_FALSE(pedal->pressed());
  EXPECT_TRUE(obj("gamePlayBtn/ButtonsControls/rightButton")->getComponent<eng::ThrottlePedal>()->pressed());
  finger(SDL_FINGERUP, 97, over("gamePlayBtn/ButtonsControls/rightButton"));
  frame();
  EXPECT_TRUE(eng::Input::of(f.e()).heldPointers().empty());
}

TEST_F(WindowDriving, WithoutAnAccelerometerTheMouseStandsInForTheTilt) {
  eng::TruckController::setTouchMode(eng::TouchMode::Tilt);
  intoTheMission();
  ASSERT_FALSE(client->input().hasAccelerometer()) << "Xvfb has no sensors";
  EXPECT_TRUE(obj("gamePlayBtn/TiltControls")->activeInHierarchy());
  EXPECT_FALSE(obj("gamePlayBtn/ButtonsControls")->activeInHierarchy());
  auto* truck = gc().playerCarObj->getComponent<eng::TruckController>();

  moveMouse(client_test::kWidth * 9 / 10, client_test::kHeight / 2);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_NEAR(eng::Input::of(f.e()).axis("Tilt"), 0.8f, 0.02f);
  EXPECT_GT(truck->steerAngle(), 5.f) << "leaning right steers right";
  moveMouse(client_test::kWidth / 10, client_test::kHeight / 2);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_LT(truck->steerAngle(), -5.f);
  int notes = 0;
  for (auto& l : f.log.texts())
    if (l.find("tilt: no accelerometer") != std::string::npos) ++notes;
  EXPECT_EQ(notes, 1) << "said once";

  // GAS held by the mouse at the right edge is no lean: the truck runs straight.
  const SDL_Point gas = over("gamePlayBtn/gasButton");
  moveMouse(gas.x, gas.y);
  frame();
  EXPECT_GT(eng::Input::of(f.e()).axis("Tilt"), 0.6f) << "the mouse over GAS, not holding it, still leans";
  mouse(SDL_MOUSEBUTTONDOWN, gas);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(eng::Input::of(f.e()).axis("Tilt"), 0.f);
  EXPECT_NEAR(truck->steerAngle(), 0.f, 0.5f) << "holding GAS does not steer";
  EXPECT_GT(truck->throttleApplied(), 0.9f);
  // The keyboard's steering stands in while held, GAS still down.
  SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);  // a neighbour's window taking the focus would let go of the key
  pushKey(SDL_KEYDOWN, SDLK_LEFT);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(eng::Input::of(f.e()).axis("Tilt"), -1.f);
  EXPECT_LT(truck->steerAngle(), -5.f);
  pushKey(SDL_KEYUP, SDLK_LEFT);
  SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE);
  mouse(SDL_MOUSEBUTTONUP, gas);
  frame();
}

// The keyboard and a finger at once: space held boosts on through a finger's
// tap of NITRO, and the brake key pressed over a finger's GAS brakes.
TEST_F(WindowDriving, SpaceHeldOutlastsATapOfNitroAndTheBrakeKeyBeatsGas) {
  intoTheMission();
  SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);  // a neighbour's window taking the focus would let go of the keys
  struct Restore {
    ~Restore() { SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE); }
  } restore;
  GameObject* truck = gc().playerCarObj.get();
  auto* controller = truck->getComponent<eng::TruckController>();
  auto thrusting = [&] {
    for (auto& t : truck->getComponent<gameplay::MonsterTruckhelper>()->thrusters)
      if (!t->running()) return false;
    return true;
  };
  pushKey(SDL_KEYDOWN, SDLK_SPACE);
  frame();
  frame();
  ASSERT_TRUE(thrusting());
  finger(SDL_FINGERDOWN, 7, over("gamePlayBtn/nosButton"));
  frame();
  finger(SDL_FINGERUP, 7, over("gamePlayBtn/nosButton"));
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(thrusting()) << "space is still held";
  pushKey(SDL_KEYUP, SDLK_SPACE);
  frame();
  frame();
  EXPECT_FALSE(thrusting());

  finger(SDL_FINGERDOWN, 8, over("gamePlayBtn/gasButton"));
  for (int i = 0; i < 90; ++i) frame();
  ASSERT_GT(controller->forwardSpeed(), 3.f);
  pushKey(SDL_KEYDOWN, SDLK_DOWN);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_GT(controller->brakeApplied(), 0.9f) << "GAS held by the finger, the brake key brakes";
  pushKey(SDL_KEYUP, SDLK_DOWN);
  frame();
  frame();
  EXPECT_EQ(controller->brakeApplied(), 0.f);
  EXPECT_GT(controller->throttleApplied(), 0.9f) << "and GAS drives again once it is let go";
  finger(SDL_FINGERUP, 8, over("gamePlayBtn/gasButton"));
  frame();
}

// A QA script in the real game window: one pointer holds GAS, a second holds
// NITRO, and the window photographs the truck before and during the boost.
TEST(TouchWindowScript, TwoPointersHoldGasAndNitroAndTheFlamesArePhotographed) {
  if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
  testing_support::TempDir dir;
  const std::string before = (dir.path() / "gas.bmp").string(), during = (dir.path() / "nitro.bmp").string();
  const auto script = dir.path() / "flames.script";
  std::ofstream(script) << "wait 10.1\n"  // the tour
                           "click objPanal/Close\n"
                           "press gamePlayBtn/gasButton 1\n"
                           "wait 1.5\n"
                           "screenshot " << before << "\n"
                           "press gamePlayBtn/nosButton 2\n"
                           "frames 20\n"
                           "axis Thruster\n"
                           "inspect gamePlayBtn/gasButton\n"
                           "screenshot " << during << "\n"
                           "release 2\n"
                           "release 1\n"
                           "quit\n";
  const auto out = dir.path() / "out", err = dir.path() / "err";
  ASSERT_EQ(testing_support::runProgram({MA_GAME_BINARY, "--scene", "1", "--data-dir", (dir.path() / "data").string(),
                                         "--script", script.string()},
                                        out.string(), err.string()),
            0)
      << testing_support::readFile(err);
  const std::string o = testing_support::readFile(out);
  EXPECT_NE(o.find("axis Thruster 1\n"), std::string::npos) << o;
  EXPECT_EQ(o.find("ignored"), std::string::npos) << "every press reached its control:\n" << o;
  EXPECT_NE(o.find("component=ThrottlePedal pressed=true value=1"), std::string::npos) << "GAS still held:\n" << o;
  client::Pixels gas = loadBmp(before), nitro = loadBmp(during);
  ASSERT_EQ(gas.width, 1280);
  ASSERT_EQ(nitro.width, 1280);
  EXPECT_LT(flamePixels(gas), 200) << "no flames under GAS alone";
  EXPECT_GT(flamePixels(nitro), flamePixels(gas) + 2000) << "the boost's flames behind the truck";
}

}  // namespace
