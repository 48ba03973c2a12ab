#pragma once
// What things look like, as data on scene objects: the scene says it, the client
// only draws it. No drawing code lives here. Each component below lists itself
// on the engine's DrawList (draw_list.h) while its object is active.
//
//   MeshRenderer  a procedural recipe (a list of primitive parts, each painted
//                 with one slot of the material's palette) and its material
//   Light         the sun (one directional light that casts shadows) or a lamp
//   Environment   sky gradient, horizon, fog and ambient light of a scene
//
// Recipes are shared (a template builds them once, every copy points at the same
// one), so the client builds each mesh once and a look never depends on which
// objects exist, or in what order.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng::render {

// The primitive parts a recipe is made of, each in a unit box (-0.5..0.5) that
// the part's size stretches.
enum class Shape : uint8_t {
  Box,
  Wedge,     // a box whose top slopes down towards +z by `param` of its height (a nose, a ramp)
  Cylinder,  // axis along x, `param` sides (8 when 0)
  Tyre,      // a cylinder along x with `param` tread lugs round it (chunky monster tyres)
  Cone,      // axis along y, `param` sides; a pyramid with 4 (hills, traffic cones)
  Sphere,    // low-poly ball (heads in the crowd, lamp globes)
  TyreStack, // `param` worn tyres (1 when 0) lying flat, one on another, axis along y: grooves
             // between them and the top one's hole; no faces where they touch or at the bottom
};

// A surface pattern the client paints over the part's colour, in world space.
enum class Pattern : uint8_t {
  None,
  Dirt,     // packed dirt with tyre marks (the arena floor)
  Hazard,   // diagonal stripes of the paint and the material's `stripe` colour
  Crowd,    // rows of spectators in many colours (the stands)
  Grille,   // horizontal slats (radiator grilles, vents)
  Tread,    // rubber grooves (tyres)
};

struct Part {
  Shape shape = Shape::Box;
  Vec3 position{0.f};  // centre, in the object's frame
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 size{1.f};      // full extents
  uint8_t paint = 0;   // slot of the material's palette
  Pattern pattern = Pattern::None;
  int param = 0;       // per shape, see Shape
  bool operator==(const Part&) const = default;
};

struct MeshRecipe {
  std::string name;  // what it is ("truck Mudskipper", "arena stands"): for logs and tests
  std::vector<Part> parts;
  bool operator==(const MeshRecipe&) const = default;

  // Builders, for content code.
  Part& add(Shape s, const Vec3& position, const Vec3& size, uint8_t paint, const Quat& rotation = {1.f, 0.f, 0.f, 0.f});
  // A round bar (a cylinder) from `a` to `b`.
  Part& tube(const Vec3& a, const Vec3& b, float thickness, uint8_t paint, int sides = 6);
};

// One palette slot: a colour, and how much it glows (0 lit by the sun, 1 its own light: lamps, sky).
struct Paint {
  Vec3 colour{1.f};
  float glow = 0.f;
  bool operator==(const Paint&) const = default;
};

inline constexpr size_t kPaletteSize = 8;

struct Material {
  std::array<Paint, kPaletteSize> palette{};
  Vec3 stripe{0.1f, 0.1f, 0.1f};  // the second colour of Pattern::Hazard
  float burnt = 0.f;              // 0 as built, 1 charred black (a wreck keeps its look, scorched)
  bool operator==(const Material&) const = default;
};

class MeshRenderer : public Component {
 public:
  std::shared_ptr<const MeshRecipe> recipe;
  Material material;
  bool castShadows = true;
  // Radius of the soft round shadow drawn under it where shadow maps are off
  // (small devices): dark to 70 % of it, then fading; 0 draws none.
  float blobShadow = 0.f;

  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;
};

enum class LightKind : uint8_t { Sun, Lamp };

class Light : public Component {
 public:
  LightKind kind = LightKind::Sun;
  Vec3 colour{1.f, 0.96f, 0.88f};
  float intensity = 1.f;
  // A sun shines along its object's forward (+z); a lamp lights `range` metres round its object.
  float range = 20.f;
  bool castShadows = true;

  // The way the light travels (a sun's forward), in world space.
  Vec3 direction() const;
  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;
};

class Environment : public Component {
 public:
  Vec3 skyTop{0.22f, 0.42f, 0.78f};
  Vec3 skyHorizon{0.78f, 0.84f, 0.9f};
  Vec3 ground{0.36f, 0.3f, 0.24f};  // below the horizon, beyond everything drawn
  Vec3 ambient{0.42f, 0.45f, 0.52f};  // light from the sky on shaded sides
  float fogStart = 140.f;  // metres from the eye where the horizon haze begins
  float fogEnd = 650.f;    // where it swallows everything

  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;
};

// Draws a group of objects as a little 3D scene inside a UI element's
// rectangle (the garage's truck on its stand). The objects to draw are the
// element's descendants that carry MeshRenderers; the camera sits `distance`
// from the element's 3D origin `target`, `pitch` degrees above it.
class ModelView : public Component {
 public:
  Vec3 target{0.f, 0.5f, 0.f};
  float distance = 11.f;
  float pitch = 18.f;
  float heading = 0.f;      // degrees the view looks from, round the target
  float fieldOfView = 35.f;

  void publish(Publisher& p) override;
};

// Turns its object round the vertical axis, in unscaled time, so a model on a
// stand keeps turning while the game is paused or in a menu.
class Turntable : public Behaviour {
 public:
  float degreesPerSecond = 30.f;
  void update() override;
  void publish(Publisher& p) override;
};

}  // namespace eng::render

namespace eng::render {

// Keeps its object spanning from `from` (a point in its parent's frame) to the
// world position of `to`, plus `toOffset` in `to`'s parent frame: local +x along
// the span, x scaled to its length (a suspension strut from body to wheel).
// Placed by the engine's StretchSystem in late update, after the behaviours
// (the wheels are placed by then), and only where someone watches: a headless
// frame does not visit the struts at all.
class Stretch : public Behaviour {
 public:
  Vec3 from{0.f};
  Ref<GameObject> to;
  Vec3 toOffset{0.f};
  void place();
  void onEnable() override;
  void onDisable() override;
  void publish(Publisher& p) override;
};

}  // namespace eng::render
