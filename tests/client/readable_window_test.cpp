// Text that must read whatever is behind it, checked in a real window by its
// pixels: the mission clock over the sky, a coin balance of any length, the
// garage's truck names over their stand, the garage's arrow at the last truck.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "content/scenes.h"
#include "engine/ui/ui.h"
#include "gameplay/GamePlayController.h"
#include "hostbridge/run_setup.h"
#include "progress/progress.h"
#include "tests/client/client_fixture.h"

namespace {

using eng::Vec2;
namespace ui = eng::ui;

// Relative luminance of an sRGB pixel, as contrast ratios are reckoned.
double luminance(glm::ivec4 c) {
  auto lin = [](int v) {
    double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.x) + 0.7152 * lin(c.y) + 0.0722 * lin(c.z);
}

// Larger than the other window tests: small text must be drawn with whole strokes.
struct ReadableWindow : testing::Test {
  testing_support::EngineFixture f;
  std::unique_ptr<client::Client> client;

  void SetUp() override {
    if (!client::displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    client::WindowConfig wc;
    wc.width = 640;
    wc.height = 360;
    wc.vsync = false;
    client = std::make_unique<client::Client>(f.e(), wc);
    SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
    hostbridge::RunSetup setup;
    hostbridge::setUpDesktopRun(f.e(), setup);
    content::registerScenes(f.e());
  }
  void TearDown() override {
    client.reset();
    hostbridge::tearDownDesktopRun();
    SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE);
  }
  client::Pixels run(int n, const char* shot = nullptr) {
    client::Pixels p;
    for (int i = 0; i < n; ++i) {
      client->pollEvents();
      client->step(1.f / 60.f);
      p = client->readPixels();
      client->present();
    }
    if (const char* dir = std::getenv("MA_TEST_SHOTS"); dir && shot)
      client::savePixels(p, std::string(dir) + "/" + shot + ".png");
    return p;
  }
  eng::GameObject* obj(const std::string& path) {
    eng::GameObject* o = path.find('/') == std::string::npos ? f.e().findAny(path) : f.e().findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return o;
  }
  ui::Rect screenRect(const std::string& path) {
    eng::GameObject* o = obj(path);
    auto c = o->getComponent<ui::RectElement>()->worldCorners();
    auto* canvas = ui::canvasOf(o);
    Vec2 a = canvas->canvasToScreen(c[0], client->screenSize()), b = canvas->canvasToScreen(c[2], client->screenSize());
    return {glm::min(a, b), glm::abs(b - a)};
  }
  // The contrast of a label with what is behind it: its brightest pixels (the
  // strokes) against the middle of the pixels in `area` (mostly background).
  static double contrast(const client::Pixels& p, ui::Rect area) {
    std::vector<double> l;
    for (int y = int(area.min.y); y < int(area.max().y); ++y)
      for (int x = int(area.min.x); x < int(area.max().x); ++x) l.push_back(luminance(p.at(x, y)));
    if (l.empty()) return 0.0;
    std::sort(l.begin(), l.end());
    const double stroke = l[l.size() - 1 - l.size() / 100], ground = l[l.size() / 2];
    return (std::max(stroke, ground) + 0.05) / (std::min(stroke, ground) + 0.05);
  }
};

// Over the open sky the clock's white figures stand on their dark backing
// at better than 4.5:1; the sky alone gives far less.
TEST_F(ReadableWindow, TheMissionClockReadsOverTheSky) {
  f.prefs->setInt(progress::MS, 0);
  f.e().loadSceneNow(1);
  run(20);
  auto* gc = f.e().findObjectOfType<gameplay::GamePlayController>();
  gc->SkipIntro();
  run(5);
  gc->SetActiveFalse(gc->objPanal.get());
  client::Pixels play = run(20, "clock");
  ui::Rect pill = screenRect("ClockBacking");
  ui::Rect inside{pill.min + pill.size * 0.12f, pill.size * 0.76f};
  EXPECT_GE(contrast(play, inside), 4.5);

  obj("ClockBacking")->setActive(false);
  client::Pixels bare = run(2, "clock-bare");
  EXPECT_LT(contrast(bare, inside), 4.5) << "the sky alone would not do: this check sees the backing";
}

// The largest balance there is stays whole inside its counter, clear of the
// screen's edge; drawn at its full size it would run out of the box.
TEST_F(ReadableWindow, ALargeBalanceStaysWholeInItsCounter) {
  f.prefs->setInt(progress::PlayerCoins, 2147483647);
  f.e().loadSceneNow(0);
  client::Pixels menu = run(40, "counter");
  ui::Rect box = screenRect("mainmenu/CoinCounter");
  // The rightmost gold pixel in the counter's row (the coin sits left of the box).
  auto rightmostGold = [&](const client::Pixels& p) {
    int right = -1;
    for (int y = int(box.min.y); y < int(box.max().y); ++y)
      for (int x = int(box.min.x); x < p.width; ++x) {
        glm::ivec4 c = p.at(x, y);
        if (c.x > 170 && c.y > 130 && c.z < 110) right = std::max(right, x);
      }
    return right;
  };
  const int fitted = rightmostGold(menu);
  ASSERT_GT(fitted, int(box.min.x)) << "the balance is drawn";
  EXPECT_LE(fitted, int(box.max().x) + 1);
  EXPECT_LT(fitted, menu.width - 4);

  obj("mainmenu/CoinCounter")->getComponent<ui::Text>()->shrinkToFit = false;
  EXPECT_GT(rightmostGold(run(2)), int(box.max().x) + 4) << "at its full size it would not fit: the check sees the fit";
}

// The yellow name of the yellow truck reads on its plate, over the stand's
// yellow rim; at the last truck the arrow onwards is dimmed.
TEST_F(ReadableWindow, TheGaragesLastTruckReadsAndItsArrowOnwardsIsDim) {
  f.e().loadSceneNow(0);
  run(5);
  obj("mainmenu")->sendMessage("OnClickNext");
  for (int i = 0; i < 7; ++i) obj("VehicalSelection")->sendMessage("OnClickRight");
  client::Pixels garage = run(100, "garage-last");  // past the loading overlay
  ASSERT_TRUE(obj("VehicalSelection/Trucks/Truck7")->activeInHierarchy());
  ui::Rect plate = screenRect("VehicalSelection/Trucks/Truck7/NamePlate");
  EXPECT_GE(contrast(garage, {plate.min + plate.size * 0.1f, plate.size * 0.8f}), 4.5);
  // A disabled face is drawn grey: its blue drains away.
  auto blueness = [&](const std::string& path) {
    ui::Rect r = screenRect(path);
    glm::ivec4 c = garage.at(int(r.min.x + r.size.x * 0.5f), int(r.min.y + r.size.y * 0.75f));
    return c.z - c.x;
  };
  EXPECT_LT(blueness("VehicalSelection/RightBtn"), blueness("VehicalSelection/LeftBtn") - 20);
}

}  // namespace
