#pragma once
// The arena's screen: the HUD (health bar, clock, in-play controls, radar) and the
// panels over it (objective, pause, complete, fail, loading).
#include "content/arena_tables.h"

namespace eng {
class GameObject;
class Input;
}
namespace gameplay {
class GamePlayController;
}

namespace content {

class SceneBuilder;

// Builds the HUD canvas and its in-play parts into `gc`'s fields; returns the canvas.
eng::GameObject* buildArenaHud(SceneBuilder& b, gameplay::GamePlayController* gc, const ArenaTables& t);
// The controller's panels on the HUD canvas, each hidden until the controller shows it.
void buildArenaPanels(SceneBuilder& b, gameplay::GamePlayController* gc, eng::GameObject* hud);
// The keyboard's and the pad's bindings of the arena (the HUD's build makes them).
void bindArenaKeys(eng::Input& in);

}  // namespace content
