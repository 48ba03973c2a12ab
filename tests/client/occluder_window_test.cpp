// The HUD's opaque parts hide the world under them: before the world is drawn
// their depth is written at the near plane, so the world is not shaded where
// the UI paints over it. The picture must not change by a single pixel, at
// every level, with a pedal held, with a dialog up, with the world drawn
// smaller than the window; a see-through or fading element hides nothing.
#include <string>
#include <vector>

#include "client/host_overlay.h"
#include "client/renderer.h"
#include "engine/camera/camera.h"
#include "engine/host/host_channel.h"
#include "engine/render/quality.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "hostbridge/run_setup.h"
#include "tests/client/client_fixture.h"

namespace {

using eng::Vec2;
namespace ui = eng::ui;

struct Drawn {
  client::Pixels pixels;
  long long samples = 0;     // the world's shaded pixels
  long long occluders = 0;   // the UI's triangles that hid it
};

// The engine's state as it stands, drawn once with the UI's occluders on or off.
Drawn drawOnce(client::Client& c, bool occluders) {
  c.renderer().setOccluders(occluders ? client::Renderer::Occluders::Always : client::Renderer::Occluders::Off);
  c.renderer().setCountWorldSamples(true);
  c.render();
  Drawn d{c.readPixels(), c.renderStats().worldSamples, c.renderStats().occluderTriangles};
  c.present();
  c.renderer().setOccluders(client::Renderer::Occluders::WhenTheyPay);
  c.renderer().setCountWorldSamples(false);
  return d;
}

int differing(const client::Pixels& a, const client::Pixels& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += a.at(x, y) != b.at(x, y) ? 1 : 0;
  return n;
}

struct HudOccluders : client_test::ArenaWindowFixture {
  // The arena under the play camera, the briefing closed, the picture held still.
  void intoTheMission() {
    f.e().loadSceneNow(1);
    frame();
    tap(client_test::kWidth / 2, client_test::kHeight / 2 + 20);  // skips the tour
    for (int i = 0; i < 300 && !obj("objPanal")->activeInHierarchy(); ++i) frame();
    ASSERT_TRUE(obj("objPanal")->activeInHierarchy()) << "the briefing after the tour";
    tapAt("objPanal/Close");
    ASSERT_FALSE(obj("objPanal")->activeInHierarchy());
    for (int i = 0; i < 30; ++i) frame();
    f.e().time().timeScale = 0.f;
  }
  void reopen(float pixelRatio) {
    client.reset();
    client::WindowConfig wc;
    wc.width = client_test::kWidth;
    wc.height = client_test::kHeight;
    wc.vsync = false;
    wc.pixelRatio = pixelRatio;
    client = std::make_unique<client::Client>(f.e(), wc);
  }
  SDL_Point centreOf(const std::string& path) {
    Vec2 m = screenRect(path).center();
    return {static_cast<int>(m.x), static_cast<int>(m.y)};
  }
  void tapAt(const std::string& path) {
    SDL_Point p = centreOf(path);
    tap(p.x, p.y);
  }
  Drawn draw(bool occluders) { return drawOnce(*client, occluders); }
};

TEST_F(HudOccluders, TheArenaLooksTheSameAndIsShadedLessUnderTheOpaqueParts) {
  struct Case {
    const char* what;
    eng::Quality quality;
    float pixelRatio;  // 3: a phone's dense screen, the world drawn smaller than the window and stretched
    bool holdGas, paused;
    const char* opaque;  // an element painted opaque, with the floor or the stands under it
  };
  const Case cases[] = {
      {"high", eng::Quality::High, 1.f, false, false, "gamePlayBtn/PauseButton"},
      {"low, GAS held (its face sunk)", eng::Quality::Low, 1.f, true, false, "gamePlayBtn/PauseButton"},
      {"medium, the pause dialog up", eng::Quality::Medium, 1.f, false, true, "pausePanal/Restart"},
      // Stretched with a linear filter, a hidden world pixel would show past the UI's edges: nothing hides there.
      {"high on a dense screen, the pause dialog up", eng::Quality::High, 3.f, false, true, nullptr},
  };
  intoTheMission();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pixelRatio != 1.f) reopen(c.pixelRatio);
    f.prefs->setInt(eng::kQualityKey, static_cast<int>(c.quality));
    if (c.holdGas) {
      SDL_Point gas = centreOf("gamePlayBtn/gasButton");
      pushMouse(SDL_MOUSEBUTTONDOWN, gas.x, gas.y);
    }
    if (c.paused) tapAt("gamePlayBtn/PauseButton");
    for (int i = 0; i < 3; ++i) frame();
    if (c.holdGas) {
      ASSERT_TRUE(obj("gamePlayBtn/gasButton")->getComponent<ui::PointerEvents>()->pressed());
    }
    if (c.paused) {
      ASSERT_TRUE(obj("pausePanal")->activeInHierarchy());
    }

    const Drawn shaded = draw(false), hidden = draw(true);
    EXPECT_EQ(differing(shaded.pixels, hidden.pixels), 0) << "the same picture";
    EXPECT_EQ(shaded.occluders, 0);
    if (!c.opaque) {
      EXPECT_EQ(hidden.occluders, 0);
      EXPECT_EQ(hidden.samples, shaded.samples);
    } else {
      EXPECT_GT(hidden.occluders, 0);
      // Its face, less the rounded corners.
      const ui::Rect box = screenRect(c.opaque);
      EXPECT_LT(double(hidden.samples), double(shaded.samples) - 0.7 * double(box.size.x * box.size.y))
          << "fewer of the world's pixels shaded";
    }

