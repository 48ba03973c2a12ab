#pragma once
// A real window on the fixture engine (Xvfb here), frames stepped one by one
// and read back from GL. Without a display the tests skip.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "client/client.h"
#include "content/arena_scene.h"
#include "engine/ui/ui.h"
#include "gameplay/GamePlayController.h"
#include "progress/progress.h"
#include "tests/support/fixtures.h"

namespace client_test {

// Small, so llvmpipe draws it fast; the canvas scales to it like to any window.
inline constexpr int kWidth = 320;
inline constexpr int kHeight = 180;

struct WindowFixture : testing::Test {
  testing_support::EngineFixture f;
  std::unique_ptr<client::Client> client;

  void SetUp() override {
    if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    client::WindowConfig wc;
    wc.width = kWidth;
    wc.height = kHeight;
    wc.vsync = false;
    client = std::make_unique<client::Client>(f.e(), wc);
    ASSERT_EQ(client->screenSize(), eng::Vec2(kWidth, kHeight));
  }
  void TearDown() override { client.reset(); }

  // One frame of 1/60 s, read back before it is shown.
  client::Pixels frame() {
    client->pollEvents();
    client->step(1.f / 60.f);
    client::Pixels p = client->readPixels();
    client->present();
    return p;
  }

  eng::GameObject* obj(const std::string& path) {
    eng::GameObject* o = f.e().findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return o;
  }
  // An element's rectangle in window pixels.
  eng::ui::Rect screenRect(const std::string& path) {
    eng::GameObject* o = obj(path);
    auto c = o->getComponent<eng::ui::RectElement>()->worldCorners();
    auto* canvas = eng::ui::canvasOf(o);
    eng::Vec2 a = canvas->canvasToScreen(c[0], client->screenSize());
    eng::Vec2 b = canvas->canvasToScreen(c[2], client->screenSize());
    return {glm::min(a, b), glm::abs(b - a)};
  }

  void pushMouse(Uint32 type, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.windowID = SDL_GetWindowID(client->window().sdl());
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
  }
  // A tap: press and release at a window point, then one frame.
  void tap(int x, int y) {
    pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    pushMouse(SDL_MOUSEBUTTONUP, x, y);
    frame();
  }
  void pushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.windowID = SDL_GetWindowID(client->window().sdl());
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = key;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&ev);
  }
};

// The real arena (mission 0, truck 0) in the window, with a stand-in menu.
struct ArenaWindowFixture : WindowFixture {
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    // Windows of tests beside this one take the display's focus; losing it lets go of the mouse.
    SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
    f.e().registerScene(0, "menu stand-in", [](eng::Engine& en) { en.createObject("Menu"); });
    f.e().registerScene(1, "arena", [](eng::Engine& en) { content::buildArenaScene(en); });
    f.prefs->setInt(progress::MS, 0);
    f.prefs->setInt(progress::VS, 0);
  }
  void TearDown() override {
    SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE);
    WindowFixture::TearDown();
  }
  gameplay::GamePlayController& gc() { return *f.e().findObjectOfType<gameplay::GamePlayController>(); }
};

// Colour tests with a little slack for filtering and blending.
inline bool near(glm::ivec4 px, int r, int g, int b, int tol = 8) {
  return std::abs(px.x - r) <= tol && std::abs(px.y - g) <= tol && std::abs(px.z - b) <= tol;
}

}  // namespace client_test
