#pragma once
// The particles of the scene's emitters (engine/fx), drawn into the world pass:
// debris as small lit boxes, then sparks as bright streaks and puffs (smoke,
// dust) as soft camera-facing squares, blended over what is already drawn.
#include "engine/core/engine.h"

namespace client {

class Renderer;
struct View;

// Call inside the world pass (between begin3D and end3D), after the opaque
// world. Leaves blending off.
void drawParticles(eng::Engine& e, Renderer& r, const View& v);

}  // namespace client
