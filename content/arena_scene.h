#pragma once
namespace eng {
class Engine;
}
namespace content {
// Scene 1: one mission.
void buildArenaScene(eng::Engine& e);
}  // namespace content
