#pragma once
// The shape a recipe throws into the sun's shadow map: fewer triangles than
// the mesh the eye sees, with the same outline at the map's scale. A tyre's
// lugs, a stack's grooves and the trim flat on a body change no texel of the
// map (one texel is 10-20 cm), so the caster leaves them out: round parts as
// prisms of as few sides as keep within a couple of centimetres of the
// circle, parts that lie inside a bigger one dropped, and corners shared
// between faces (the shadow pass reads positions only). Parts that stand out
// of another by more than a centimetre stay: a rail 3 cm proud of a wall
// still draws the wall's shadow line along the floor. No GL here.
#include <cstdint>
#include <vector>

#include "engine/render/render.h"

namespace client {

struct CasterMesh {
  std::vector<eng::Vec3> positions;
  std::vector<uint32_t> indices;  // triangles, wound counter-clockwise seen from outside
  size_t triangles() const { return indices.size() / 3; }
};

// Within how far (recipe units: metres at scale 1) a caster keeps to the outline
// of what it stands for, and how far a part may stick out of a bigger one and
// still be left to it.
inline constexpr float kCasterRoundness = 0.02f;
inline constexpr float kCasterInside = 0.01f;

CasterMesh buildCasterMesh(const eng::render::MeshRecipe& recipe);

}  // namespace client
