// The game's pictures in a real window, checked as pictures: the main menu,
// the garage on two trucks (their models differ), the mission list (locked
// missions look locked), and the arena on the tour and in play (the sun's
// shadow lies beside the truck), within the draw-call budget. With
// MA_TEST_SHOTS=DIR set, each picture is also saved there.
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "client/auto_quality.h"
#include "client/renderer.h"
#include "client/world_view.h"
#include "content/scenes.h"
#include "engine/camera/camera.h"
#include "engine/core/pose.h"
#include "engine/fx/particles.h"
#include "engine/render/quality.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "gameplay/GamePlayController.h"
#include "hostbridge/run_setup.h"
#include "progress/progress.h"
#include "tests/client/client_fixture.h"

namespace {

using eng::Vec2;
using eng::Vec3;
namespace ui = eng::ui;

int brightness(glm::ivec4 c) { return c.x + c.y + c.z; }

struct LookWindow : client_test::WindowFixture {
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    hostbridge::RunSetup setup;
    hostbridge::setUpDesktopRun(f.e(), setup);
    content::registerScenes(f.e());
  }
  void TearDown() override {
    WindowFixture::TearDown();
    hostbridge::tearDownDesktopRun();
  }
  // A new window (and renderer) on the same engine.
  void reopenWindow() {
    client.reset();
    client::WindowConfig wc;
    wc.width = client_test::kWidth;
    wc.height = client_test::kHeight;
    wc.vsync = false;
    client = std::make_unique<client::Client>(f.e(), wc);
  }
  client::Pixels run(int n, const char* shot = nullptr) {
    client::Pixels p;
    for (int i = 0; i < n; ++i) p = frame();
    if (const char* dir = std::getenv("MA_TEST_SHOTS"); dir && shot)
      client::savePixels(p, std::string(dir) + "/" + shot + ".bmp");
    return p;
  }
  void tapAt(const std::string& path) {
    Vec2 m = screenRect(path).center();
    tap(static_cast<int>(m.x), static_cast<int>(m.y));
  }
  // The element's pixel at (u, v) of its rectangle (0, 0 top-left): beside its label, on its face.
  glm::ivec4 at(const client::Pixels& p, const std::string& path, float u = 0.5f, float v = 0.5f) {
    ui::Rect r = screenRect(path);
    return p.at(static_cast<int>(r.min.x + r.size.x * u), static_cast<int>(r.min.y + r.size.y * v));
  }
  // How many distinct colours (to 4 bits a channel) a picture holds: a blank
  // or flat picture has a handful.
  static int colours(const client::Pixels& p) {
    std::vector<bool> seen(4096);
    int n = 0;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
      int k = (p.rgba[i] >> 4) << 8 | (p.rgba[i + 1] >> 4) << 4 | (p.rgba[i + 2] >> 4);
      if (!seen[size_t(k)]) {
        seen[size_t(k)] = true;
        ++n;
      }
    }
    return n;
  }
  // Mean per-channel difference of two pictures inside a window rectangle.
  static double difference(const client::Pixels& a, const client::Pixels& b, ui::Rect r) {
    double sum = 0;
    int n = 0;
    for (int y = int(r.min.y); y < int(r.max().y); ++y)
      for (int x = int(r.min.x); x < int(r.max().x); ++x) {
        glm::ivec4 d = glm::abs(a.at(x, y) - b.at(x, y));
        sum += d.x + d.y + d.z;
        n += 3;
      }
    return n ? sum / n : 0.0;
  }
  glm::ivec2 project(const Vec3& world) {
    Vec2 size = client->screenSize();
    client::View v = client::worldView(f.e(), size.x / size.y);
    glm::vec4 clip = v.projection * v.view * glm::vec4(world, 1.f);
    return {int((clip.x / clip.w * 0.5f + 0.5f) * size.x), int((0.5f - clip.y / clip.w * 0.5f) * size.y)};
  }
};

