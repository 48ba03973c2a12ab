/*
 * Builds procedural mesh parts, keeps drawable components on the engine's draw list, and moves
 * turning and stretched objects. Activation puts a mesh, light or environment on its list;
 * deactivation and removal both take it off, so that no list keeps a pointer to a component that
 * is gone. Struts are listed while enabled with a system private to this code, whose late update
 * places them.
 */
#include "engine/render/render.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/live_list.h"
#include "engine/fx/particles.h"
#include "engine/render/draw_list.h"

namespace eng::render {

// The reference points into `parts`: set further fields such as `pattern` before the next add,
// which may move the vector's storage.
Part& MeshRecipe::add(Shape s, const Vec3& position, const Vec3& size, uint8_t paint, const Quat& rotation) {
  Part p;
  p.shape = s;
  p.position = position;
  p.size = size;
  p.paint = paint;
  p.rotation = rotation;
  parts.push_back(p);
  return parts.back();
}

Part& MeshRecipe::tube(const Vec3& a, const Vec3& b, float thickness, uint8_t paint, int sides) {
  Vec3 d = b - a;
  float len = glm::length(d);
  // The cylinder's axis is x: turn x onto a -> b.
  Quat q = identityQuat();
  // Ends that coincide give no direction to divide by, so the bar keeps the identity rotation.
  if (len > 1e-6f) {
    Vec3 n = d / len;
    Vec3 axis = glm::cross(kRight, n);
    // These are the sine and cosine of the angle between x and the bar. From (0,0,0) to (0,2,0)
    // the axis is +z and the angle 90 degrees. A bar along x has no usable axis: towards +x it
    // needs no turn, towards -x a half turn round up.
    float s = glm::length(axis);
    float c = glm::dot(kRight, n);
    if (s > 1e-6f) q = glm::angleAxis(std::atan2(s, c), axis / s);
    else if (c < 0.f) q = glm::angleAxis(3.14159265f, kUp);
  }
  Part& p = add(Shape::Cylinder, (a + b) * 0.5f, {len, thickness, thickness}, paint, q);
  p.param = sides;
  return p;
}

DrawList& DrawList::of(Engine& e) { return e.ownedSystem<DrawList>(); }

void MeshRenderer::onActivated() { listLive(&DrawList::meshes, this, *this); }
void MeshRenderer::onDeactivated() { unlistLive(&DrawList::meshes, this, *this); }
void MeshRenderer::onRemoved() { unlistLive(&DrawList::meshes, this, *this); }
void Light::onActivated() { listLive(&DrawList::lights, this, *this); }
void Light::onDeactivated() { unlistLive(&DrawList::lights, this, *this); }
void Light::onRemoved() { unlistLive(&DrawList::lights, this, *this); }
void Environment::onActivated() { listLive(&DrawList::environments, this, *this); }
void Environment::onDeactivated() { unlistLive(&DrawList::environments, this, *this); }
void Environment::onRemoved() { unlistLive(&DrawList::environments, this, *this); }

void MeshRenderer::publish(Publisher& p) {
  p.field("recipe", recipe ? recipe->name : std::string("none"));
  p.field("parts", recipe ? static_cast<int>(recipe->parts.size()) : 0);
  p.field("colour", material.palette[0].colour);
  p.field("burnt", material.burnt);
  p.field("castShadows", castShadows);
  p.field("blobShadow", blobShadow);
}

Vec3 Light::direction() const { return glm::normalize(object().rotation() * kForward); }

void Light::publish(Publisher& p) {
  p.field("kind", kind == LightKind::Sun ? std::string("sun") : std::string("lamp"));
  p.field("colour", colour);
  p.field("intensity", intensity);
  p.field("range", range);
  p.field("castShadows", castShadows);
}

void Environment::publish(Publisher& p) {
  p.field("skyTop", skyTop);
  p.field("skyHorizon", skyHorizon);
  p.field("ground", ground);
  p.field("ambient", ambient);
  p.field("fogStart", fogStart);
  p.field("fogEnd", fogEnd);
}

void ModelView::publish(Publisher& p) {
  p.field("target", target);
  p.field("distance", distance);
  p.field("pitch", pitch);
  p.field("heading", heading);
}

void Turntable::update() {
  float dt = engine().time().unscaledDeltaTime;
  // Multiplying on the left turns round the parent's vertical axis even when the object is tilted;
  // normalising keeps rounding from building up over the frames.
  Quat q = glm::angleAxis(glm::radians(degreesPerSecond * dt), kUp) * object().localRotation();
  object().setLocalRotation(glm::normalize(q));
}

namespace {
// The running struts, in the order their objects were made.
class StretchSystem : public System {
 public:
  LiveList<Stretch> list;
  // The empty test must come first, as the engine is reached through the first strut.
  void lateUpdate(float) override {
    // Only the eye needs the struts: headless runs keep their frame budget.
    if (list.empty() || !fx::presented(list.items().front()->engine())) return;
    for (Stretch* s : list) s->place();
  }
};
}  // namespace

void Stretch::onEnable() {
  engine().ownedSystem<StretchSystem>().list.add(this, gameObject()->id());
}

void Stretch::onDisable() {
  if (auto* s = engine().system<StretchSystem>()) s->list.remove(this);
}

void Stretch::place() {
  GameObject* t = to.get();
  GameObject* parent = object().parent();
  if (!t || !parent) return;
  Vec3 end = t->position();
  // The offset turns with the target's parent but is not scaled by it; without a parent it is left
  // out.
  if (t->parent()) end += t->parent()->rotation() * toOffset;
  Vec3 a = from, b = parent->inverseTransformPoint(end);
  Vec3 d = b - a;
  float len = glm::length(d);
  if (len < 1e-4f) return;
  Vec3 n = d / len;
  Vec3 axis = glm::cross(kRight, n);
  float s = glm::length(axis), c = glm::dot(kRight, n);
  Quat q = s > 1e-6f ? glm::angleAxis(std::atan2(s, c), axis / s) : identityQuat();
  // The origin sits at the `from` end, not in the middle as with a tube, so the model must run
  // from x = 0 to 1 for the scale to bring it to the target.
  object().setLocalPosition(a);
  object().setLocalRotation(q);
  object().setLocalScale({len, 1.f, 1.f});
}

void Stretch::publish(Publisher& p) {
  p.field("from", from);
  p.field("to", to);
}

void Turntable::publish(Publisher& p) { p.field("degreesPerSecond", degreesPerSecond); }

}  // namespace eng::render
