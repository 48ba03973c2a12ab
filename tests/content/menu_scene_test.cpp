/*
 * Builds the menu scene in a test engine and checks its object names, its behaviours' fields and
 * its layout on several screen shapes, along with what happens when a table is damaged. The
 * fixture registers the builder as scene 0, and a test then loads that scene and may run frames
 * before looking at objects or the log. The damage tests point MA_CONTENT_DIR at a temporary copy
 * of the tables for the length of the load and unset it before checking the results.
 */
#include "content/menu_scene.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/menu_data.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "frontend/LevelSelection.h"
#include "frontend/MainUtill.h"
#include "frontend/VehicalSelection.h"
#include "hostbridge/AdsMgr.h"
#include "tests/support/fixtures.h"

namespace {

// The constructor registers the scene but doesn't load it, so a test can still set the content
// folder or the screen size before the menu is built.
struct MenuSceneTest : ::testing::Test, testing_support::EngineFixture {
  MenuSceneTest() { e().registerScene(0, "menu", content::buildMenuScene); }
};

// The names QA scripts address, and what the behaviours' fields hold.
TEST_F(MenuSceneTest, ObjectsAreNamedAfterTheFieldsThatHoldThem) {
  e().loadSceneNow(0);
  frames(1);
  ASSERT_FALSE(e().roots().empty());
  EXPECT_EQ(e().roots().front()->name(), "SDKManager");  // the bridge comes first
  EXPECT_TRUE(hostbridge::AdsMgr::ins.alive());

  auto& util = *e().findAny("MenuCanvas")->getComponent<frontend::MainUtill>();
  EXPECT_EQ(util.mainmenu->name(), "mainmenu");
  EXPECT_EQ(util.VehicalSelection->name(), "VehicalSelection");
  EXPECT_EQ(util.shopobj->name(), "shopobj");
  EXPECT_EQ(util.Setting->name(), "Setting");
  EXPECT_EQ(util.Exit->name(), "Exit");
  EXPECT_EQ(util.animatedLoading->name(), "animatedLoading");
  EXPECT_GE(util.ACC.size(), 2u);

  auto& vs = *e().findAny("VehicalSelection")->getComponent<frontend::VehicalSelection>();
  EXPECT_EQ(vs.Lock->name(), "Lock");
  EXPECT_EQ(vs.UnlockBtn->name(), "UnlockBtn");
  EXPECT_EQ(vs.insufficent->name(), "insufficent");
  EXPECT_EQ(vs.priceTxt->gameObject()->name(), "priceTxt");
  EXPECT_EQ(vs.userCoin->gameObject()->name(), "userCoin");
  EXPECT_EQ(vs.Next->name(), "LevelSelection");
  EXPECT_EQ(vs.Back->name(), "mainmenu");
  ASSERT_EQ(vs.Busues.size(), 8u);
  // The expected values are read from the same table again, so changing a price in the data needs
  // no change here.
  auto table = content::loadGarageTable();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(vs.VehicalPrices[i], table.trucks[size_t(i)].price);
    EXPECT_EQ(vs.HandArr[i], table.trucks[size_t(i)].handling);
    // Only the first truck is shown when the menu opens; the other seven start inactive.
    EXPECT_EQ(vs.Busues[i]->activeSelf(), i == 0);
  }

  auto& ls = *e().findAny("LevelSelection")->getComponent<frontend::LevelSelection>();
  EXPECT_EQ(ls.Panel1->name(), "Panel1");
  EXPECT_EQ(ls.Panel2->name(), "Panel2");
  ASSERT_EQ(ls.Buttons.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    eng::GameObject* b = ls.Buttons[i].get();
    EXPECT_EQ(b->name(), "Mission" + std::to_string(i));
    // Buttons 0 to 9 belong to the first panel and 10 to 19 to the second, in index order:
    // Mission9 sits on Panel1, Mission10 on Panel2.
    EXPECT_EQ(b->parent(), i < 10 ? ls.Panel1.get() : ls.Panel2.get());
    // The lock icon is checked by position as well as by name: adding a child before it in the
    // button breaks this.
    EXPECT_EQ(b->child(1)->name(), "LockIcon");
    EXPECT_NE(b->getComponent<eng::ui::Button>(), nullptr);
  }
  for (const char* path : {"Setting/Window/SoundOn", "Setting/Window/SoundOf", "Setting/Window/UiBtn/UITick",
                           "Setting/Window/SteeringBtn/SteeringTick", "Setting/Window/TiltBtn/TiltTick",
                           "shopobj/Window/VideoCoinHost", "shopobj/Window/youhave", "loading"})
    EXPECT_NE(e().findPath(path), nullptr) << path;
  EXPECT_TRUE(log.texts(eng::LogLevel::Error).empty());
}

