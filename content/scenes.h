#pragma once
namespace eng {
class Engine;
}

namespace content {
// Registers the game's scenes by index: 0 the menu, 1 the arena.
void registerScenes(eng::Engine& e);
}  // namespace content
