// The shapes the shadow pass draws in place of the meshes: from the sun (and
// from other ways light could come) each throws the outline its mesh throws,
// to within a few centimetres, with a fraction of the triangles, every face
// turned outwards (the pass culls those turned away).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/mesh_builder.h"
#include "client/shadow_caster.h"
#include "content/arena_scene.h"
#include "content/truck_look.h"
#include "engine/render/draw_list.h"
#include "tests/support/fixtures.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using eng::render::MeshRecipe;
using eng::render::Shape;

using Triangles = std::vector<std::array<Vec3, 3>>;

Triangles meshTriangles(const MeshRecipe& r) {
  Triangles t;
  auto v = client::buildMesh(r);
  for (size_t i = 0; i + 2 < v.size(); i += 3)
    t.push_back({Vec3(v[i].px, v[i].py, v[i].pz), Vec3(v[i + 1].px, v[i + 1].py, v[i + 1].pz),
                 Vec3(v[i + 2].px, v[i + 2].py, v[i + 2].pz)});
  return t;
}

Triangles casterTriangles(const client::CasterMesh& c) {
  Triangles t;
  for (size_t i = 0; i + 2 < c.indices.size(); i += 3)
    t.push_back({c.positions[c.indices[i]], c.positions[c.indices[i + 1]], c.positions[c.indices[i + 2]]});
  return t;
}

// What light along `dir` leaves dark behind the triangles, on a grid of `cell` metres.
struct Shadow {
  Vec3 u, v;
  Vec2 lo;
  float cell;
  int w, h;
  std::vector<uint8_t> dark;

  Shadow(Vec3 dir, Vec2 lo_, Vec2 hi, float cell_) : lo(lo_), cell(cell_) {
    dir = glm::normalize(dir);
    u = glm::normalize(glm::cross(dir, std::abs(dir.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
    v = glm::cross(dir, u);
    w = int((hi.x - lo.x) / cell) + 1;
    h = int((hi.y - lo.y) / cell) + 1;
    dark.assign(size_t(w) * size_t(h), 0);
  }
  Vec2 onPlane(const Vec3& p) const { return {glm::dot(p, u), glm::dot(p, v)}; }
  void fill(const Triangles& tris) {
    for (const auto& t : tris) {
      Vec2 a = onPlane(t[0]), b = onPlane(t[1]), c = onPlane(t[2]);
      float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      if (std::abs(area) < 1e-12f) continue;
      Vec2 mn = glm::min(a, glm::min(b, c)), mx = glm::max(a, glm::max(b, c));
      for (int y = std::max(0, int((mn.y - lo.y) / cell)); y <= std::min(h - 1, int((mx.y - lo.y) / cell)); ++y)
        for (int x = std::max(0, int((mn.x - lo.x) / cell)); x <= std::min(w - 1, int((mx.x - lo.x) / cell)); ++x) {
          Vec2 p = lo + Vec2(float(x) + 0.5f, float(y) + 0.5f) * cell;
          auto edge = [&](Vec2 p0, Vec2 p1) { return ((p1.x - p0.x) * (p.y - p0.y) - (p.x - p0.x) * (p1.y - p0.y)) * area; };
          if (edge(a, b) >= 0.f && edge(b, c) >= 0.f && edge(c, a) >= 0.f) dark[size_t(y) * size_t(w) + size_t(x)] = 1;
        }
    }
  }
  // The dark cells grown by `r` cells each way.
  std::vector<uint8_t> grown(int r) const {
    std::vector<uint8_t> across(dark.size(), 0), out(dark.size(), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r) && !across[size_t(y * w + x)]; ++k)
          across[size_t(y * w + x)] = dark[size_t(y * w + k)];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r) && !out[size_t(y * w + x)]; ++k)
          out[size_t(y * w + x)] = across[size_t(k * w + x)];
    return out;
  }
};

struct Outline {
  long stray = 0;  // dark cells of one that are further than the tolerance from any of the other's
  long dark = 0;   // the mesh's dark cells
};

