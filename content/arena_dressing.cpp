#include "content/arena_dressing.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace content {

using eng::GameObject;
using eng::Quat;
using eng::Vec3;
namespace render = eng::render;
using render::MeshRecipe;
using render::Pattern;
using render::Shape;

namespace {

enum ArenaPaint : uint8_t { kDirt, kConcrete, kHazard, kRubber, kSeats, kSteel, kLamp, kHills };

render::Material arenaMaterial() {
  render::Material m;
  m.palette[kDirt] = {{0.55f, 0.42f, 0.3f}, 0.f};
  m.palette[kConcrete] = {{0.62f, 0.62f, 0.6f}, 0.f};
  m.palette[kHazard] = {{0.96f, 0.76f, 0.1f}, 0.f};
  m.palette[kRubber] = {{0.08f, 0.08f, 0.085f}, 0.f};
  m.palette[kSeats] = {{0.3f, 0.34f, 0.42f}, 0.f};
  m.palette[kSteel] = {{0.55f, 0.57f, 0.6f}, 0.f};
  m.palette[kLamp] = {{1.f, 0.98f, 0.9f}, 1.f};
  m.palette[kHills] = {{0.36f, 0.48f, 0.3f}, 0.f};
  m.stripe = {0.07f, 0.07f, 0.07f};
  return m;
}

// A stack of tyres lying flat, `n` high (0.4 m each), standing on `base`.
void tyreStack(MeshRecipe& r, const Vec3& base, int n, float radius = 0.65f) {
  auto& p = r.add(Shape::TyreStack, base + Vec3(0.f, 0.2f * float(n), 0.f), {radius * 2.f, 0.4f * float(n), radius * 2.f},
                  kRubber);
  p.param = n;
  p.pattern = Pattern::Tread;
}

render::MeshRenderer* dress(GameObject* o, std::shared_ptr<const MeshRecipe> r, const render::Material& m) {
  auto* mr = o->addComponent<render::MeshRenderer>();
  mr->recipe = std::move(r);
  mr->material = m;
  return mr;
}

}  // namespace

void addSunAndSky(eng::Engine& e) {
  GameObject* sun = e.createObject("Sun");
  // Late afternoon from the south-west: long shadows that show every truck's shape.
  sun->setRotation(eng::eulerToQuat({52.f, 35.f, 0.f}));  // pitch down 52, heading 35
  auto* light = sun->addComponent<render::Light>();
  light->kind = render::LightKind::Sun;
  light->colour = {1.f, 0.93f, 0.8f};
  light->intensity = 1.05f;
  e.createObject("Environment")->addComponent<render::Environment>();
}