TEST_F(LookWindow, TheMenusGarageAndMissionListLookTheirPart) {
  f.prefs->setInt("V2L", 1);  // truck 2 owned, so the garage offers Select on it
  f.e().loadSceneNow(0);
  client::Pixels menu = run(40, "menu");
  EXPECT_GT(colours(menu), 40) << "not a blank or flat picture";
  glm::ivec4 play = at(menu, "mainmenu/PlayBtn", 0.85f, 0.5f);
  EXPECT_GT(play.y, play.x + 40) << "the play button is green";
  EXPECT_GT(play.y, play.z + 40);

  tapAt("mainmenu/PlayBtn");
  client::Pixels first = run(80, "garage-truck0");
  ASSERT_TRUE(obj("VehicalSelection")->activeInHierarchy());
  ui::Rect stand = screenRect("VehicalSelection/Trucks/Truck0");
  tapAt("VehicalSelection/RightBtn");
  tapAt("VehicalSelection/RightBtn");
  client::Pixels second = run(40, "garage-truck2");
  ASSERT_TRUE(obj("VehicalSelection/Trucks/Truck2")->activeInHierarchy());
  EXPECT_GT(difference(first, second, stand), 6.0) << "two trucks, two models";
  EXPECT_EQ(obj("VehicalSelection/Trucks/Truck2/Name")->getComponent<ui::Text>()->text, "Dune Bull");
  EXPECT_TRUE(obj("VehicalSelection/Owned")->activeInHierarchy()) << "an owned truck says so";
  EXPECT_FALSE(obj("VehicalSelection/priceTxt")->activeInHierarchy());

  tapAt("VehicalSelection/NextBtn");
  client::Pixels list = run(60, "missions");
  ASSERT_TRUE(obj("LevelSelection")->activeInHierarchy());
  // Mission 1 is open (the orange face), mission 2 locked: grey, with its lock.
  glm::ivec4 open = at(list, "LevelSelection/Panel1/Mission0", 0.15f, 0.5f);
  glm::ivec4 locked = at(list, "LevelSelection/Panel1/Mission1", 0.15f, 0.5f);
  EXPECT_GT(open.x, open.z + 80) << "open missions are bright";
  EXPECT_LT(std::abs(locked.x - locked.z), 40) << "locked missions are grey";
  EXPECT_LT(brightness(locked), brightness(open));
  glm::ivec4 lock = at(list, "LevelSelection/Panel1/Mission1/LockIcon");
  EXPECT_GT(brightness(lock), brightness(locked) + 60) << "the lock stands out on the grey";
}

TEST_F(LookWindow, TheArenaOnTheTourAndInPlayShowsItsWorldAndTheSunsShadow) {
  f.prefs->setInt(progress::MS, 8);  // six rivals
  f.e().loadSceneNow(1);
  client::Pixels tour = run(30, "arena-tour");
  EXPECT_GT(colours(tour), 60);
  glm::ivec4 sky = tour.at(client_test::kWidth / 2, 2);
  EXPECT_GT(sky.z, sky.x) << "a sky over the arena";

  // Skip the tour, close the briefing: the mission runs under the play camera.
  tap(client_test::kWidth / 2, client_test::kHeight / 2 + 20);
  tapAt("objPanal/Close");
  client::Pixels play = run(20, "arena-play");
  EXPECT_GT(colours(play), 60);
  EXPECT_LE(client->renderStats().drawCalls, 150) << "the frame's draw-call budget";

  // Looking from where the sun's light goes, the truck's shadow lies on the
  // ground between the camera and the truck: darker than the open floor.
  f.e().time().timeScale = 0.f;  // hold the picture still
  auto* gc = f.e().findObjectOfType<gameplay::GamePlayController>();
  Vec3 truck = eng::blendedPose(*gc->playerCarObj.get()).position;
  Vec3 ground(truck.x, 0.02f, truck.z);
  // A low sun stretches the shadow well past the truck's wheels, so what is
  // measured is floor, not truck.
  eng::GameObject* sunObject = f.e().find("Sun");
  sunObject->setRotation(eng::eulerToQuat({22.f, 35.f, 0.f}));
  Vec3 sun = sunObject->getComponent<eng::render::Light>()->direction();
  Vec3 away = glm::normalize(Vec3(sun.x, 0.f, sun.z));
  eng::GameObject* cam = f.e().createObject("ShadowCamera");
  cam->setPosition(ground + away * 11.f + Vec3(0.f, 7.f, 0.f));
  cam->setRotation(eng::lookRotation(ground - cam->position()));
  cam->addComponent<eng::Camera>()->depth = 50;
  client::Pixels shade = run(3, "arena-shadow");
  // The shadow of the truck's body, a metre and a half up, falls this far along the light:
  // beyond its wheels (and beyond a blob shadow's disc under it).
  float reach = 1.5f * glm::length(Vec3(sun.x, 0.f, sun.z)) / -sun.y;
  ASSERT_GT(reach, 3.f);
  Vec3 shadowAt = ground + away * reach;
  int dark = brightness(shade.at(project(shadowAt).x, project(shadowAt).y));
  int lit = 0, n = 0;
  for (float side : {-1.f, 1.f})
    for (float d : {4.5f, 6.f, 7.5f}) {
      Vec3 aside = shadowAt + glm::normalize(glm::cross(away, eng::kUp)) * (side * d);
      lit += brightness(shade.at(project(aside).x, project(aside).y));
      ++n;
    }
  lit /= n;
  EXPECT_LT(dark, lit * 0.7) << "shadow " << dark << ", open floor " << lit;
}