// A damaged table builds no part of the scene, not even the bridge.
TEST_F(MenuSceneTest, DamagedTableBuildsNothing) {
  testing_support::TempDir data;
  for (auto& f : std::filesystem::directory_iterator(content::contentDataDir()))
    if (f.is_regular_file()) std::filesystem::copy_file(f.path(), data.path() / f.path().filename());
  {
    // Only the garage is cut down to one truck. The other tables stay intact copies, so the
    // refusal must come from this file.
    std::ofstream out(data.path() / "garage.json", std::ios::trunc);
    out << R"({"trucks": [{"price": 0}]})";
  }
  ::setenv("MA_CONTENT_DIR", data.path().c_str(), 1);
  e().loadSceneNow(0);
  ::unsetenv("MA_CONTENT_DIR");
  EXPECT_TRUE(e().roots().empty());
  EXPECT_TRUE(log.containsSubstring("garage.json: trucks: expected 8 trucks, found 1"));
}

// A table damaged while the game runs (between two loads of the menu) used to
// leave an empty scene with no way back. The menu is what every scene falls back
// to, so it is built again from the tables it read before, and says why.
TEST_F(MenuSceneTest, ATableDamagedBetweenTwoLoadsLeavesTheMenuAsItWas) {
  struct Case {
    const char* file;
    const char* text;
    const char* said;
  } cases[] = {
      {"garage.json", R"({"trucks": [{"price": 0}]})", "garage.json: trucks: expected 8 trucks, found 1"},
      {"trucks.json", "{\"player\": [", "trucks.json: not valid JSON"},
      {"menu.json", "", "menu.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing_support::TempDir data;
    for (auto& f : std::filesystem::directory_iterator(content::contentDataDir()))
      if (f.is_regular_file()) std::filesystem::copy_file(f.path(), data.path() / f.path().filename());
    ::setenv("MA_CONTENT_DIR", data.path().c_str(), 1);
    // This first load reads the intact copy and gives the menu its good tables to fall back on.
    // The file is overwritten only after it.
    e().loadSceneNow(0);
    frames(1);
    const size_t objects = e().objectCount();
    std::ofstream(data.path() / c.file, std::ios::trunc) << c.text;
    e().loadScene(0);
    // The variable stays set until these frames have run, so the requested load still reads the
    // damaged folder.
    frames(2);
    ::unsetenv("MA_CONTENT_DIR");
    EXPECT_TRUE(log.containsSubstring(std::string(c.said)));
    EXPECT_TRUE(log.containsSubstring("; the menu is built from the tables read before"));
    EXPECT_EQ(e().objectCount(), objects) << "the whole menu, as before";
    ASSERT_NE(e().findPath("mainmenu"), nullptr);
    EXPECT_TRUE(e().findPath("mainmenu")->activeInHierarchy());
    auto& vs = *e().findAny("VehicalSelection")->getComponent<frontend::VehicalSelection>();
    // The variable is unset by now, so this reads the intact tables, which the copy matched before
    // it was damaged.
    auto shipped = content::loadGarageTable();
    ASSERT_EQ(vs.VehicalPrices.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vs.VehicalPrices[i], shipped.trucks[size_t(i)].price);
    // Without this, the "tables read before" message of one case would satisfy the check in the
    // next.
    log.clear();
  }
}

// On every phone's shape the menu fills the screen: each full-screen panel and
// overlay reaches the screen's four edges, every button stays whole on screen,
// and the corner controls keep the distance from their corners they have on a
// 16:9 screen (in canvas units, which scale with the screen's height or width).
TEST_F(MenuSceneTest, PanelsReachTheScreensEdgesOnEveryShape) {
  using eng::Vec2;
  const char* panels[] = {"mainmenu", "VehicalSelection", "LevelSelection", "Setting", "Exit", "shopobj", "loading",
                          "animatedLoading", "mainmenu/BlackScreen", "VehicalSelection/insufficent",
                          "LevelSelection/BlackScreen"};
  struct Corner {
    const char* path;
    Vec2 side;  // the corner it keeps to: 0 left/bottom, 1 right/top
  };
  const Corner corners[] = {{"mainmenu/CoinCounter", {1, 1}},     {"VehicalSelection/userCoin", {1, 1}},
                            {"VehicalSelection/BackBtn", {0, 0}}, {"VehicalSelection/NextBtn", {1, 0}},
                            {"VehicalSelection/ShopBtn", {1, 1}}, {"LevelSelection/BackBtn", {0, 0}},
                            {"LevelSelection/userCoin", {1, 1}},  {"LevelSelection/RightBtn", {1, 0.5f}}};
  // Gives the smallest upright box, in screen pixels, that holds the element's four corners. The
  // extreme starting values make the first corner replace both lo and hi.
  auto box = [&](const std::string& path, Vec2 screen) {
    eng::GameObject* o = e().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    auto c = o->getComponent<eng::ui::RectElement>()->worldCorners();
    auto* canvas = eng::ui::canvasOf(o);
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& p : c) {
      Vec2 q = canvas->canvasToScreen(p, screen);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
    return std::pair{lo, hi};
  };
  // Distance in canvas units from the corner's sides, screen y up.
  auto gap = [&](const Corner& c, Vec2 screen) {
    auto [lo, hi] = box(c.path, screen);
    const float s = e().findAny("MenuCanvas")->getComponent<eng::ui::Canvas>()->scaleFactor(screen);
    Vec2 d;
    // A side of 0 or 1 measures from that edge, anything else measures how far the box's centre
    // lies from the screen's centre. A box from 300 to 420 on a 720 pixel height gives (300 + 420
    // - 720) / 2 = 0.
    d.x = c.side.x == 0 ? lo.x : c.side.x == 1 ? screen.x - hi.x : (lo.x + hi.x - screen.x) * 0.5f;
    // Pixel y grows downward in these boxes, so a bottom corner measures from hi.y to the screen
    // height and a top corner takes lo.y.
    d.y = c.side.y == 0 ? screen.y - hi.y : c.side.y == 1 ? lo.y : (lo.y + hi.y - screen.y) * 0.5f;
    // Dividing by the scale makes shapes comparable: 40 pixels at scale 1 and 60 pixels at scale
    // 1.5 are both 40 units.
    return d / s;
  };
  std::vector<Vec2> reference;
  // The first two shapes are 16:9 at different sizes, the third is wider and the last is 4:3. The
  // first must stay 16:9, because its gaps become the reference for the rest.
  const Vec2 shapes[] = {{1280.f, 720.f}, {1920.f, 1080.f}, {2340.f, 1080.f}, {1600.f, 1200.f}};
  for (Vec2 screen : shapes) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    eng::Input::of(e()).setScreenSize(screen);
    e().loadSceneNow(0);
    frames(1);
    for (const char* p : panels) {
      auto [lo, hi] = box(p, screen);
      EXPECT_NEAR(lo.x, 0.f, 1.f) << p;
      EXPECT_NEAR(lo.y, 0.f, 1.f) << p;
      EXPECT_NEAR(hi.x, screen.x, 1.f) << p;
      EXPECT_NEAR(hi.y, screen.y, 1.f) << p;
    }
    std::vector<eng::GameObject*> buttons;
    e().forEachObject([&](eng::GameObject* o) {
      if (o->getComponent<eng::ui::Button>()) buttons.push_back(o);
    });
    // Guards the loop below, which would pass without checking anything if no buttons were found.
    ASSERT_GT(buttons.size(), 30u);
    for (auto* b : buttons) {
      std::string path;
      // Walks up from the button and puts each parent's name in front, giving
      // "/LevelSelection/BackBtn" for example. The leading slash is cut off before the lookup.
      for (auto* o = b; o; o = o->parent()) path = "/" + o->name() + path;
      auto [lo, hi] = box(path.substr(1), screen);
      EXPECT_TRUE(lo.x >= -0.5f && lo.y >= -0.5f && hi.x <= screen.x + 0.5f && hi.y <= screen.y + 0.5f)
          << path << " runs off the screen";
    }
    for (size_t i = 0; i < std::size(corners); ++i) {
      const Vec2 d = gap(corners[i], screen);
      // True only during the first shape, when each corner stores its own gap and is compared with
      // itself. Later shapes are compared with those stored values, within half a unit.
      if (reference.size() <= i) reference.push_back(d);
      EXPECT_NEAR(d.x, reference[i].x, 0.5f) << corners[i].path;
      EXPECT_NEAR(d.y, reference[i].y, 0.5f) << corners[i].path;
    }
  }
}

