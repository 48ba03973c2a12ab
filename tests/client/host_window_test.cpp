// The menu in a real window with the simulated host answering by itself, as a
// player meets it: the coin shop's patch advert is up, and a tap on "Watch
// video" reaches the button beside it, plays the video and pays; the back key
// brings the host's "Quit?" dialog before the game ends.
#include <SDL.h>

#include "client/host_overlay.h"
#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/host/inbox.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui.h"
#include "gameplay/GamePlayController.h"
#include "hostbridge/run_setup.h"
#include "tests/client/client_fixture.h"

namespace {

using client_test::kHeight;
using client_test::kWidth;
using eng::host::AdKind;
namespace ui = eng::ui;

struct HostWindow : client_test::WindowFixture {
  void TearDown() override {
    client_test::WindowFixture::TearDown();
    hostbridge::tearDownDesktopRun();
  }
  void run(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The middle of an element of the menu's canvas, in window pixels.
  eng::Vec2 centreOf(const std::string& path) {
    eng::GameObject* o = f.e().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return {};
    auto corners = o->getComponent<ui::RectElement>()->worldCorners();
    eng::Vec2 mid = (corners[0] + corners[2]) * 0.5f;
    auto* canvas = f.e().find("MenuCanvas")->getComponent<ui::Canvas>();
    return canvas->canvasToScreen(mid, client->screenSize());
  }
  void tapAt(eng::Vec2 p) { tap(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

TEST_F(HostWindow, WatchVideoWithTheShopOpenPaysWithoutClosingAnythingFirst) {
  eng::Engine& e = f.e();
  hostbridge::RunSetup setup;
  setup.autoAds = true;
  hostbridge::setUpDesktopRun(e, setup);
  eng::host::DesktopHost* host = hostbridge::desktopHost();
  content::registerScenes(e);
  e.loadSceneNow(0);
  run(30);  // the menu's fade-in

  tapAt(centreOf("mainmenu/ShopBtn"));
  run(90);  // the loading overlay over the shop hides itself
  ASSERT_TRUE(e.find("shopobj") && e.find("shopobj")->activeInHierarchy());
  ASSERT_TRUE(host->shown(AdKind::Patch, 10001)) << "the shop's patch advert is up";

  // The patch covers nothing of the shop the player must tap.
  const eng::Vec2 video = centreOf("shopobj/Window/VideoBtn");
  const eng::Vec2 close = centreOf("shopobj/Window/CloseBtn");
  auto layout = client->overlay().layout(client->screenSize(), host->now());
  for (const auto& p : layout.panels) {
    EXPECT_FALSE(p.contains(video)) << "the patch covers Watch video";
    EXPECT_FALSE(p.contains(close)) << "the patch covers the shop's close button";
  }

  const int32_t before = e.prefs().getInt("PlayerCoins");
  tapAt(video);
  EXPECT_TRUE(host->shown(AdKind::RewardVideo, 101) || host->coversGame()) << "the video starts";
  EXPECT_TRUE(eng::host::gameCovered()) << "the game waits under the video";
  const auto framesBefore = e.time().frameCount;
  run(static_cast<int>(host->config().rewardSeconds * 60) + 10);
  EXPECT_FALSE(eng::host::gameCovered());
  EXPECT_EQ(e.prefs().getInt("PlayerCoins"), before + 1000);
  EXPECT_LT(e.time().frameCount - framesBefore, 20u) << "the game stepped no frame under the video";
  EXPECT_TRUE(host->shown(AdKind::Patch, 10001)) << "nothing was closed to get there";

  // The patch leaves with the shop.
  tapAt(close);
  run(2);
  EXPECT_FALSE(host->shown(AdKind::Patch, 10001));
}

// The patch that shows with the arena's pause and result panels sits in the
// screen's bottom band: none of their buttons may reach under it.
TEST_F(HostWindow, TheArenaPanelsKeepTheirButtonsClearOfThePatch) {
  eng::Engine& e = f.e();
  hostbridge::RunSetup setup;
  setup.autoAds = true;
  setup.interstitialInterval = 0.0;
  hostbridge::setUpDesktopRun(e, setup);
  eng::host::DesktopHost* host = hostbridge::desktopHost();
  content::registerScenes(e);
  e.loadSceneNow(0);  // the menu sets the adverts up
  run(30);
  e.loadSceneNow(1);
  run(10);
  auto& g = *e.findObjectOfType<gameplay::GamePlayController>();
  auto check = [&](const char* panelName, std::initializer_list<const char*> buttons) {
    ASSERT_TRUE(host->shown(AdKind::Patch, 10001)) << panelName << ": the patch is up";
    auto layout = client->overlay().layout(client->screenSize(), host->now());
    for (const char* name : buttons) {
      eng::GameObject* o = e.findPath(std::string(panelName) + "/" + name);
      ASSERT_NE(o, nullptr) << panelName << "/" << name;
      ASSERT_TRUE(o->activeInHierarchy()) << panelName << "/" << name;
      auto* canvas = ui::canvasOf(o);
      for (const eng::Vec2& corner : o->getComponent<ui::RectElement>()->worldCorners()) {
        const eng::Vec2 at = canvas->canvasToScreen(corner, client->screenSize());
        for (const auto& p : layout.panels) {
          if (p.kind != AdKind::Patch) continue;
          EXPECT_FALSE(p.contains(at)) << "the patch covers " << panelName << "/" << name;
        }
      }
    }
  };
  g.OnClickPause();
  for (int i = 0; i < 600 && !host->shown(AdKind::Patch, 10001); ++i) frame();
  check("pausePanal", {"Resume", "Restart", "MainMenu"});
  g.OnClickResume();
  run(5);
  g.onMissionComplete();
  for (int i = 0; i < 1200 && !(g.completePanal->activeInHierarchy() && host->shown(AdKind::Patch, 10001)); ++i) frame();
  ASSERT_TRUE(g.completePanal->activeInHierarchy());
  check("completePanal", {"Next", "Restart", "MainMenu"});
}

TEST_F(HostWindow, TheBackKeyAsksQuitBeforeTheHostEndsTheGame) {
  eng::Engine& e = f.e();
  hostbridge::RunSetup setup;
  setup.autoAds = true;
  setup.askBeforeQuit = true;
  hostbridge::setUpDesktopRun(e, setup);
  eng::host::DesktopHost* host = hostbridge::desktopHost();
  content::registerScenes(e);
  e.loadSceneNow(0);
  run(30);
  auto answer = [&](client::HostOverlay::Action which) {
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    run(2);
    ASSERT_TRUE(host->state().quitDialog);
    EXPECT_TRUE(eng::host::gameCovered());
    auto layout = client->overlay().layout(client->screenSize(), host->now());
    ASSERT_EQ(layout.controls.size(), 2u);
    for (const auto& c : layout.controls)
      if (c.action == which) tap(static_cast<int>(c.x + c.w / 2), static_cast<int>(c.y + c.h / 2));
    run(2);
  };
  answer(client::HostOverlay::Action::QuitNo);
  EXPECT_FALSE(host->state().quitDialog);
  EXPECT_FALSE(e.quitRequested()) << "no: the game goes on";
  answer(client::HostOverlay::Action::QuitYes);
  EXPECT_TRUE(e.quitRequested());
  EXPECT_TRUE(host->state().finished);
}

}  // namespace
