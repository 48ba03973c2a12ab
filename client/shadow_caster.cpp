#include "client/shadow_caster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include <glm/gtc/constants.hpp>

namespace client {

namespace {

using eng::Vec3;
using eng::render::Part;
using eng::render::Shape;
constexpr float kPi = glm::pi<float>();

// As few sides as keep a prism within kCasterRoundness of the circle of `radius`, no more than the part has.
int sidesFor(float radius, int sides) {
  for (int n = 4; n < sides; ++n)
    if (radius * (1.f - std::cos(kPi / float(n))) <= kCasterRoundness) return n;
  return std::max(sides, 3);
}

// A part's convex outline in its unit space: its corners, and its faces as
// loops of corner indices (any winding; they are turned outwards when emitted).
struct Solid {
  std::vector<Vec3> corners;
  std::vector<std::vector<int>> faces;
};

// A prism round the axis `axis` (0 = x, 1 = y), unit diameter and length.
Solid prism(int n, int axis) {
  Solid s;
  for (float end : {-0.5f, 0.5f})
    for (int k = 0; k < n; ++k) {
      float a = 2.f * kPi * float(k) / float(n), u = 0.5f * std::cos(a), v = 0.5f * std::sin(a);
      s.corners.push_back(axis == 0 ? Vec3(end, u, v) : Vec3(v, end, u));
    }
  std::vector<int> lo(size_t(n), 0), hi(size_t(n), 0);
  std::iota(lo.begin(), lo.end(), 0);
  std::iota(hi.begin(), hi.end(), n);
  s.faces = {lo, hi};
  for (int k = 0; k < n; ++k) s.faces.push_back({k, (k + 1) % n, n + (k + 1) % n, n + k});
  return s;
}

Solid boxSolid(float frontDrop) {
  float yt0 = 0.5f, yt1 = 0.5f - frontDrop;
  Solid s;
  s.corners = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, yt0, -0.5f}, {-0.5f, yt0, -0.5f},
               {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, yt1, 0.5f},  {-0.5f, yt1, 0.5f}};
  s.faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 5, 6, 2}, {3, 2, 6, 7}, {0, 1, 5, 4}};
  return s;
}

Solid coneSolid(int n) {
  Solid s;
  for (int k = 0; k < n; ++k) {
    float a = 2.f * kPi * float(k) / float(n);
    s.corners.push_back(Vec3(0.5f * std::sin(a), -0.5f, 0.5f * std::cos(a)));
  }
  s.corners.push_back(Vec3(0.f, 0.5f, 0.f));
  std::vector<int> base(size_t(n), 0);
  std::iota(base.begin(), base.end(), 0);
  s.faces = {base};
  for (int k = 0; k < n; ++k) s.faces.push_back({k, (k + 1) % n, n});
  return s;
}

Solid sphereSolid(int segs) {
  const int rings = std::max(2, segs / 2);
  Solid s;
  s.corners.push_back(Vec3(0.f, 0.5f, 0.f));
  for (int i = 1; i < rings; ++i)
    for (int k = 0; k < segs; ++k) {
      float t = kPi * float(i) / float(rings), a = 2.f * kPi * float(k) / float(segs);
      s.corners.push_back(Vec3(std::sin(t) * std::sin(a), std::cos(t), std::sin(t) * std::cos(a)) * 0.5f);
    }
  const int bottom = int(s.corners.size());
  s.corners.push_back(Vec3(0.f, -0.5f, 0.f));
  auto at = [&](int ring, int k) { return 1 + (ring - 1) * segs + (k % segs); };
  for (int k = 0; k < segs; ++k) {
    s.faces.push_back({0, at(1, k), at(1, k + 1)});
    s.faces.push_back({bottom, at(rings - 1, k + 1), at(rings - 1, k)});
    for (int i = 1; i + 1 < rings; ++i) s.faces.push_back({at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k)});
  }
  return s;
}

float roundRadius(const Part& p, int axis) {
  return axis == 0 ? 0.5f * std::max(p.size.y, p.size.z) : 0.5f * std::max(p.size.x, p.size.z);
}