// Without a shadow map (Low, or MA_SHADOWS=blob on any level) each truck
// stands in a soft dark disc: the floor round the player's truck, seen from
// the play camera, is darker than the same picture with the blobs taken away.
TEST_F(LookWindow, WithoutAShadowMapATruckStandsInABlobShadow) {
  f.prefs->setInt(progress::MS, 8);
  f.prefs->setInt(eng::kQualityKey, static_cast<int>(eng::Quality::Low));
  f.e().loadSceneNow(1);
  run(30);
  tap(client_test::kWidth / 2, client_test::kHeight / 2 + 20);
  tapAt("objPanal/Close");
  run(20);
  f.e().time().timeScale = 0.f;
  auto* gc = f.e().findObjectOfType<gameplay::GamePlayController>();
  std::vector<std::pair<eng::render::MeshRenderer*, float>> blobs;
  for (auto* mr : f.e().findObjectsOfType<eng::render::MeshRenderer>())
    if (mr->blobShadow > 0.f) blobs.emplace_back(mr, mr->blobShadow);
  ASSERT_FALSE(blobs.empty());
  // The floor round the truck: a box about its screen point, wider than the truck.
  auto around = [&] {
    Vec3 t = eng::blendedPose(*gc->playerCarObj.get()).position;
    glm::ivec2 a = project({t.x - 4.f, 0.f, t.z - 4.f}), b = project({t.x + 4.f, 0.f, t.z + 4.f});
    glm::ivec2 c = project({t.x - 4.f, 0.f, t.z + 4.f}), d = project({t.x + 4.f, 0.f, t.z - 4.f});
    glm::ivec2 lo = glm::max(glm::min(glm::min(a, b), glm::min(c, d)), glm::ivec2(0));
    glm::ivec2 hi = glm::min(glm::max(glm::max(a, b), glm::max(c, d)), glm::ivec2(client_test::kWidth, client_test::kHeight));
    return ui::Rect{Vec2(lo), Vec2(hi - lo)};
  };
  auto mean = [](const client::Pixels& p, ui::Rect r) {
    double sum = 0;
    int n = 0;
    for (int y = int(r.min.y); y < int(r.max().y); ++y)
      for (int x = int(r.min.x); x < int(r.max().x); ++x, ++n) sum += brightness(p.at(x, y));
    return n ? sum / n : 0.0;
  };
  auto withAndWithout = [&](const char* shot) {
    client::Pixels with = run(2, shot);
    for (auto& [mr, r] : blobs) mr->blobShadow = 0.f;
    client::Pixels without = run(2);
    for (auto& [mr, r] : blobs) mr->blobShadow = r;
    ui::Rect box = around();
    EXPECT_GT(box.size.x * box.size.y, 400.f) << "the truck is in view";
    return std::pair{mean(with, box), mean(without, box)};
  };
  ASSERT_EQ(client->renderer().shadowMapSize(), 0);
  auto [low, lowBare] = withAndWithout("arena-blob-low");
  EXPECT_LT(low, lowBare - 12.0) << "blob " << low << ", none " << lowBare;

  // The same on High with shadow maps turned off for the device.
  ::setenv("MA_SHADOWS", "blob", 1);
  f.prefs->setInt(eng::kQualityKey, static_cast<int>(eng::Quality::High));
  reopenWindow();
  ::unsetenv("MA_SHADOWS");
  run(2);
  ASSERT_EQ(client->renderer().shadowMapSize(), 0);
  auto [high, highBare] = withAndWithout("arena-blob-high");
  EXPECT_LT(high, highBare - 12.0) << "blob " << high << ", none " << highBare;
}