namespace {

// The arena's measures the dressing is laid out by.
struct ArenaFrame {
  float w, l, th, h;  // floor width and length, barrier thickness and height
  float hx, hz;       // half the floor's width and length
};

// The barriers: concrete with a hazard-striped rail along the top.
std::shared_ptr<MeshRecipe> barriers(GameObject* arena, const ArenaFrame& a) {
  auto walls = std::make_shared<MeshRecipe>();
  walls->name = "arena barriers";
  for (const char* name : {"WallNorth", "WallSouth", "WallEast", "WallWest"}) {
    GameObject* wall = arena->findChild(name);
    if (!wall) continue;
    bool ns = name[4] == 'N' || name[4] == 'S';
    Vec3 c = wall->localPosition();
    Vec3 size = ns ? Vec3(a.w + 2.f * a.th, a.h, a.th) : Vec3(a.th, a.h, a.l);
    walls->add(Shape::Box, c, size, kConcrete);
    Vec3 band = size + Vec3(ns ? 0.f : 0.06f, 0.f, ns ? 0.06f : 0.f);
    band.y = a.h * 0.35f;
    walls->add(Shape::Box, c + Vec3(0.f, a.h * 0.5f - band.y * 0.5f, 0.f), band, kHazard).pattern = Pattern::Hazard;
  }
  return walls;
}

// One quarter of the floor's dressing (sx, sz: its side of each axis): the tyre
// wall in its corner and the obstacles on it, with tyres on top. Each quarter
// is a mesh of its own, so one out of view is not drawn and a far one is drawn
// with its tyres cut coarser.
std::shared_ptr<MeshRecipe> quarter(const ArenaTables& t, const ArenaFrame& a, float sx, float sz) {
  auto r = std::make_shared<MeshRecipe>();
  r->name = std::string("arena tyres ") + (sz > 0.f ? "north" : "south") + (sx > 0.f ? "east" : "west");
  Vec3 corner(sx * (a.hx - 0.7f), 0.f, sz * (a.hz - 0.7f));
  tyreStack(*r, corner, 5);
  tyreStack(*r, corner - Vec3(sx * 1.3f, 0.f, 0.f), 4);
  tyreStack(*r, corner - Vec3(0.f, 0.f, sz * 1.3f), 4);
  tyreStack(*r, corner - Vec3(sx * 1.3f, 0.f, sz * 1.3f), 3);
  for (const Obstacle& o : t.obstacles) {
    if ((o.position.x >= 0.f) != (sx > 0.f) || (o.position.z >= 0.f) != (sz > 0.f)) continue;
    Quat q = eng::headingToQuat(o.heading);
    r->add(Shape::Box, o.position, o.size, kConcrete, q);
    // Striped edges round the top so a driver sees the block coming.
    Vec3 band = o.size + Vec3(0.06f, 0.f, 0.06f);
    band.y = std::min(0.5f, o.size.y * 0.3f);
    r->add(Shape::Box, o.position + Vec3(0.f, o.size.y * 0.5f - band.y * 0.5f, 0.f), band, kHazard, q).pattern =
        Pattern::Hazard;
    Vec3 top = o.position + Vec3(0.f, o.size.y * 0.5f, 0.f);
    tyreStack(*r, top, 2, 0.9f);
  }
  return r;
}

// One side's stand (0, 1 north and south; 2, 3 east and west): tiers of crowd,
// a roof on posts over the back rows, and advertising boards along the barrier.
void stand(MeshRecipe& scenery, int side, const ArenaFrame& a) {
  const int tiers = 8;
  const float tierDepth = 1.6f, tierRise = 1.1f, gap = 4.f;
  bool ns = side < 2;
  float sgn = side % 2 == 0 ? 1.f : -1.f;
  float len = (ns ? a.w : a.l) - 10.f;
  float edge = (ns ? a.hz : a.hx) + a.th + gap;
  for (int k = 0; k < tiers; ++k) {
    float d = edge + tierDepth * (float(k) + 0.5f);
    float top = a.h * 0.6f + tierRise * float(k + 1);
    Vec3 c = ns ? Vec3(0.f, top * 0.5f, sgn * d) : Vec3(sgn * d, top * 0.5f, 0.f);
    Vec3 s = ns ? Vec3(len, top, tierDepth) : Vec3(tierDepth, top, len);
    scenery.add(Shape::Box, c, s, kSeats).pattern = Pattern::Crowd;
  }
  float backD = edge + tierDepth * float(tiers);
  float roofY = a.h * 0.6f + tierRise * float(tiers) + 4.5f;
  Vec3 rc = ns ? Vec3(0.f, roofY, sgn * (backD - tierDepth * 2.5f)) : Vec3(sgn * (backD - tierDepth * 2.5f), roofY, 0.f);
  Vec3 rs = ns ? Vec3(len + 2.f, 0.4f, tierDepth * 6.f) : Vec3(tierDepth * 6.f, 0.4f, len + 2.f);
  scenery.add(Shape::Box, rc, rs, kSteel);
  for (int p = -3; p <= 3; ++p) {
    float along = len * 0.5f * float(p) / 3.f;
    Vec3 at = ns ? Vec3(along, 0.f, sgn * backD) : Vec3(sgn * backD, 0.f, along);
    scenery.tube(at, at + Vec3(0.f, roofY, 0.f), 0.35f, kSteel);
  }
  for (int p = -4; p <= 4; ++p) {
    float along = (ns ? a.w : a.l) * 0.45f * float(p) / 4.f;
    Vec3 c = ns ? Vec3(along, a.h + 0.6f, sgn * (edge - gap * 0.5f)) : Vec3(sgn * (edge - gap * 0.5f), a.h + 0.6f, along);
    Vec3 s = ns ? Vec3(12.f, 1.2f, 0.2f) : Vec3(0.2f, 1.2f, 12.f);
    scenery.add(Shape::Box, c, s, p % 2 ? kHazard : kLamp).pattern = p % 2 ? Pattern::Hazard : Pattern::None;
  }
}

// Floodlight towers at the four corners, their lamp banks turned to the centre.
void floodlights(MeshRecipe& scenery, const ArenaFrame& a) {
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) {
      Vec3 base(sx * (a.hx + 18.f), 0.f, sz * (a.hz + 18.f));
      float tall = 34.f;
      scenery.tube(base, base + Vec3(0.f, tall, 0.f), 0.8f, kSteel, 8);
      Quat face = eng::headingToQuat(eng::headingOf(-base)) * glm::angleAxis(glm::radians(20.f), eng::kRight);
      Vec3 head = base + Vec3(0.f, tall + 1.5f, 0.f);
      scenery.add(Shape::Box, head, {7.f, 4.f, 0.6f}, kSteel, face);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
          Vec3 off = face * Vec3(-2.2f + 2.2f * float(i), -0.9f + 1.8f * float(j), 0.35f);
          scenery.add(Shape::Box, head + off, {1.8f, 1.4f, 0.2f}, kLamp, face);
        }
    }
}

