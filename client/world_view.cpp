#include "client/world_view.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "client/particles_view.h"
#include "client/renderer.h"
#include "engine/camera/camera.h"
#include "engine/fx/particles.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/vehicle.h"

namespace client {

using eng::Vec3;
using eng::Vec4;

namespace {

const Vec4 kPlayerColour{1.f, 0.58f, 0.08f, 1.f};
const Vec4 kOpponentColours[] = {
    {0.85f, 0.18f, 0.16f, 1.f}, {0.18f, 0.38f, 0.9f, 1.f},  {0.22f, 0.68f, 0.28f, 1.f},
    {0.6f, 0.28f, 0.78f, 1.f},  {0.1f, 0.65f, 0.7f, 1.f},   {0.9f, 0.4f, 0.6f, 1.f},
};
const Vec4 kStaticColour{0.56f, 0.56f, 0.58f, 1.f};
const Vec4 kLooseColour{0.62f, 0.45f, 0.28f, 1.f};
const Vec4 kGroundColour{0.36f, 0.42f, 0.3f, 1.f};
const Vec4 kWheelColour{0.13f, 0.13f, 0.14f, 1.f};
const Vec4 kFlameColour{1.f, 0.45f, 0.08f, 1.f};
const Vec4 kFlameCore{1.f, 0.88f, 0.35f, 1.f};
const Vec4 kBarBack{0.08f, 0.08f, 0.08f, 0.8f};
const Vec4 kBarLow{0.9f, 0.15f, 0.1f, 1.f};
const Vec4 kBarHigh{0.2f, 0.85f, 0.25f, 1.f};

bool isPlayerObject(const eng::GameObject* o) {
  for (; o; o = o->parent())
    if (o->compareTag("Player")) return true;
  return false;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A colour named in the truck's name ("RedTruck") wins over the palette.
std::optional<Vec4> namedColour(const std::string& name) {
  static const std::pair<const char*, Vec4> names[] = {
      {"red", {0.85f, 0.16f, 0.14f, 1.f}},   {"blue", {0.18f, 0.38f, 0.9f, 1.f}},
      {"green", {0.22f, 0.68f, 0.28f, 1.f}}, {"yellow", {0.95f, 0.85f, 0.15f, 1.f}},
      {"black", {0.2f, 0.2f, 0.22f, 1.f}},   {"white", {0.92f, 0.92f, 0.92f, 1.f}},
      {"purple", {0.6f, 0.28f, 0.78f, 1.f}}, {"pink", {0.95f, 0.45f, 0.65f, 1.f}},
  };
  std::string l = lower(name);
  for (auto& [n, c] : names)
    if (l.find(n) != std::string::npos) return c;
  return std::nullopt;
}

glm::mat4 poseMatrix(const Vec3& p, const eng::Quat& q) { return glm::translate(glm::mat4(1.f), p) * glm::mat4_cast(q); }

// A flat rectangle of the element (u0..u1 across its width), a hair thick so
// that both faces show; `lift` thickens it to sit over what shares its plane.
glm::mat4 rectModel(const eng::ui::RectElement& rect, float u0, float u1, float lift) {
  const eng::GameObject& o = rect.object();
  eng::ui::Rect rr = rect.rect();
  Vec3 centre(rr.min.x + rr.size.x * (u0 + u1) * 0.5f, rr.min.y + rr.size.y * 0.5f, 0.f);
  Vec3 size(std::max(1e-4f, rr.size.x * (u1 - u0)), rr.size.y, 0.02f + lift);
  return glm::translate(glm::mat4(1.f), o.position()) * glm::mat4_cast(o.rotation()) *
         glm::scale(glm::mat4(1.f), o.lossyScale()) * glm::translate(glm::mat4(1.f), centre) *
         glm::scale(glm::mat4(1.f), size);
}

// UI elements that hang in the world rather than under a canvas (health bars
// over the trucks): images as flat rectangles, and a slider with no image of
// its own as a bar that empties from the right.
void drawWorldUi(eng::Engine& e, Renderer& r) {
  bool blending = false;
  for (auto* rect : e.findObjectsOfType<eng::ui::RectElement>()) {
    const eng::GameObject* o = rect->gameObject();
    if (eng::ui::canvasOf(o)) continue;
    if (!blending) {
      r.setBlend3D(true);
      blending = true;
    }
    if (auto* img = o->getComponent<eng::ui::Image>()) {
      Vec4 c(Vec3(img->color()), img->effectiveAlpha());
      if (c.w <= 0.f) continue;
      float fill = img->type == eng::ui::ImageType::Filled ? img->fillAmount() : 1.f;
      if (fill > 0.f) r.box(rectModel(*rect, 0.f, fill, 0.f), c, 0.f, true);
    } else if (auto* s = o->getComponent<eng::ui::Slider>()) {
      float t = s->normalizedValue();
      r.box(rectModel(*rect, 0.f, 1.f, 0.f), kBarBack, 0.f, true);
      if (t > 0.f) r.box(rectModel(*rect, 0.f, t, 0.01f), glm::mix(kBarLow, kBarHigh, t), 0.f, true);
    }
  }
}

}  // namespace

glm::mat4 viewFromPose(const Vec3& position, const eng::Quat& rotation) {
  glm::mat4 mirror = glm::scale(glm::mat4(1.f), Vec3(1.f, 1.f, -1.f));
  return mirror * glm::inverse(poseMatrix(position, rotation));
}

eng::TruckController* playerTruck(eng::Engine& e) {
  auto trucks = e.findObjectsOfType<eng::TruckController>();
  for (auto* t : trucks)
    if (isPlayerObject(t->gameObject())) return t;
  for (auto* t : trucks)
    if (!t->gameObject()->getComponent<eng::AIDriver>()) return t;
  return nullptr;
}

View worldView(eng::Engine& e, float aspect) {
  View v;
  if (eng::Camera* cam = eng::Camera::main(e)) {
    v.view = viewFromPose(cam->object().position(), cam->object().rotation());
    v.projection = cam->projectionMatrix(aspect);
    v.eye = cam->object().position();
    v.clear = cam->clearColour;
    v.fromCamera = true;
    return v;
  }
  Vec3 target(0.f);
  float heading = 0.f;
  if (auto* t = playerTruck(e)) {
    target = t->object().position();
    heading = t->object().heading();
  }
  Vec3 back = eng::headingToQuat(heading) * eng::kForward;
  v.eye = target - back * 14.f + Vec3(0.f, 7.f, 0.f);
  v.view = viewFromPose(v.eye, eng::lookRotation(target + Vec3(0.f, 1.f, 0.f) - v.eye));
  v.projection = glm::perspective(glm::radians(60.f), aspect, 0.3f, 1000.f);
  return v;
}

Vec4 colliderColour(const eng::BoxCollider& c, int truckIndex, bool player) {
  const eng::GameObject* o = c.gameObject();
  if (auto* tint = o->getComponentInParent<eng::fx::BodyTint>()) return tint->colour;
  Vec4 base;
  if (auto* truck = o->getComponentInParent<eng::TruckController>()) {
    if (player) {
      base = kPlayerColour;
    } else if (auto named = namedColour(truck->object().name())) {
      base = *named;
    } else {
      base = kOpponentColours[static_cast<size_t>(std::max(0, truckIndex)) % std::size(kOpponentColours)];
    }
    // The front reads lighter and the back darker, so a truck's heading shows.
    std::string part = lower(o->name());
    float k = part == "front" ? 1.2f : part == "back" ? 0.78f : 1.f;
    return Vec4(glm::min(Vec3(base) * k, Vec3(1.f)), 1.f);
  }
  if (o->getComponentInParent<eng::RigidBody>()) return kLooseColour;
  return kStaticColour;
}

void drawWorld(eng::Engine& e, Renderer& r, const View& v) {
  r.begin3D(v.view, v.projection, v.eye, v.clear);

  // Ground plane just under y = 0, so a floor collider at 0 covers it.
  r.box(glm::translate(glm::mat4(1.f), Vec3(0.f, -0.16f, 0.f)) * glm::scale(glm::mat4(1.f), Vec3(4000.f, 0.3f, 4000.f)),
        kGroundColour, 0.08f);

  // Trucks in hierarchy order; opponents take the palette in that order.
  auto trucks = e.findObjectsOfType<eng::TruckController>();
  eng::TruckController* player = playerTruck(e);
  std::map<const eng::TruckController*, int> index;
  int next = 0;
  for (auto* t : trucks)
    if (t != player) index[t] = next++;

  for (auto* c : e.findObjectsOfType<eng::BoxCollider>()) {
    const eng::GameObject& o = c->object();
    glm::mat4 model = poseMatrix(o.position(), o.rotation()) * glm::scale(glm::mat4(1.f), o.lossyScale()) *
                      glm::translate(glm::mat4(1.f), c->centre()) * glm::scale(glm::mat4(1.f), c->size());
    auto* truck = o.getComponentInParent<eng::TruckController>();
    int ti = truck && index.count(truck) ? index[truck] : 0;
    bool isStatic = !o.getComponentInParent<eng::RigidBody>();
    r.box(model, colliderColour(*c, ti, truck && truck == player), isStatic ? 0.1f : 0.f);
  }

  for (auto* t : trucks) {
    float radius = t->wheelRadius;
    for (int i = 0; i < t->wheelCount(); ++i) {
      glm::mat4 model = poseMatrix(t->wheelPosition(i), t->wheelRotation(i)) *
                        glm::scale(glm::mat4(1.f), Vec3(radius * 0.7f, radius, radius));
      r.wheel(model, kWheelColour);
    }
  }

  for (auto* th : e.findObjectsOfType<eng::Thruster>()) {
    float k = th->flameIntensity();
    if (k < 0.01f) continue;
    const eng::GameObject& o = th->object();
    auto* body = o.getComponentInParent<eng::RigidBody>();
    const eng::GameObject& bodyObj = body ? body->object() : o;
    Vec3 dir = th->applyAtPosition ? o.up() : bodyObj.forward();
    Vec3 start = o.position();
    // A thruster on the body's own object sits at its centre: the flame leaves from the back.
    if (&bodyObj == &o && !th->applyAtPosition) start -= dir * 2.3f;
    float length = 0.3f + 1.3f * k;
    float width = 0.18f + 0.12f * k;
    glm::mat4 model = glm::translate(glm::mat4(1.f), start - dir * (length * 0.5f)) *
                      glm::mat4_cast(eng::lookRotation(dir, std::abs(dir.y) > 0.9f ? eng::kForward : eng::kUp)) *
                      glm::scale(glm::mat4(1.f), Vec3(width, width, length));
    // Hotter, yellower, the harder it burns.
    r.box(model, glm::mix(kFlameColour, kFlameCore, k), 0.f, true);
  }

  drawParticles(e, r, v);
  drawWorldUi(e, r);
  r.end3D();
}

}  // namespace client
