#pragma once
// A six-rival mission that never ends, for benchmarks: past the tour into play,
// every truck's health raised out of reach and a computer driver on the
// player's truck hunting the rivals, so rams and recoveries go on for as long
// as a benchmark runs. Each one keeps its store in a temporary folder of its own.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/arena_scene.h"
#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "engine/vehicle/ai_driver.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/GamePlayController.h"
#include "progress/progress.h"

namespace bench {

constexpr float kHeadlessFrame = 1.f / 60.f;
constexpr int kSixRivalMission = 8;

struct EndlessMission {
  std::filesystem::path dir;
  std::unique_ptr<eng::PrefStore> prefs;
  std::unique_ptr<eng::Engine> engine;

  // `settle` seconds of play run before the benchmark takes over.
  explicit EndlessMission(float settle) {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("monster-arena-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    prefs = std::make_unique<eng::PrefStore>(dir / eng::PrefStore::kFileName);
    prefs->setInt(progress::MS, kSixRivalMission);
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    engine->registerScene(0, "menu stand-in", [](eng::Engine& e) { e.createObject("Menu"); });
    engine->registerScene(1, "arena", content::buildArenaScene);
    engine->loadSceneNow(1);
    engine->step(kHeadlessFrame);
    auto* gc = engine->findObjectOfType<gameplay::GamePlayController>();
    // Through the tour to the briefing, then into play.
    engine->runSeconds(5.f * float(gc->numberofcars + 1) + 0.1f, kHeadlessFrame);
    gc->SetActiveFalse(gc->objPanal.get());
    gc->cM->Health = 1e9f;
    for (auto* ec : engine->findObjectsOfType<gameplay::EnemyCollision>()) ec->Health = 1e9f;
    gc->playerCarObj->addComponent<eng::AIDriver>()->targetTag = "Enemy";
    engine->runSeconds(settle, kHeadlessFrame);
  }
  ~EndlessMission() {
    engine.reset();
    prefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  EndlessMission(const EndlessMission&) = delete;
  EndlessMission& operator=(const EndlessMission&) = delete;
};

}  // namespace bench
