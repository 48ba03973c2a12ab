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

std::vector<MeshVertex> buildMesh(const eng::render::MeshRecipe& recipe);

}  // namespace client
