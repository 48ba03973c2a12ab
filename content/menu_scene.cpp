#include "content/menu_scene.h"

#include "content/bridge_object.h"
#include "engine/core/engine.h"

namespace content {
void buildMenuScene(eng::Engine& e) { buildBridgeObject(e); }
}  // namespace content