    if (c.holdGas) {
      SDL_Point gas = centreOf("gamePlayBtn/gasButton");
      pushMouse(SDL_MOUSEBUTTONUP, gas.x, gas.y);
      frame();
    }
    if (c.paused) {
      tapAt("pausePanal/Resume");
      f.e().time().timeScale = 0.f;
    }
  }
}

// The HUD in play hides little (its pads are see-through): it is looked at
// again now and then, not every frame. A dialog over the arena hides a fair
// share, every frame while it is up.
TEST_F(HudOccluders, TheUIIsGatheredEveryFrameOnlyWhileItHidesAFairShare) {
  intoTheMission();
  auto gathered = [&](int frames) {
    int n = 0;
    for (int i = 0; i < frames; ++i) {
      frame();
      n += client->renderStats().occluderTriangles > 0 ? 1 : 0;
    }
    return n;
  };
  gathered(1);
  const int inPlay = gathered(60);
  EXPECT_GE(inPlay, 1);
  EXPECT_LE(inPlay, 3);
  tapAt("gamePlayBtn/PauseButton");
  ASSERT_TRUE(obj("pausePanal")->activeInHierarchy());
  gathered(30);  // found at the next look
  EXPECT_EQ(gathered(20), 20);
}

// Only what is painted fully opaque hides the world: a see-through pad, one
// fading in and a face drawn with a soft edge let it show through.
TEST_F(HudOccluders, ASeeThroughOrFadingElementHidesNothing) {
  intoTheMission();
  f.prefs->setInt(eng::kQualityKey, static_cast<int>(eng::Quality::High));
  ui::Canvas* top = ui::makeCanvas(f.e(), "Over");
  top->sortOrder = 5;
  ui::makeImage(top->gameObject(), "Glass", {300.f, 300.f}, {}, ui::rgba255(20, 40, 200, 128), {-300.f, 0.f});
  ui::Image* fading = ui::makeImage(top->gameObject(), "Fading", {300.f, 300.f}, {}, ui::rgba255(200, 40, 20), {100.f, 0.f});
  fading->setColor(ui::Color(0.8f, 0.15f, 0.1f, 0.98f));
  ui::Button* ghost = ui::makeButton(top->gameObject(), "Ghost", {200.f, 200.f}, "", {}, {0.f, -200.f});
  ghost->gameObject()->getComponent<ui::Image>()->setColor(ui::Color(0.2f, 0.8f, 0.3f, 0.6f));
  f.e().awakePending();
  for (int i = 0; i < 3; ++i) frame();
  const Drawn over = draw(true);
  top->gameObject()->setActive(false);
  frame();
  const Drawn without = draw(true);
  EXPECT_EQ(over.samples, without.samples) << "the world is shaded under them as without them";
  EXPECT_EQ(over.occluders, without.occluders) << "none of their triangles hides the world";
  const Drawn shaded = draw(false);
  EXPECT_GT(shaded.samples, without.samples) << "while the HUD's own opaque parts do";

  // Made opaque, the same pad hides what is under it, and the picture stays the same.
  top->gameObject()->setActive(true);
  fading->setColor(ui::Color(0.8f, 0.15f, 0.1f, 1.f));
  frame();
  const Drawn opaque = draw(true), opaqueShaded = draw(false);
  EXPECT_LT(opaque.samples, without.samples);
  EXPECT_GT(opaque.occluders, without.occluders);
  EXPECT_EQ(differing(opaque.pixels, opaqueShaded.pixels), 0);
}

// The host's own dialog is drawn over the world with the canvases: its opaque
// panel hides the world under it too.
using HostDialogOccluders = client_test::WindowFixture;

TEST_F(HostDialogOccluders, TheHostsDialogHidesTheWorldUnderItsPanel) {
  eng::Engine& e = f.e();
  hostbridge::RunSetup setup;
  hostbridge::setUpDesktopRun(e, setup);
  struct Teardown {
    ~Teardown() { hostbridge::tearDownDesktopRun(); }
  } teardown;
  e.createObject("SDKManager");
  eng::GameObject* cam = e.createObject("Camera");
  cam->setPosition({0.f, 2.f, -10.f});
  cam->addComponent<eng::Camera>();
  // A wall filling the view, so every pixel under the panel is the world's.
  eng::GameObject* wall = e.createObject("Wall");
  wall->setPosition({0.f, 2.f, 0.f});
  auto recipe = std::make_shared<eng::render::MeshRecipe>();
  recipe->name = "wall";
  recipe->add(eng::render::Shape::Box, eng::Vec3(0.f), eng::Vec3(60.f, 40.f, 1.f), 0);
  auto* mr = wall->addComponent<eng::render::MeshRenderer>();
  mr->recipe = recipe;
  mr->material.palette[0].colour = eng::Vec3(0.5f, 0.6f, 0.7f);
  e.awakePending();
  eng::host::callHost("showPrivacyDialog", {int32_t(0)});
  frame();
  ASSERT_EQ(client->overlay().openDialogs(), std::vector<int32_t>{0});
  const auto layout = client->overlay().layout(client->screenSize(), client::HostOverlay::hostNow(e));
  ASSERT_FALSE(layout.panels.empty());
  const auto& panel = layout.panels.front();
  ASSERT_TRUE(panel.dialog);

  const Drawn shaded = drawOnce(*client, false), hidden = drawOnce(*client, true);
  EXPECT_EQ(differing(shaded.pixels, hidden.pixels), 0);
  EXPECT_LT(double(hidden.samples), double(shaded.samples) - 0.9 * double(panel.w * panel.h));
}

}  // namespace
