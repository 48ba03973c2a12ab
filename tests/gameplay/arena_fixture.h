#pragma once
// The real arena scene on a real engine and physics world, with a temp-dir store.
// Scene 0 is a stand-in menu (one object "Menu"), so the arena's buttons have
// somewhere to go without building the real menus.
#include <gtest/gtest.h>

#include <string>

#include "content/arena_scene.h"
#include "engine/core/engine.h"
#include "engine/fx/particles.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "gameplay/GamePlayController.h"
#include "progress/progress.h"
#include "tests/support/fixtures.h"

namespace arena_test {

using gameplay::GamePlayController;

struct ArenaFixture : ::testing::Test, testing_support::EngineFixture {
  ArenaFixture() {
    // The tests read the HUD's pictures (the radar, the health bars) as a player sees them.
    eng::fx::FxSystem::of(e()).setInspected(true);
    e().registerScene(0, "menu stand-in", [](eng::Engine& en) { en.createObject("Menu"); });
    e().registerScene(1, "arena", [](eng::Engine& en) { content::buildArenaScene(en); });
  }

  // Loads the arena for a saved mission and truck and runs its first frame (set-up).
  void startArena(int mission, int truck = 0) {
    prefs->setInt(progress::MS, mission);
    prefs->setInt(progress::VS, truck);
    e().time().timeScale = 1.f;
    e().loadSceneNow(1);
    frames(1);
    setupTime = e().time().time;
  }

  GamePlayController& gc() {
    auto* g = e().findObjectOfType<GamePlayController>();
    if (!g) throw std::runtime_error("no GamePlayController in the scene");
    return *g;
  }
  eng::GameObject* obj(const std::string& path) {
    auto* o = e().findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return o;
  }
  bool active(const std::string& path) { return obj(path)->activeInHierarchy(); }
  float axis(const char* name) { return eng::Input::of(e()).axis(name); }

  // Game time since set-up ran.
  double sinceSetup() const { return engine->time().time - setupTime; }
  // Runs frames until `t` seconds of game time have passed since set-up, or
  // until the game is frozen (time scale 0: game time would stand still).
  void runUntil(double t) {
    for (int guard = 0; sinceSetup() < t - 1e-9 && engine->time().timeScale > 0.f; ++guard) {
      ASSERT_LT(guard, 1000000) << "game time does not advance";
      e().step();
    }
  }
  // Through the intro to the briefing, then closes it as the player would.
  void playFromBriefing() {
    runUntil(5.0 * (gc().numberofcars + 1) + 0.05);
    gc().SetActiveFalse(gc().objPanal.get());
  }

  double setupTime = 0.0;
};

}  // namespace arena_test