// Compares the two shadows in both directions, to within `tolerance` metres.
// Only round `focus` (when given), `reach` metres each way, for the big recipes.
Outline compare(const Triangles& mesh, const Triangles& caster, Vec3 dir, float tolerance, const Vec3* focus,
                float reach) {
  const float cell = 0.01f;
  Vec3 d = glm::normalize(dir);
  Vec3 u = glm::normalize(glm::cross(d, std::abs(d.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)));
  Vec3 v = glm::cross(d, u);
  Vec2 lo(1e9f), hi(-1e9f);
  for (const auto* set : {&mesh, &caster})
    for (const auto& t : *set)
      for (const Vec3& p : t) {
        Vec2 q(glm::dot(p, u), glm::dot(p, v));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
      }
  lo -= Vec2(0.1f);
  hi += Vec2(0.1f);
  if (focus) {
    Vec2 f(glm::dot(*focus, u), glm::dot(*focus, v));
    lo = glm::max(lo, f - Vec2(reach));
    hi = glm::min(hi, f + Vec2(reach));
  }
  Shadow a(dir, lo, hi, cell), b(dir, lo, hi, cell);
  a.fill(mesh);
  b.fill(caster);
  const int r = int(std::ceil(tolerance / cell));
  auto ga = a.grown(r), gb = b.grown(r);
  Outline o;
  for (size_t i = 0; i < a.dark.size(); ++i) {
    o.dark += a.dark[i];
    o.stray += (a.dark[i] && !gb[i]) + (b.dark[i] && !ga[i]);
  }
  return o;
}

const Vec3 kLights[] = {{-0.35f, -0.8f, 0.5f}, {0.f, -1.f, 0.f}, {0.9f, -0.3f, 0.1f}, {-0.2f, -0.5f, -0.8f}};

// Centimetres a prism's flat sides may cut inside a circle, and a little for
// the grid's own steps.
constexpr float kTolerance = client::kCasterInside + 0.03f;

// Stacks and tyres cast round at their full width: lit from the side, the
// grooves between a stack's tyres (12 % of the radius) and a tyre's lugs
// (16 %) at the outline's corners fill in.
float toleranceFor(const MeshRecipe& r) {
  float tolerance = kTolerance;
  for (const auto& p : r.parts) {
    if (p.shape == Shape::TyreStack) tolerance = std::max(tolerance, 0.5f * std::max(p.size.x, p.size.z) * 0.12f + 0.03f);
    if (p.shape == Shape::Tyre) tolerance = std::max(tolerance, 0.5f * std::max(p.size.y, p.size.z) * 0.16f + 0.03f);
  }
  return tolerance;
}

void expectSameShadow(const MeshRecipe& r, double triangleShare, const Vec3* focus = nullptr) {
  const float tolerance = toleranceFor(r);
  const Triangles mesh = meshTriangles(r);
  const client::CasterMesh caster = client::buildCasterMesh(r);
  ASSERT_FALSE(caster.indices.empty()) << r.name;
  for (const Vec3& dir : kLights) {
    Outline o = compare(mesh, casterTriangles(caster), dir, tolerance, focus, 3.f);
    EXPECT_GT(o.dark, 0) << r.name;
    EXPECT_EQ(o.stray, 0) << r.name << " lit along " << dir.x << " " << dir.y << " " << dir.z;
  }
  EXPECT_LE(double(caster.triangles()), triangleShare * double(mesh.size())) << r.name;
}

// Each corner shared by the faces that meet there, and every face turned away
// from the inside of the part it belongs to.
void expectClosedAndOutwards(const MeshRecipe& r) {
  const client::CasterMesh c = client::buildCasterMesh(r);
  ASSERT_EQ(r.parts.size(), 1u);
  Vec3 centre(0.f);
  for (const Vec3& p : c.positions) centre += p;
  centre /= float(c.positions.size());
  for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
    Vec3 a = c.positions[c.indices[i]], b = c.positions[c.indices[i + 1]], d = c.positions[c.indices[i + 2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, d - a), (a + b + d) / 3.f - centre), 0.f) << "triangle " << i / 3;
  }
  // Closed: every edge is used once each way.
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  for (size_t i = 0; i + 2 < c.indices.size(); i += 3)
    for (int k = 0; k < 3; ++k) edges.emplace_back(c.indices[i + size_t(k)], c.indices[i + size_t((k + 1) % 3)]);
  std::sort(edges.begin(), edges.end());
  for (auto [from, to] : edges)
    EXPECT_TRUE(std::binary_search(edges.begin(), edges.end(), std::make_pair(to, from))) << from << " -> " << to;
}

