/*
 * Builds a truck's render data once and hangs it on scene objects, either as a drivable truck's
 * parts or as a still copy. truckArt turns a look and a build into recipes and a material, which
 * dressTruck and truckModel then put on the objects they create. Both take wheel places from
 * restWheelPosition, so they start from the same layout. The turntable's mesh and colours are made
 * here too.
 */
#include "content/truck_model.h"

#include "engine/core/engine.h"
#include "engine/vehicle/truck_builder.h"
#include "engine/vehicle/truck_controller.h"

namespace content {

using eng::GameObject;
using eng::Vec3;
namespace render = eng::render;

namespace {

constexpr float kBodyCentreY = eng::TruckLayout{}.bodyCentreHeight;
// The wheel layout that the arena's truck builder gives every truck (content/arena_scene.cpp).
float halfTrack(const TruckBuild& b) { return b.bodySize.x * 0.5f + 0.15f; }
float axle(const TruckBuild& b) { return b.bodySize.z * 0.5f - 0.5f; }

render::MeshRenderer* addRenderer(GameObject* o, const std::shared_ptr<const render::MeshRecipe>& recipe,
                                  const render::Material& m) {
  auto* r = o->addComponent<render::MeshRenderer>();
  r->recipe = recipe;
  r->material = m;
  return r;
}

}  // namespace

TruckArt truckArt(const TruckLook& look, const TruckBuild& build, const std::string& name) {
  TruckArt a;
  a.look = look;
  a.build = build;
  a.body = truckBodyRecipe(look, build.bodySize, kBodyCentreY, "truck " + name);
  a.wheel = truckWheelRecipe(look, build.wheelRadius);
  a.material = truckMaterial(look);
  return a;
}

// The blob shadow (devices without shadow maps) reaches well past the wheels,
// so the chase camera sees it round the truck and not only under it.
float blobRadius(const TruckBuild& b) { return std::max(b.bodySize.x, b.bodySize.z) * 0.95f; }

// Even indices are left, and 0 and 1 are front. A body 2 wide and 4 long puts wheel 0 at x =
// -1.15, z = 1.5.
Vec3 restWheelPosition(const TruckBuild& b, int i) {
  // Heights come from a default controller, not the truck's own settings.
  eng::TruckController defaults;
  float x = (i % 2 == 0) ? -halfTrack(b) : halfTrack(b);
  float z = i < 2 ? axle(b) : -axle(b);
  return {x, defaults.wheelMountHeight - defaults.suspensionRestLength * 0.8f, z};
}

void dressTruck(eng::Engine& e, GameObject* top, const TruckArt& art) {
  GameObject* model = e.createObject("Model", top);
  auto* body = addRenderer(model, art.body, art.material);
  body->blobShadow = blobRadius(art.build);
  // The controller must already be on `top`; without one the wheels are made but not registered.
  auto* tc = top->getComponent<eng::TruckController>();
  static const char* names[] = {"WheelFrontLeft", "WheelFrontRight", "WheelRearLeft", "WheelRearRight"};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = e.createObject(names[i], top);
    w->setLocalPosition(restWheelPosition(art.build, i));
    addRenderer(w, art.wheel, art.material);
    if (tc) tc->wheelVisuals.push_back(eng::Ref<GameObject>(w));
    // A strut from the frame rail down to the wheel's hub, inboard of the tyre.
    GameObject* s = e.createObject("Strut", top);
    auto* st = s->addComponent<render::Stretch>();
    float side = i % 2 == 0 ? -1.f : 1.f;
    Vec3 hub = restWheelPosition(art.build, i);
    // Level with the body's underside: a body 2 wide starts the left struts at x = -0.6.
    st->from = {side * art.build.bodySize.x * 0.3f, kBodyCentreY - art.build.bodySize.y * 0.5f, hub.z};
    st->to = eng::Ref<GameObject>(w);
    // Half a tyre width back towards the centre line: +x on the left, -x on the right.
    st->toOffset = {-side * art.look.tyreWidth * 0.5f, 0.f, 0.f};
    auto* sr = addRenderer(s, strutRecipe(), art.material);
    sr->castShadows = false;
    s->setLocalPosition(st->from);
  }
}

GameObject* truckModel(eng::Engine& e, GameObject* parent, const TruckArt& art, float burnt) {
  GameObject* model = e.createObject("Model", parent);
  // A copy, so scorching one wreck leaves the shared art unchanged.
  render::Material m = art.material;
  m.burnt = burnt;
  auto* body = addRenderer(model, art.body, m);
  body->blobShadow = blobRadius(art.build);
  for (int i = 0; i < 4; ++i) {
    // Child of the model, not of `parent`, so the returned object carries its wheels along.
    GameObject* w = e.createObject("Wheel" + std::to_string(i), model);
    w->setLocalPosition(restWheelPosition(art.build, i));
    addRenderer(w, art.wheel, m);
  }
  return model;
}

std::shared_ptr<const render::MeshRecipe> standRecipe() {
  static const auto r = [] {
    auto m = std::make_shared<render::MeshRecipe>();
    m->name = "garage stand";
    eng::Quat upright = glm::angleAxis(glm::radians(90.f), eng::kForward);  // the cylinder's axis to y
    // 0.5 thick and centred 0.25 down, which puts the upper face at kStandTop.
    m->add(render::Shape::Cylinder, {0.f, kStandTop - 0.25f, 0.f}, {0.5f, 6.6f, 6.6f}, 0, upright).param = 24;
    m->add(render::Shape::Cylinder, {0.f, kStandTop - 0.62f, 0.f}, {0.3f, 7.2f, 7.2f}, 1, upright).param = 24;
    // Wider than the top disc (6.75 against 6.6), so the stripes stand proud of its side.
    auto& ring = m->add(render::Shape::Cylinder, {0.f, kStandTop - 0.25f, 0.f}, {0.16f, 6.75f, 6.75f}, 2, upright);
    ring.param = 24;
    ring.pattern = render::Pattern::Hazard;
    return std::shared_ptr<const render::MeshRecipe>(m);
  }();
  return r;
}

// Slots follow the indices in standRecipe: 0 top disc, 1 base, 2 ring.
render::Material standMaterial() {
  render::Material m;
  m.palette[0] = {{0.36f, 0.38f, 0.44f}, 0.f};
  m.palette[1] = {{0.16f, 0.17f, 0.2f}, 0.f};
  m.palette[2] = {{0.96f, 0.76f, 0.1f}, 0.f};
  m.stripe = {0.07f, 0.07f, 0.07f};
  return m;
}

}  // namespace content
