// The window as a desktop player expects it: full screen by F11 and Alt+Enter,
// the game held and silent while another window has the focus, F12 saving a
// PNG into the pictures folder, and the window's size kept for the next run.
#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/audio.h"
#include "client/desktop_dirs.h"
#include "content/menu_scene.h"
#include "engine/host/desktop_host.h"
#include "engine/ui/focus.h"
#include "hostbridge/run_setup.h"
#include "engine/audio/audio.h"
#include "tests/client/client_fixture.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using client_test::kHeight;
using client_test::kWidth;

struct DesktopWindow : client_test::WindowFixture {
  eng::Vec2 sdlWindowSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(client->window().sdl(), &w, &h);
    return eng::Vec2(float(w), float(h));
  }
  // Steps frames until `done` holds, at most `limit` of them (X answers in its own time).
  bool framesUntil(const std::function<bool()>& done, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  void pushAltEnter() {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = SDL_GetWindowID(client->window().sdl());
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = SDLK_RETURN;
    ev.key.keysym.scancode = SDL_SCANCODE_RETURN;
    ev.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&ev);
  }
};

// Without a window manager SDL resizes the window to the screen itself: the
// size it reports is the display's, and it comes back to the window's own.
TEST_F(DesktopWindow, F11AndAltEnterSwitchFullScreen) {
  SDL_Rect screen{};
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(client->window().sdl()), &screen), 0) << SDL_GetError();
  const eng::Vec2 full(float(screen.w), float(screen.h)), windowed(kWidth, kHeight);
  ASSERT_NE(full, windowed);
  struct Step {
    const char* how;
    bool alt;
    bool fullscreen;
  } steps[] = {{"F11", false, true}, {"F11 again", false, false}, {"Alt+Enter", true, true}, {"Alt+Enter again", true, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.how);
    if (s.alt)
      pushAltEnter();
    else
      pushKey(SDL_KEYDOWN, SDLK_F11);
    const eng::Vec2 want = s.fullscreen ? full : windowed;
    EXPECT_TRUE(framesUntil([&] { return sdlWindowSize() == want; }))
        << sdlWindowSize().x << "x" << sdlWindowSize().y;
    EXPECT_EQ(client->window().fullscreen(), s.fullscreen);
    EXPECT_EQ(client->window().windowedSize(), windowed) << "the size to keep is the window's own";
    EXPECT_TRUE(framesUntil([&] { return client->screenSize() == want; })) << "the game draws at the new size";
    EXPECT_EQ(client->readPixels().width, int(want.x));
  }
}

