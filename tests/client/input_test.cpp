// The window's input reaching the game: mouse taps on the UI, keys on the
// player's truck and the virtual axes, and the host's overlays in between.
#include "client/host_overlay.h"
#include "content/arena_hud.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle.h"
#include "hostbridge/run_setup.h"
#include "tests/client/client_fixture.h"

namespace {

using client_test::kHeight;
using client_test::kWidth;
using client_test::near;
namespace ui = eng::ui;

using WindowInput = client_test::WindowFixture;

TEST_F(WindowInput, ATapOnAButtonRunsItsListenerAndATapBesideItDoesNot) {
  eng::Engine& e = f.e();
  ui::Canvas* c = ui::makeCanvas(e, "Main");
  // 240 x 120 canvas units at (320, -160): window pixels 210..270 x 115..145.
  ui::Button* b = ui::makeButton(c->gameObject(), "Play", {240.f, 120.f}, "Play", {}, {320.f, -160.f});
  int clicks = 0;
  b->onClick.add([&] { ++clicks; });
  e.awakePending();
  frame();

  tap(240, 130);
  EXPECT_EQ(clicks, 1);
  tap(120, 130);
  EXPECT_EQ(clicks, 1) << "beside the button";
  // Pressed on the button, released off it: no click.
  pushMouse(SDL_MOUSEBUTTONDOWN, 240, 130);
  frame();
  pushMouse(SDL_MOUSEBUTTONUP, 40, 20);
  frame();
  EXPECT_EQ(clicks, 1);
  b->interactable = false;
  tap(240, 130);
  EXPECT_EQ(clicks, 1) << "not interactable";
}

TEST_F(WindowInput, KeysDriveThePlayersTruckBoostAndGoBack) {
  eng::Engine& e = f.e();
  eng::GameObject* floor = e.createObject("Floor");
  floor->setPosition({0.f, -0.5f, 0.f});
  floor->addComponent<eng::BoxCollider>(eng::Vec3(200.f, 1.f, 200.f));
  eng::GameObject* enemy = eng::buildTruck(e, "Enemy0");
  enemy->setTag("Enemy");
  enemy->setPosition({10.f, 1.5f, 0.f});
  eng::GameObject* player = eng::buildTruck(e, "PlayerTruck");
  player->setPosition({0.f, 1.5f, 0.f});
  e.awakePending();
  auto* truck = player->getComponent<eng::TruckController>();
  truck->playerInput = true;
  auto* other = enemy->getComponent<eng::TruckController>();
  eng::Input& in = eng::Input::of(e);
  content::bindArenaKeys(in);
  // Windows of tests running beside this one take the display's focus, and a
  // window that loses it lets go of every key (right for a player, not here).
  SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
  struct Restore {
    ~Restore() { SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE); }
  } restore;
  for (int i = 0; i < 30; ++i) frame();

  pushKey(SDL_KEYDOWN, SDLK_w);
  pushKey(SDL_KEYDOWN, SDLK_RIGHT);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(truck->throttle(), 1.f);
  EXPECT_EQ(truck->steer(), 1.f);
  EXPECT_GT(truck->forwardSpeed(), 2.f) << "the truck moves off";
  EXPECT_EQ(other->throttle(), 0.f) << "only the player's truck";
  EXPECT_EQ(in.axis("Vertical"), 1.f);
  EXPECT_TRUE(in.keyHeld("w"));

  // Back while rolling forwards brakes first.
  pushKey(SDL_KEYUP, SDLK_w);
  pushKey(SDL_KEYUP, SDLK_RIGHT);
  pushKey(SDL_KEYDOWN, SDLK_s);
  frame();
  frame();
  EXPECT_EQ(truck->throttle(), -1.f);
  EXPECT_EQ(truck->brakeApplied(), 1.f);
  EXPECT_EQ(truck->steer(), 0.f);
  pushKey(SDL_KEYUP, SDLK_s);
  frame();
  frame();
  EXPECT_EQ(truck->brakeApplied(), 0.f) << "letting go lets go of the truck";