Solid solidOf(const Part& p) {
  switch (p.shape) {
    case Shape::Box: return boxSolid(0.f);
    case Shape::Wedge: return boxSolid(std::clamp(p.param, 0, 100) / 100.f);
    case Shape::Cylinder: return prism(sidesFor(roundRadius(p, 0), p.param >= 3 ? p.param : 8), 0);
    // Lugs and grooves stay inside the outer circle: the tyre's outline is a disc.
    case Shape::Tyre: return prism(sidesFor(roundRadius(p, 0), 2 * (p.param < 3 ? 12 : p.param)), 0);
    case Shape::TyreStack: return prism(sidesFor(roundRadius(p, 1), 12), 1);
    case Shape::Cone: return coneSolid(sidesFor(roundRadius(p, 1), p.param >= 3 ? p.param : 8));
    case Shape::Sphere: return sphereSolid(sidesFor(0.5f * std::max({p.size.x, p.size.y, p.size.z}), 8));
  }
  return boxSolid(0.f);
}

Vec3 place(const Part& p, const Vec3& unit) { return p.position + p.rotation * (unit * p.size); }

// Whether `point` (in the recipe's frame) lies within `c` grown by kCasterInside:
// only boxes and round parts along an axis hold others.
bool holds(const Part& c, const Vec3& point) {
  Vec3 l = glm::inverse(c.rotation) * (point - c.position);
  Vec3 half = c.size * 0.5f + Vec3(kCasterInside);
  switch (c.shape) {
    case Shape::Box: return std::abs(l.x) <= half.x && std::abs(l.y) <= half.y && std::abs(l.z) <= half.z;
    case Shape::Cylinder:
    case Shape::Tyre:
      return std::abs(l.x) <= half.x && (l.y * l.y) / (half.y * half.y) + (l.z * l.z) / (half.z * half.z) <= 1.f;
    case Shape::TyreStack:
      return std::abs(l.y) <= half.y && (l.x * l.x) / (half.x * half.x) + (l.z * l.z) / (half.z * half.z) <= 1.f;
    default: return false;
  }
}

struct PositionKey {
  size_t operator()(const Vec3& v) const {
    uint32_t b[3];
    std::memcpy(b, &v, sizeof b);
    return (size_t(b[0]) * 73856093u) ^ (size_t(b[1]) * 19349663u) ^ (size_t(b[2]) * 83492791u);
  }
};

}  // namespace

CasterMesh buildCasterMesh(const eng::render::MeshRecipe& recipe) {
  const auto& parts = recipe.parts;
  std::vector<Solid> solids;
  std::vector<std::vector<Vec3>> placed;
  for (const Part& p : parts) {
    solids.push_back(solidOf(p));
    std::vector<Vec3> w;
    for (const Vec3& c : solids.back().corners) w.push_back(place(p, c));
    placed.push_back(std::move(w));
  }
  // The biggest parts first: a part inside one already kept adds nothing to the outline.
  std::vector<size_t> order(parts.size());
  std::iota(order.begin(), order.end(), 0);
  auto volume = [&](size_t i) { return parts[i].size.x * parts[i].size.y * parts[i].size.z; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return volume(a) > volume(b); });
  std::vector<size_t> kept;
  for (size_t i : order) {
    bool inside = std::any_of(kept.begin(), kept.end(), [&](size_t k) {
      return std::all_of(placed[i].begin(), placed[i].end(), [&](const Vec3& q) { return holds(parts[k], q); });
    });
    if (!inside) kept.push_back(i);
  }
  std::sort(kept.begin(), kept.end());  // the recipe's order, so the mesh does not depend on ties

  CasterMesh out;
  std::unordered_map<Vec3, uint32_t, PositionKey> seen;
  auto index = [&](const Vec3& v) {
    auto [it, fresh] = seen.emplace(v, uint32_t(out.positions.size()));
    if (fresh) out.positions.push_back(v);
    return it->second;
  };
  for (size_t i : kept) {
    const std::vector<Vec3>& w = placed[i];
    // Inside every convex solid, a wedge brought to a point included.
    Vec3 centre = std::accumulate(w.begin(), w.end(), Vec3(0.f)) / float(w.size());
    for (const auto& face : solids[i].faces) {
      // A fan over the convex loop, each triangle turned to face away from the centre.
      for (size_t k = 1; k + 1 < face.size(); ++k) {
        Vec3 a = w[size_t(face[0])], b = w[size_t(face[k])], c = w[size_t(face[k + 1])];
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, n) < 1e-14f) continue;
        if (glm::dot(n, a - centre) < 0.f) std::swap(b, c);
        for (const Vec3& v : {a, b, c}) out.indices.push_back(index(v));
      }
    }
  }
  return out;
}

}  // namespace client
