#pragma once
// The 3D world as the client draws it: what the engine's draw list holds
// (MeshRenderers at their blended poses, in batches; the sun and its shadow;
// the sky and fog of the scene's Environment; flames), the effects pass and UI
// elements hanging in the world, seen through the main camera (or a default
// view when the scene has none). Nothing is guessed from colliders, tags,
// names or order, and no game type is named.
#include "engine/core/engine.h"

namespace client {

class Renderer;

struct View {
  glm::mat4 view{1.f};
  glm::mat4 projection{1.f};
  eng::Vec3 eye{0.f};
  eng::Vec4 clear{0.2f, 0.3f, 0.45f, 1.f};
  bool fromCamera = false;  // false: the default view
};

// World to GL eye space for a viewer at `position` facing its local +z. Our
// world is left-handed (+x east, +z north, y up), so z is mirrored on the way.
glm::mat4 viewFromPose(const eng::Vec3& position, const eng::Quat& rotation);

// The main camera's view, or, without one, a view of the world's middle from
// behind and above.
View worldView(eng::Engine& e, float aspect);

void drawWorld(eng::Engine& e, Renderer& r, const View& v);

// The scene's sun and sky as the renderer takes them (defaults when it has none).
struct Lighting;
Lighting sceneLighting(eng::Engine& e);

// The MeshRenderers under `root` (its descendants, `root` included) drawn as a
// little scene inside a window rectangle, seen by the ModelView on `root`.
void drawModelView(eng::Engine& e, Renderer& r, eng::GameObject& root, float x, float y, float w, float h);

}  // namespace client
