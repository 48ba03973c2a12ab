#pragma once
// Turns a procedural recipe (engine/render) into triangles: every part's unit
// shape stretched, turned and placed, with flat normals for the low-poly look
// and its palette slot and pattern on each vertex. No GL here, so tests can
// count and measure what a recipe makes.
#include <vector>

#include "engine/render/render.h"

namespace client {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float paint;    // palette slot
  float pattern;  // eng::render::Pattern
};

// How finely round parts are cut: Far halves the sides of cylinders and tyre
// stacks and the lugs of tyres, for copies drawn a few dozen pixels across.
enum class Detail { Full, Far };

std::vector<MeshVertex> buildMesh(const eng::render::MeshRecipe& recipe, Detail detail = Detail::Full);

}  // namespace client
