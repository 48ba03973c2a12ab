#pragma once
// The effects drawn into the world pass: debris from the scene's emitters
// (engine/fx) as small lit boxes, then sparks, smoke, dust and the thrusters'
// flames as soft camera-facing sprites (client/sprites.h) in one blended draw.
#include "client/sprites.h"
#include "engine/core/engine.h"

namespace eng::fx {
class ParticleEmitter;
}
namespace eng::render {
struct Flame;
}

namespace client {

class Renderer;
struct View;

// Call inside the world pass (between begin3D and end3D), after the opaque
// world. Leaves blending off.
void drawParticles(eng::Engine& e, Renderer& r, const View& v);

// The sprites of one emitter's sparks and puffs (debris is drawn as boxes).
void particleSprites(const eng::fx::ParticleEmitter& em, SpriteBatch& out);
// A thruster's jet at game time `time` (its flicker): longer and wider with
// its intensity and with the speed it is carried at.
void flameSprites(const eng::render::Flame& f, double time, SpriteBatch& out);

}  // namespace client
