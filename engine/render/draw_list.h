#pragma once
// What the client draws, as the scene's components hand it over: each kind of
// render data puts itself on its list while it is live (its object active in
// the hierarchy and, for behaviours, enabled) and takes itself off again. The
// client walks these lists every frame; it never searches the scene, and it
// needs to know no game type to draw a frame.
//
//   meshes        MeshRenderers (world models and models shown inside the UI)
//   lights        Lights (the first sun lights the world)
//   environments  Environments (the first one sets sky and fog)
//   cameras       Cameras (Camera::main picks from them)
//   worldRects    UI elements under no canvas (health bars hanging over trucks)
//   canvases      UI canvases
//   flames        jets of flame (thrusters), see FlameSource
//
// Particles are listed by the FxSystem (engine/fx), which also moves them.
// Every list keeps the order in which the objects were made, so what is drawn
// never depends on the order things were switched on.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/live_list.h"

namespace eng {
class Camera;
namespace ui {
class Canvas;
class RectElement;
}  // namespace ui
}  // namespace eng

namespace eng::render {

class MeshRenderer;
class Light;
class Environment;

// A jet of flame as the client draws it: it leaves `start` and streams back
// against `direction` (the way it pushes), burning at `intensity` 0..1;
// `velocity` is what carries it (its truck's), which draws it out.
struct Flame {
  Vec3 start{0.f};
  Vec3 direction{0.f, 0.f, 1.f};
  float intensity = 0.f;
  Vec3 velocity{0.f};
};

// A component that shows a flame (a thruster). Asked at draw time, so it can
// place the flame at the blended pose of the frame.
class FlameSource {
 public:
  virtual ~FlameSource() = default;
  virtual Flame flame() const = 0;
};

// Live components of one kind, in the order their objects were made (engine/core/live_list.h).
using eng::LiveList;

class DrawList : public System {
 public:
  // The engine's list, made on first use.
  static DrawList& of(Engine& e);
  // The engine's list when one was made (components leaving at teardown ask this).
  static DrawList* find(Engine& e) { return e.system<DrawList>(); }

  LiveList<MeshRenderer> meshes;
  LiveList<Light> lights;
  LiveList<Environment> environments;
  LiveList<Camera> cameras;
  LiveList<ui::RectElement> worldRects;
  LiveList<ui::Canvas> canvases;
  LiveList<FlameSource> flames;
};

// Puts `c` on / takes it off the list `member` of its engine's draw list.
template <class T>
void listLive(LiveList<T> DrawList::*member, T* c, const Component& owner) {
  (DrawList::of(owner.engine()).*member).add(c, owner.gameObject()->id());
}
template <class T>
void unlistLive(LiveList<T> DrawList::*member, T* c, const Component& owner) {
  if (DrawList* d = DrawList::find(owner.engine())) (d->*member).remove(c);
}

}  // namespace eng::render