// Another window takes the focus: the clock stands still and the mix is held
// until the game's window has it again. A run that does not ask for it (a
// scripted or counted one) goes on whatever has the focus.
TEST_F(DesktopWindow, LosingTheFocusHoldsTheGameAndItsSound) {
  client::SdlAudio sound(1.f, client::SdlAudio::Drive::Frames);
  sound.attach(f.e());
  eng::AudioSystem::of(f.e()).setDevice(&sound);
  SDL_Window* other = nullptr;
  struct Cleanup {
    DesktopWindow& t;
    client::SdlAudio& sound;
    SDL_Window*& other;
    ~Cleanup() {
      if (other) SDL_DestroyWindow(other);
      t.client->setSound(nullptr);
      eng::AudioSystem::of(t.f.e()).setDevice(nullptr);
      sound.detach();
    }
  } cleanup{*this, sound, other};
  testing_support::TempDir dir;
  ASSERT_TRUE(sound.record((dir.path() / "mix.wav").string()));
  client->setSound(&sound);
  client->setPauseOnFocusLoss(true);
  auto* music = f.e().createObject("Music")->addComponent<eng::AudioSource>();
  music->clips = {eng::AudioClip{"menu_music", 10.f}};
  music->loop = true;
  frame();
  music->play();

  SDL_Window* game = client->window().sdl();
  SDL_RaiseWindow(game);
  SDL_SetWindowInputFocus(game);
  ASSERT_TRUE(framesUntil([&] { return (SDL_GetWindowFlags(game) & SDL_WINDOW_INPUT_FOCUS) != 0; }))
      << "the window never got the focus";
  for (int i = 0; i < 10; ++i) frame();
  const size_t heard = sound.recordedSamples();
  ASSERT_GT(heard, 0u);

  other = SDL_CreateWindow("another program", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
  ASSERT_NE(other, nullptr) << SDL_GetError();
  // As a window manager would on a click: the other window is raised and focused
  // (asked again until X has mapped it).
  ASSERT_TRUE(framesUntil([&] {
    SDL_RaiseWindow(other);
    SDL_SetWindowInputFocus(other);
    return client->focusPaused();
  })) << "the game went on with another window focused";
  const double stoppedAt = f.e().time().unscaledTime;
  const size_t heardAt = sound.recordedSamples();
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(f.e().time().unscaledTime, stoppedAt) << "the clock stands still";
  EXPECT_EQ(sound.recordedSamples(), heardAt) << "nothing more is mixed";
  EXPECT_TRUE(sound.paused());

  ASSERT_TRUE(framesUntil([&] {
    SDL_SetWindowInputFocus(game);
    return !client->focusPaused();
  })) << "the game did not come back with the focus";
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_GT(f.e().time().unscaledTime, stoppedAt + 0.4);
  EXPECT_GT(sound.recordedSamples(), heardAt);
  EXPECT_FALSE(sound.paused());
  // Without the setting (scripted and counted runs) the focus changes nothing.
  client->setPauseOnFocusLoss(false);
  ASSERT_TRUE(framesUntil([&] {
    SDL_SetWindowInputFocus(other);
    return (SDL_GetWindowFlags(game) & SDL_WINDOW_INPUT_FOCUS) == 0;
  }));
  const double going = f.e().time().unscaledTime;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_FALSE(client->focusPaused());
  EXPECT_GT(f.e().time().unscaledTime, going);
}

TEST_F(DesktopWindow, F12SavesADatedPngInThePicturesFolder) {
  testing_support::TempDir dir;
  const char* old = std::getenv("XDG_PICTURES_DIR");
  const std::string kept = old ? old : "";
  ::setenv("XDG_PICTURES_DIR", (dir.path() / "Pictures").c_str(), 1);
  const fs::path folder = client::picturesFolder();
  if (old)
    ::setenv("XDG_PICTURES_DIR", kept.c_str(), 1);
  else
    ::unsetenv("XDG_PICTURES_DIR");
  ASSERT_EQ(folder, dir.path() / "Pictures" / "monster-arena");
  client->setScreenshotFolder(folder.string());
  for (int shot = 0; shot < 2; ++shot) {
    pushKey(SDL_KEYDOWN, SDLK_F12);
    pushKey(SDL_KEYUP, SDLK_F12);
    frame();
  }
  std::vector<fs::path> shots;
  for (auto& e : fs::directory_iterator(folder)) shots.push_back(e.path());
  std::sort(shots.begin(), shots.end());
  ASSERT_EQ(shots.size(), 2u) << "two presses, two files";
  for (const fs::path& p : shots) {
    EXPECT_EQ(p.filename().string().rfind("monster-arena-20", 0), 0u) << p;
    EXPECT_EQ(p.extension(), ".png");
    EXPECT_EQ(testing_support::readFile(p).substr(0, 4), "\x89PNG") << p;
  }
}

TEST(WindowSettings, KeepsSizeAndFullScreenAndShrugsOffDamage) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "config" / "monster-arena" / client::WindowSettings::kFileName;
  EXPECT_EQ(client::WindowSettings::load(file).width, 1280) << "no file: the defaults";
  client::WindowSettings s;
  s.width = 1600;
  s.height = 900;
  s.fullscreen = true;
  ASSERT_TRUE(s.save(file));
  auto back = client::WindowSettings::load(file);
  EXPECT_EQ(back.width, 1600);
  EXPECT_EQ(back.height, 900);
  EXPECT_TRUE(back.fullscreen);
  std::ofstream(file) << "width=99999999999\nheight=-4\nfullscreen=yes\ngarbage\n\x01=\x02\n";
  back = client::WindowSettings::load(file);
  EXPECT_EQ(back.width, 1280);
  EXPECT_EQ(back.height, 720);
  EXPECT_FALSE(back.fullscreen);
  // XDG_CONFIG_HOME decides where it lives.
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string kept = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
  EXPECT_EQ(client::configFolder(), dir.path() / "config" / "monster-arena");
  if (old)
    ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

// The real menu in the window, walked by keys alone: Tab moves the focus (the
// frame a player sees), arrows move it by direction, Enter taps it, from the
// main menu through the garage and the mission list into the arena.
struct MenuByKeys : client_test::WindowFixture {
  int arenaLoads = 0;
  void SetUp() override {
    client_test::WindowFixture::SetUp();
    if (IsSkipped()) return;
    hostbridge::setUpDesktopRun(f.e(), hostbridge::RunSetup{});
    f.e().registerScene(0, "menu", content::buildMenuScene);
    f.e().registerScene(1, "arena", [this](eng::Engine& en) {
      ++arenaLoads;
      en.createObject("ArenaStandIn");
    });
    f.e().loadSceneNow(0);
  }
  void TearDown() override {
    client.reset();
    f.engine.reset();
    hostbridge::tearDownDesktopRun();
  }
  std::string focusedName() {
    auto* s = eng::ui::FocusNavigator::of(f.e()).focused();
    return s ? s->gameObject()->name() : "";
  }
  void key(SDL_Keycode k, Uint16 mod = 0) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = SDL_GetWindowID(client->window().sdl());
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = k;
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    ev.key.keysym.mod = mod;
    SDL_PushEvent(&ev);
    pushKey(SDL_KEYUP, k);
    frame();
  }
  // Tab until `name` has the focus, as a player watching the frame would.
  bool tabTo(const std::string& name) {
    for (int i = 0; i < 30 && focusedName() != name; ++i) key(SDLK_TAB);
    return focusedName() == name;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
};

TEST_F(MenuByKeys, FromTheMainMenuIntoAMissionByKeysAlone) {
  frames(40);  // the opening fade takes no taps
  auto& focus = eng::ui::FocusNavigator::of(f.e());
  EXPECT_FALSE(focus.shown()) << "no frame until a key asks for it";
  key(SDLK_TAB);
  EXPECT_TRUE(focus.shown());
  EXPECT_FALSE(focusedName().empty());
  // Arrows go by direction: right of Settings is Coins, and Play is above the row.
  ASSERT_TRUE(tabTo("SettingBtn"));
  key(SDLK_RIGHT);
  EXPECT_EQ(focusedName(), "ShopBtn");
  key(SDLK_UP);
  EXPECT_EQ(focusedName(), "PlayBtn");
  // Shift+Tab goes back in reading order: Shift held, as a keyboard reports it.
  pushKey(SDL_KEYDOWN, SDLK_LSHIFT);
  key(SDLK_TAB, KMOD_LSHIFT);
  pushKey(SDL_KEYUP, SDLK_LSHIFT);
  EXPECT_NE(focusedName(), "PlayBtn");
  ASSERT_TRUE(tabTo("PlayBtn"));
  key(SDLK_RETURN);
  frames(40);
  ASSERT_TRUE(f.e().findPath("VehicalSelection")->activeInHierarchy()) << "Enter on PLAY opens the garage";
  EXPECT_FALSE(f.e().findPath("mainmenu")->activeInHierarchy());
  ASSERT_TRUE(tabTo("NextBtn"));
  key(SDLK_KP_ENTER);
  frames(40);
  ASSERT_TRUE(f.e().findPath("LevelSelection")->activeInHierarchy()) << "Select opens the mission list";
  ASSERT_TRUE(tabTo("Mission0"));
  key(SDLK_RETURN);
  for (int i = 0; i < 600 && arenaLoads == 0; ++i) frame();
  EXPECT_EQ(arenaLoads, 1) << "mission 1 starts";
  EXPECT_EQ(f.prefs->getInt(progress::MS), 0);
}

// The focus frame is drawn where the focused control is: the pixels around
// PLAY change when it takes the focus.
TEST_F(MenuByKeys, TheFocusIsFramedOnScreenAndAClickHidesIt) {
  frames(40);
  const client::Pixels before = frame();
  ASSERT_TRUE(tabTo("PlayBtn"));
  const client::Pixels after = frame();
  auto& focus = eng::ui::FocusNavigator::of(f.e());
  const eng::Vec4 box = focus.boxOf(focus.focused());
  // Just outside the button's top edge, in its middle.
  const int x = int((box.x + box.z) * 0.5f), y = int(box.y) - 2;
  EXPECT_NE(before.at(x, y), after.at(x, y)) << x << "," << y;
  EXPECT_GT(after.at(x, y).x, 200) << "a bright frame";
  pushMouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  pushMouse(SDL_MOUSEBUTTONUP, 5, 5);
  frame();
  EXPECT_FALSE(focus.shown()) << "the pointer takes over";
}

}  // namespace
