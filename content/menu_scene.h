#pragma once
namespace eng {
class Engine;
}
namespace content {
// Scene 0: the bridge object and the menus.
void buildMenuScene(eng::Engine& e);
}  // namespace content
