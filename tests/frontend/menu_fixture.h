#pragma once
// The real menu scene on an engine with a store in a temp folder, the desktop
// host standing in for the Android one, and a stand-in arena as scene 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/menu_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/host/desktop_host.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/truck_controller.h"
#include "frontend/MainUtill.h"
#include "hostbridge/AdsMgr.h"
#include "hostbridge/run_setup.h"
#include "tests/support/fixtures.h"

namespace menu_test {

struct MenuFixture : ::testing::Test, testing_support::EngineFixture {
  int arenaLoads = 0;

  MenuFixture() {
    frontend::MainUtill::PlayBuySound = false;
    eng::TruckController::setTouchMode(eng::TruckController::kDefaultTouchMode);
    hostbridge::setUpDesktopRun(e(), hostbridge::RunSetup{});
    e().registerScene(0, "menu", content::buildMenuScene);
    e().registerScene(1, "arena", [this](eng::Engine& en) {
      ++arenaLoads;
      en.createObject("ArenaStandIn");
    });
  }
  ~MenuFixture() override {
    engine.reset();
    hostbridge::tearDownDesktopRun();
    frontend::MainUtill::PlayBuySound = false;
  }

  // Loads the menu and runs its first frame (every start step).
  void startMenu() {
    e().loadSceneNow(0);
    frames(1);
  }

  eng::host::DesktopHost& host() { return *hostbridge::desktopHost(); }
  eng::PrefStore& store() { return *prefs; }
  int pref(const std::string& key) { return prefs->getInt(key); }

  eng::GameObject* obj(const std::string& path) {
    eng::GameObject* o = e().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) throw std::runtime_error("no object " + path);
    return o;
  }
  bool active(const std::string& path) { return obj(path)->activeInHierarchy(); }
  template <class T>
  T& comp(const std::string& path) {
    T* c = obj(path)->getComponent<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
  }
  std::string text(const std::string& path) { return comp<eng::ui::Text>(path).text; }
  // A tap: false when the button ignored it.
  bool click(const std::string& path) { return comp<eng::ui::Button>(path).click().ran; }
  void call(const std::string& path, const std::string& method, eng::HandlerArg arg = {}) {
    eng::bindHandler(eng::Ref<eng::GameObject>(obj(path)), method, std::move(arg))();
  }
  // Host calls made since the last clear, "method [args]".
  std::vector<std::string> calls() { return host().callLines(); }
  int countCalls(const std::string& line) {
    int n = 0;
    for (auto& l : calls()) n += l == line;
    return n;
  }
};

}  // namespace menu_test
