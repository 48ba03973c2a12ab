#include "content/menu_scene.h"

#include "engine/core/engine.h"

namespace content {
void buildMenuScene(eng::Engine&) {}
}  // namespace content