  // Another source (an on-screen pedal) drives while no key is held.
  in.setAxis(eng::InputSource::control(99), "Vertical", 0.5f, true);
  frame();
  frame();
  EXPECT_EQ(truck->throttle(), 0.5f);
  in.dropSource(eng::InputSource::control(99));

  pushKey(SDL_KEYDOWN, SDLK_SPACE);
  frame();
  EXPECT_EQ(in.axis("Thruster"), 1.f);
  pushKey(SDL_KEYUP, SDLK_SPACE);
  frame();
  EXPECT_EQ(in.axis("Thruster"), -1.f);

  pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
  pushKey(SDL_KEYUP, SDLK_ESCAPE);
  client->pollEvents();
  EXPECT_TRUE(in.backPressed());
  client->step(1.f / 60.f);
  client->step(1.f / 60.f);
  EXPECT_FALSE(in.backPressed()) << "one tap, one frame";
}

// Every connected pad drives the game, plugged in before or during the run, and
// a pad pulled out while a button is held lets go of it.
TEST_F(WindowInput, EveryConnectedPadDrivesAndAPadPulledOutLetsGo) {
  eng::Input& in = eng::Input::of(f.e());
  // Windows of tests running beside this one may hold the display's focus; SDL
  // would then hold back the pads' events, as it should for a player.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  struct Restore {
    ~Restore() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0"); }
  } restore;
  const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(first, 0) << SDL_GetError();
  const SDL_JoystickID firstId = SDL_JoystickGetDeviceInstanceID(first);
  frame();
  const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(second, 0) << SDL_GetError();
  const SDL_JoystickID secondId = SDL_JoystickGetDeviceInstanceID(second);
  frame();
  auto pullOut = [](SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  };
  struct Detach {
    decltype(pullOut) pull;
    SDL_JoystickID ids[2];
    ~Detach() {
      for (SDL_JoystickID id : ids) pull(id);
    }
  } detach{pullOut, {firstId, secondId}};
  // The game opened both pads; the joysticks it opened are the ones that report.
  SDL_Joystick* a = SDL_JoystickFromInstanceID(firstId);
  SDL_Joystick* b = SDL_JoystickFromInstanceID(secondId);
  ASSERT_NE(a, nullptr) << "the pad plugged in first is open";
  ASSERT_NE(b, nullptr) << "the pad plugged in second is open";

  struct Case {
    SDL_Joystick* pad;
    const char* which;
  };
  for (const Case& c : {Case{a, "first"}, Case{b, "second"}}) {
    SDL_JoystickSetVirtualButton(c.pad, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_TRUE(in.padHeld("a")) << "A held on the " << c.which << " pad";
    SDL_JoystickSetVirtualButton(c.pad, SDL_CONTROLLER_BUTTON_A, 0);
    frame();
    EXPECT_FALSE(in.padHeld("a")) << "A let go on the " << c.which << " pad";
  }

  SDL_JoystickSetVirtualButton(b, SDL_CONTROLLER_BUTTON_A, 1);
  frame();
  ASSERT_TRUE(in.padHeld("a"));
  pullOut(secondId);
  frame();
  EXPECT_FALSE(in.padHeld("a")) << "the pulled-out pad's button is not held for ever";
  SDL_JoystickSetVirtualButton(a, SDL_CONTROLLER_BUTTON_X, 1);
  frame();
  EXPECT_TRUE(in.padHeld("x")) << "the pad left in still drives";
}