// Low hills all round, far enough for the haze to soften them.
void hills(MeshRecipe& scenery) {
  for (int i = 0; i < 28; ++i) {
    float a = 6.2831853f * float(i) / 28.f + 0.37f * float(i % 3);
    float dist = 420.f + 90.f * float((i * 7) % 5);
    float size = 160.f + 70.f * float((i * 3) % 4);
    float height = 40.f + 28.f * float((i * 5) % 4);
    scenery.add(Shape::Cone, {std::sin(a) * dist, height * 0.5f - 2.f, std::cos(a) * dist}, {size, height, size * 0.8f},
                kHills, eng::headingToQuat(float(i * 37)))
        .param = 5 + i % 3;
  }
}

}  // namespace

void dressArena(eng::Engine& e, GameObject* arena, const ArenaTables& t) {
  const render::Material m = arenaMaterial();
  ArenaFrame a{t.floorSize.x, t.floorSize.y, t.wallThickness, t.wallHeight, t.floorSize.x * 0.5f, t.floorSize.y * 0.5f};

  // The floor: packed dirt with the marks of earlier shows.
  if (GameObject* floor = arena->findChild("Floor")) {
    auto r = std::make_shared<MeshRecipe>();
    r->name = "arena floor";
    // A slab with the collider's top face (its sides are under the barriers): the
    // renderer bounds how far off the floor can be seen from how thick it is.
    r->add(Shape::Box, {0.f, 0.45f, 0.f}, {a.w + 2.f * a.th, 0.1f, a.l + 2.f * a.th}, kDirt).pattern = Pattern::Dirt;
    dress(floor, r, m)->castShadows = false;
  }
  dress(arena, barriers(arena, a), m);
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) dress(arena, quarter(t, a, sx, sz), m);

  // The stands, the floodlights and the hills: scenery beyond the barriers, all
  // of it outside the sun's shadow box. Each stand is a mesh of its own, so
  // one behind the camera is not drawn, nor one far from the box shaded with
  // shadow lookups.
  GameObject* s = e.createObject("Scenery", arena);
  const char* const kStands[4] = {"arena stand north", "arena stand south", "arena stand east", "arena stand west"};
  for (int side = 0; side < 4; ++side) {
    auto r = std::make_shared<MeshRecipe>();
    r->name = kStands[side];
    stand(*r, side, a);
    dress(s, r, m)->castShadows = false;
  }
  auto lights = std::make_shared<MeshRecipe>();
  lights->name = "arena floodlights";
  floodlights(*lights, a);
  dress(s, lights, m)->castShadows = false;
  auto far = std::make_shared<MeshRecipe>();
  far->name = "arena hills";
  hills(*far);
  dress(s, far, m)->castShadows = false;

  addSunAndSky(e);
}

}  // namespace content