// A button's icon sits left of its label's box, with a gap: the gear never
// touches the "S" of SETTINGS. The main menu shows two trucks on their stands.
TEST_F(MenuSceneTest, IconsSitClearOfTheirLabelsAndTheMainMenuShowsTrucks) {
  e().loadSceneNow(0);
  frames(1);
  int icons = 0;
  e().forEachObject([&](eng::GameObject* o) {
    eng::GameObject* icon = o->findChild("Icon");
    eng::GameObject* label = o->findChild("Text");
    // Buttons with only an icon or only a label have no gap to measure and are skipped.
    if (!o->getComponent<eng::ui::Button>() || !icon || !label) return;
    ++icons;
    // Corners 2 and 0 lie opposite each other, so they supply the icon's right edge and the
    // label's left edge. An icon ending at x = 100 needs its label to start at 104 or later.
    const float iconRight = icon->getComponent<eng::ui::RectElement>()->worldCorners()[2].x;
    const float labelLeft = label->getComponent<eng::ui::RectElement>()->worldCorners()[0].x;
    EXPECT_GE(labelLeft - iconRight, 4.f) << o->name();
  });
  // Makes sure the gap check really ran on several buttons, since the loop skips whatever doesn't
  // fit.
  EXPECT_GE(icons, 5);
  for (const char* side : {"mainmenu/Showcase/TruckLeft", "mainmenu/Showcase/TruckRight"}) {
    eng::GameObject* view = e().findPath(side);
    ASSERT_NE(view, nullptr) << side;
    EXPECT_NE(view->getComponent<eng::render::ModelView>(), nullptr);
    // A truck is made of several meshes, so more than five renderers below the view shows that a
    // model was built there and not just an empty holder.
    EXPECT_GT(view->getComponentsInChildren<eng::render::MeshRenderer>().size(), 5u) << "a truck on a stand";
  }
}

}  // namespace