// A dense screen (more drawable pixels a point than the level allows) draws
// the world into a smaller target and stretches it onto the window, while the
// UI is drawn at the window's own resolution: the same held frame at a faked
// pixel ratio differs from the 1:1 one over the floor (the world, softer) and
// not over the opaque face of a HUD button.
TEST_F(LookWindow, OnADenseScreenTheWorldIsDrawnSmallerAndTheUiAtFullResolution) {
  f.prefs->setInt(progress::MS, 8);
  f.e().loadSceneNow(1);
  run(30);
  tap(client_test::kWidth / 2, client_test::kHeight / 2 + 20);
  tapAt("objPanal/Close");
  run(20);
  f.e().time().timeScale = 0.f;
  auto reopen = [&](float ratio) {
    client.reset();
    client::WindowConfig wc;
    wc.width = client_test::kWidth;
    wc.height = client_test::kHeight;
    wc.vsync = false;
    wc.pixelRatio = ratio;
    client = std::make_unique<client::Client>(f.e(), wc);
    return run(3);
  };
  struct Case {
    eng::Quality q;
    float ratio, scale;
  };
  for (Case c : {Case{eng::Quality::High, 1.f, 1.f}, Case{eng::Quality::Medium, 1.5f, 1.f},
                 Case{eng::Quality::High, 3.f, 2.f / 3.f}, Case{eng::Quality::Medium, 3.f, 0.5f},
                 Case{eng::Quality::Low, 2.f, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << "quality " << int(c.q) << ", ratio " << c.ratio);
    f.prefs->setInt(eng::kQualityKey, static_cast<int>(c.q));
    client::Pixels sharp = reopen(1.f);
    client::Pixels dense = reopen(c.ratio);
    EXPECT_FLOAT_EQ(client->renderer().worldScale(), c.scale);
    glm::ivec2 target = client->renderer().worldTargetSize();
    ui::Rect floor{Vec2(client_test::kWidth * 0.3f, client_test::kHeight * 0.45f),
                   Vec2(client_test::kWidth * 0.4f, client_test::kHeight * 0.2f)};
    ui::Rect pause = screenRect("gamePlayBtn/PauseButton");
    // Its opaque face round the label: the glyphs' edges blur if the UI is stretched too.
    ui::Rect face{pause.min + pause.size * Vec2(0.25f, 0.2f), pause.size * Vec2(0.5f, 0.5f)};
    if (c.scale < 1.f) {
      EXPECT_EQ(target, glm::ivec2(std::lround(client_test::kWidth * c.scale), std::lround(client_test::kHeight * c.scale)));
      EXPECT_GT(difference(sharp, dense, floor), 1.0) << "the world drawn smaller, then stretched";
    } else {
      EXPECT_EQ(target, glm::ivec2(0)) << "drawn straight into the window";
      EXPECT_LT(difference(sharp, dense, floor), 0.5);
    }
    EXPECT_LT(difference(sharp, dense, face), 0.5) << "the UI at full resolution";
  }
}

// Phones and browsers give an OpenGL ES 3.0 context: the same shaders built in
// that dialect draw the same arena (Mesa gives both here).
TEST_F(LookWindow, TheArenaDrawnThroughOpenGlEsLooksAsOnDesktopGl) {
  f.prefs->setInt(progress::MS, 8);
  f.e().loadSceneNow(1);
  run(20);
  f.e().time().timeScale = 0.f;  // hold the picture still across the two contexts
  client::Pixels desktop = run(2, "arena-gl330");
  ASSERT_FALSE(client->window().gles());
  client.reset();
  client::WindowConfig wc;
  wc.width = client_test::kWidth;
  wc.height = client_test::kHeight;
  wc.vsync = false;
  wc.gles = true;
  client = std::make_unique<client::Client>(f.e(), wc);
  if (!client->window().gles()) GTEST_SKIP() << "no OpenGL ES context here: " << client->window().glDescription();
  client::Pixels es = run(2, "arena-es300");
  EXPECT_GT(colours(es), 60);
  EXPECT_LT(difference(desktop, es, ui::Rect{Vec2(0.f), Vec2(client_test::kWidth, client_test::kHeight)}), 2.0)
      << client->window().glDescription();
}

// The graphics quality the player saves drives the renderer at once: Low
// draws no shadow map (so no shadow pass: fewer draws) and fewer particles,
// Medium a 512 map, High a 1024 one (each read once a pixel, filtered);
// auto tries Medium first.
TEST_F(LookWindow, EachQualityLevelSizesTheShadowMapAndTheDrawsAsItSays) {
  f.prefs->setInt(progress::MS, 8);
  f.e().loadSceneNow(1);
  run(10);
  f.e().time().timeScale = 0.f;
  struct Level {
    eng::Quality q;
    int shadowMap;
    float particles;
  };
  std::map<eng::Quality, int> draws;
  for (Level l : {Level{eng::Quality::Low, 0, 0.35f}, Level{eng::Quality::Medium, 512, 0.7f},
                  Level{eng::Quality::High, 1024, 1.f}, Level{eng::Quality::Auto, 512, 0.7f}}) {
    f.prefs->setInt(eng::kQualityKey, static_cast<int>(l.q));
    client::Pixels p = run(2);
    SCOPED_TRACE(static_cast<int>(l.q));
    EXPECT_EQ(client->renderer().shadowMapSize(), l.shadowMap);
    EXPECT_FLOAT_EQ(eng::fx::FxSystem::of(f.e()).share(), l.particles);
    EXPECT_GT(colours(p), 60);
    draws[l.q] = client->renderStats().drawCalls;
  }
  // The shadow pass draws every caster batch once more.
  EXPECT_LT(draws[eng::Quality::Low], draws[eng::Quality::Medium]);
  EXPECT_EQ(draws[eng::Quality::Medium], draws[eng::Quality::High]);
  EXPECT_EQ(client->quality(), eng::Quality::Medium) << "auto is on its first trial";
}

// Auto times the arena's first frames and says what it picked; a level the
// player fixed is drawn as it is, with nothing picked or said.
TEST_F(LookWindow, OnlyAutoQualityTimesTheFramesAndSaysWhatItPicked) {
  f.prefs->setInt(progress::MS, 8);
  f.prefs->setInt(eng::kQualityKey, static_cast<int>(eng::Quality::High));
  f.e().loadSceneNow(1);
  // Two trials (Medium, then High when Medium keeps up) decide at the latest.
  const int enough = 2 * (client::AutoQuality::kWarmUp + client::AutoQuality::kSample) + 10;
  run(enough);
  EXPECT_FALSE(f.log.containsSubstring("graphics quality: auto picked"));
  EXPECT_EQ(client->quality(), eng::Quality::High);
  f.prefs->setInt(eng::kQualityKey, static_cast<int>(eng::Quality::Auto));
  run(enough);
  EXPECT_TRUE(f.log.containsSubstring("graphics quality: auto picked"));
}

// The arena's first frame would wait for its programs (each compiled and turned
// into the driver's code when first drawn with) unless the menu made them
// ready: a piece each frame it shows, without a pixel of it changing.
TEST_F(LookWindow, WhileTheMenuShowsTheArenasProgramsAreMadeReadyUnseen) {
  f.prefs->setInt(progress::MS, 8);
  // Straight into the arena, its first frame makes its programs.
  reopenWindow();
  f.e().loadSceneNow(1);
  int before = client->renderer().programsBuilt();
  run(1);
  EXPECT_GE(client->renderer().programsBuilt() - before, 6) << "the arena's surfaces, shadow pass, sky, boxes";

  reopenWindow();
  f.e().loadSceneNow(0);
  client::Pixels still = run(2, "menu-before-warming");
  f.e().time().timeScale = 0.f;
  still = run(1);
  const int atStart = client->renderer().programsBuilt();
  for (int i = 0; i < 12; ++i) {
    client::Pixels p = run(1);
    ASSERT_EQ(p.rgba, still.rgba) << "frame " << i << " of the menu looks as before";
  }
  // The menu draws its sky, its trucks and their shadows itself; the rest is readied.
  EXPECT_GE(client->renderer().programsBuilt() - atStart, 3) << "the stands, the floor and the sprites";
  f.e().time().timeScale = 1.f;
  f.e().loadSceneNow(1);
  before = client->renderer().programsBuilt();
  client::Pixels arena = run(1, "arena-after-warming");
  EXPECT_EQ(client->renderer().programsBuilt(), before) << "the arena's first frame makes none";
  EXPECT_GT(colours(arena), 60) << "and shows the arena";
}

}  // namespace
