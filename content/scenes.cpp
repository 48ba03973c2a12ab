/*
 * Ties scene indices 0 and 1 to the functions that build menu and arena.
 */
#include "content/scenes.h"

#include "content/arena_scene.h"
#include "content/menu_scene.h"
#include "engine/core/engine.h"

namespace content {
void registerScenes(eng::Engine& e) {
  e.registerScene(0, "menu", buildMenuScene);
  e.registerScene(1, "arena", buildArenaScene);
}
}  // namespace content