// A full-screen advert takes the pointer: its close control sends the host's
// report, and the game's button beneath never hears the tap.
TEST_F(WindowInput, TheAdvertCloseControlReportsToTheHostAndShieldsTheGame) {
  eng::Engine& e = f.e();
  hostbridge::RunSetup setup;
  hostbridge::setUpDesktopRun(e, setup);
  struct Teardown {
    ~Teardown() { hostbridge::tearDownDesktopRun(); }
  } teardown;
  eng::host::DesktopHost* host = hostbridge::desktopHost();
  e.createObject("SDKManager");
  ui::Canvas* c = ui::makeCanvas(e, "Main");
  ui::Button* under = ui::makeButton(c->gameObject(), "Under", {1280.f, 720.f});
  int clicks = 0;
  under->onClick.add([&] { ++clicks; });
  e.awakePending();

  // Toasts show for a few seconds of host time, Chinese ones too, even one
  // sent before the first frame.
  eng::host::callHost("showToast", {std::string("暂无广告资源")});
  client::Pixels p = frame();
  EXPECT_EQ(client->overlay().visibleToasts(), std::vector<std::string>{"暂无广告资源"});
  int light = 0;
  for (int y = kHeight / 2; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (p.at(x, y).z < 100) ++light;  // dark box on the white button: the toast and its glyphs
  EXPECT_GT(light, 200) << "the toast is drawn";
  for (int i = 0; i < 200; ++i) client->step(1.f / 60.f);
  EXPECT_TRUE(client->overlay().visibleToasts().empty());

  p = frame();
  auto face = p.at(kWidth / 2, kHeight - 10);
  EXPECT_GT(face.x + face.y + face.z, 250) << "the button's bright face";
  host->report("onAdShow", 7, "interstitial", "shown");
  frame();
  ASSERT_TRUE(host->shown(eng::host::AdKind::Interstitial, 7));
  p = frame();
  auto dim = p.at(kWidth / 2, kHeight - 10);
  EXPECT_LT(dim.x + dim.y + dim.z, 120) << "the advert covers the game";

  auto layout = client->overlay().layout(client->screenSize(), e.time().unscaledTime);
  ASSERT_EQ(layout.controls.size(), 1u);
  const auto& close = layout.controls[0];
  tap(kWidth / 2, kHeight / 2);
  EXPECT_EQ(clicks, 0) << "the advert took the tap";
  EXPECT_TRUE(host->shown(eng::host::AdKind::Interstitial, 7));

  tap(static_cast<int>(close.x + close.w / 2), static_cast<int>(close.y + close.h / 2));
  frame();
  EXPECT_FALSE(host->shown(eng::host::AdKind::Interstitial, 7));
  ASSERT_FALSE(host->sent().empty());
  EXPECT_EQ(host->sent().back(), R"(onAdClose {"type":"interstitial","param":"7","msg":"closed"})");
  EXPECT_EQ(clicks, 0);
  tap(kWidth / 2, kHeight / 2);
  EXPECT_EQ(clicks, 1) << "with the advert gone the game hears taps again";

  // A rewarded video watched to the end: complete, then close. The patch
  // panel under it offers no control while the video covers it.
  host->report("onAdShow", 3, "patch", "shown");
  host->report("onAdShow", 9, "rewardVideo", "shown");
  frame();
  layout = client->overlay().layout(client->screenSize(), e.time().unscaledTime);
  ASSERT_EQ(layout.controls.size(), 2u);
  auto watch = layout.controls[0].action == client::HostOverlay::Action::WatchToEnd ? layout.controls[0]
                                                                                      : layout.controls[1];
  tap(static_cast<int>(watch.x + watch.w / 2), static_cast<int>(watch.y + watch.h / 2));
  frame();
  auto& sent = host->sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], R"(onAdComplete {"type":"rewardVideo","param":"9","msg":"completed"})");
  EXPECT_EQ(sent.back(), R"(onAdClose {"type":"rewardVideo","param":"9","msg":"closed"})");

  // The host's privacy dialog is modal until the player dismisses it.
  eng::host::callHost("showPrivacyDialog", {int32_t(0)});
  frame();
  EXPECT_EQ(client->overlay().openDialogs(), std::vector<int32_t>{0});
  int before = clicks;
  tap(10, 10);
  EXPECT_EQ(clicks, before) << "the dialog takes the tap";
  layout = client->overlay().layout(client->screenSize(), e.time().unscaledTime);
  ASSERT_EQ(layout.controls.size(), 1u);
  tap(static_cast<int>(layout.controls[0].x + layout.controls[0].w / 2),
      static_cast<int>(layout.controls[0].y + layout.controls[0].h / 2));
  EXPECT_TRUE(client->overlay().openDialogs().empty());
}

}  // namespace
