#pragma once
// What the arena looks like round its colliders: the dirt floor, hazard-striped
// barriers, tyre stacks, stands with their crowd, floodlights, the hills on the
// horizon, the sun and the sky. Render data only; nothing here collides.
#include "content/arena_tables.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {

// Hangs the looks on the ground that buildArenaGround made (its "Floor", walls
// and obstacles) and adds the scenery, the sun and the sky.
void dressArena(eng::Engine& e, eng::GameObject* arena, const ArenaTables& t);

// A sun and a sky for any scene that shows 3D (the garage's stand too).
void addSunAndSky(eng::Engine& e);

}  // namespace content
