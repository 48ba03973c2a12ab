#include "content/arena_scene.h"

#include "engine/core/engine.h"

namespace content {
void buildArenaScene(eng::Engine&) {}
}  // namespace content