class OneShape : public testing::TestWithParam<Shape> {};

TEST_P(OneShape, ThrowsItsMeshsShadowAndIsClosedWithItsFacesOutwards) {
  MeshRecipe r;
  r.name = "one part";
  auto& part = r.add(GetParam(), {1.f, 2.f, -3.f}, {1.2f, 0.5f, 1.4f}, 0);
  part.rotation = glm::angleAxis(0.7f, glm::normalize(Vec3(1.f, 2.f, 0.5f)));
  part.param = GetParam() == Shape::Wedge ? 40 : GetParam() == Shape::TyreStack ? 3 : 0;
  expectSameShadow(r, 1.0);
  expectClosedAndOutwards(r);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OneShape,
                         testing::Values(Shape::Box, Shape::Wedge, Shape::Cylinder, Shape::Tyre, Shape::Cone,
                                         Shape::Sphere, Shape::TyreStack));

// Every body, cab and fitting a truck may wear (mostly boxes: no more
// triangles than the mesh), and each tread (half of them at most).
TEST(ShadowCaster, EveryTruckThrowsItsShadowWithNoMoreTriangles) {
  struct Look {
    const char *body, *cab, *bar, *stripes;
    bool cage, stacks;
  };
  const Look looks[] = {{"pickup", "standard", "tube", "racing", false, true},
                        {"wedge", "low", "spikes", "flames", true, false},
                        {"van", "tall", "plough", "side", false, false},
                        {"buggy", "open", "none", "none", true, true}};
  for (const Look& l : looks) {
    content::TruckLook look;
    look.body = l.body;
    look.cab = l.cab;
    look.bullBar = l.bar;
    look.stripes = l.stripes;
    look.rollCage = l.cage;
    look.stacks = l.stacks;
    expectSameShadow(*content::truckBodyRecipe(look, {2.2f, 1.1f, 4.2f}, 1.6f, std::string("truck ") + l.body), 1.0);
  }
  for (const char* tread : {"chunky", "paddle", "block"}) {
    content::TruckLook look;
    look.tread = tread;
    expectSameShadow(*content::truckWheelRecipe(look, 0.8f), 0.5);
  }
}

// What the arena's scene casts: its walls, tyre stacks and obstacles and the
// trucks of its first mission.
TEST(ShadowCaster, TheArenasCastersThrowTheirShadowsWithAFractionOfTheTriangles) {
  testing_support::EngineFixture f;
  f.e().registerScene(0, "arena", content::buildArenaScene);
  f.e().loadSceneNow(0);
  f.frames(1);
  std::vector<const MeshRecipe*> seen;
  size_t meshTris = 0, casterTris = 0;
  for (auto* mr : eng::render::DrawList::of(f.e()).meshes) {
    if (!mr->castShadows || !mr->recipe || std::find(seen.begin(), seen.end(), mr->recipe.get()) != seen.end()) continue;
    seen.push_back(mr->recipe.get());
    // A whole wall is too big for a centimetre grid: its shadow round a few of its parts.
    const auto& parts = mr->recipe->parts;
    for (size_t at : {size_t(0), parts.size() / 3, parts.size() / 2, parts.size() - 1})
      expectSameShadow(*mr->recipe, 1.0, &parts[at].position);
    meshTris += meshTriangles(*mr->recipe).size();
    casterTris += client::buildCasterMesh(*mr->recipe).triangles();
  }
  EXPECT_GE(seen.size(), 3u);
  EXPECT_LE(double(casterTris), 0.4 * double(meshTris));
}

}  // namespace
