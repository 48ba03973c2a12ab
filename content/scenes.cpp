#include "content/scenes.h"

#include "engine/core/engine.h"

namespace content {
void registerScenes(eng::Engine& e) {
  e.registerScene(0, "menu", [](eng::Engine&) {});
  e.registerScene(1, "arena", [](eng::Engine&) {});
}
}  // namespace content
