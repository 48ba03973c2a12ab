#include "client/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace client {

using eng::Vec3;
using eng::render::Part;
using eng::render::Shape;

namespace {

constexpr float kPi = 3.14159265f;

struct Out {
  std::vector<MeshVertex>& v;
  const Part& part;
  // Unit-space triangle with one unit-space normal, placed by the part.
  void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
    Vec3 wn = glm::normalize(part.rotation * (n / glm::max(part.size, Vec3(1e-4f))));
    Vec3 w[3] = {part.position + part.rotation * (a * part.size), part.position + part.rotation * (b * part.size),
                 part.position + part.rotation * (c * part.size)};
    // Wound counter-clockwise seen from the side the normal faces, so the
    // renderer can leave out the faces turned away from the eye.
    if (glm::dot(glm::cross(w[1] - w[0], w[2] - w[0]), wn) < 0.f) std::swap(w[1], w[2]);
    for (const Vec3& p : w)
      v.push_back(MeshVertex{p.x, p.y, p.z, wn.x, wn.y, wn.z, float(part.paint), float(static_cast<int>(part.pattern))});
  }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    tri(a, b, c, n);
    tri(a, c, d, n);
  }
  // Normal from the corners, turned to face away from `inside`.
  void quadAuto(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-9f) n = glm::cross(c - a, d - a);
    if (glm::length(n) < 1e-9f) return;
    n = glm::normalize(n);
    if (glm::dot(n, a - inside) < 0.f) n = -n;
    quad(a, b, c, d, n);
  }
};

void box(Out& o, float frontDrop) {
  // frontDrop lowers the top edge at +z (a wedge).
  float yt0 = 0.5f, yt1 = 0.5f - frontDrop;
  Vec3 p[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, yt0, -0.5f}, {-0.5f, yt0, -0.5f},
               {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, yt1, 0.5f},  {-0.5f, yt1, 0.5f}};
  Vec3 c(0.f);
  o.quadAuto(p[0], p[1], p[2], p[3], c);  // back
  o.quadAuto(p[4], p[5], p[6], p[7], c);  // front
  o.quadAuto(p[0], p[4], p[7], p[3], c);  // left
  o.quadAuto(p[1], p[5], p[6], p[2], c);  // right
  o.quadAuto(p[3], p[2], p[6], p[7], c);  // top
  o.quadAuto(p[0], p[1], p[5], p[4], c);  // bottom
}

// Round the x axis: `radius(k)` for each of n segments, from x0 to x1.
template <class R>
void ring(Out& o, int n, float x0, float x1, R radius, bool caps) {
  for (int k = 0; k < n; ++k) {
    float a0 = 2.f * kPi * float(k) / float(n), a1 = 2.f * kPi * float(k + 1) / float(n);
    float r = radius(k), rn = radius((k + 1) % n);
    Vec3 d0(0.f, std::cos(a0), std::sin(a0)), d1(0.f, std::cos(a1), std::sin(a1));
    Vec3 mid = glm::normalize(d0 + d1);
    o.quad(Vec3(x0, 0, 0) + d0 * r, Vec3(x1, 0, 0) + d0 * r, Vec3(x1, 0, 0) + d1 * r, Vec3(x0, 0, 0) + d1 * r, mid);
    // A step where the next segment is lower or higher (the edge of a lug).
    if (std::abs(rn - r) > 1e-5f) {
      Vec3 t = glm::normalize(Vec3(0.f, -d1.z, d1.y));  // along the turn
      Vec3 n = rn < r ? t : -t;
      o.quad(Vec3(x0, 0, 0) + d1 * r, Vec3(x1, 0, 0) + d1 * r, Vec3(x1, 0, 0) + d1 * rn, Vec3(x0, 0, 0) + d1 * rn, n);
    }
    if (caps) {
      o.tri(Vec3(x1, 0, 0), Vec3(x1, 0, 0) + d0 * r, Vec3(x1, 0, 0) + d1 * r, Vec3(1, 0, 0));
      o.tri(Vec3(x0, 0, 0), Vec3(x0, 0, 0) + d1 * r, Vec3(x0, 0, 0) + d0 * r, Vec3(-1, 0, 0));
    }
  }
}

void tyre(Out& o, int lugs) {
  if (lugs < 3) lugs = 12;
  const int n = lugs * 2;
  const float groove = 0.42f, outer = 0.5f;
  // Two rows of lugs, staggered, give the chevron read of a monster tyre.
  ring(o, n, -0.5f, 0.f, [&](int k) { return k % 2 == 0 ? outer : groove; }, false);
  ring(o, n, 0.f, 0.5f, [&](int k) { return k % 2 == 1 ? outer : groove; }, false);
  // Sidewalls, and the faces where the rows meet.
  for (int k = 0; k < n; ++k) {
    float a0 = 2.f * kPi * float(k) / float(n), a1 = 2.f * kPi * float(k + 1) / float(n);
    Vec3 d0(0.f, std::cos(a0), std::sin(a0)), d1(0.f, std::cos(a1), std::sin(a1));
    float ra = k % 2 == 0 ? outer : groove, rb = k % 2 == 1 ? outer : groove;
    o.tri(Vec3(-0.5f, 0, 0), Vec3(-0.5f, 0, 0) + d1 * ra, Vec3(-0.5f, 0, 0) + d0 * ra, Vec3(-1, 0, 0));
    o.tri(Vec3(0.5f, 0, 0), Vec3(0.5f, 0, 0) + d0 * rb, Vec3(0.5f, 0, 0) + d1 * rb, Vec3(1, 0, 0));
    float lo = std::min(ra, rb), hi = std::max(ra, rb);
    o.quad(d0 * lo, d0 * hi, d1 * hi, d1 * lo, Vec3(ra > rb ? 1 : -1, 0, 0));
  }
}

void cone(Out& o, int sides) {
  if (sides < 3) sides = 8;
  Vec3 apex(0.f, 0.5f, 0.f);
  for (int k = 0; k < sides; ++k) {
    float a0 = 2.f * kPi * float(k) / float(sides), a1 = 2.f * kPi * float(k + 1) / float(sides);
    Vec3 b0(0.5f * std::sin(a0), -0.5f, 0.5f * std::cos(a0)), b1(0.5f * std::sin(a1), -0.5f, 0.5f * std::cos(a1));
    Vec3 n = glm::normalize(glm::cross(b1 - b0, apex - b0));
    if (glm::dot(n, b0) < 0.f) n = -n;
    o.tri(b0, b1, apex, n);
    o.tri(Vec3(0.f, -0.5f, 0.f), b1, b0, Vec3(0, -1, 0));
  }
}

void sphere(Out& o) {
  const int rings = 5, segs = 8;
  for (int i = 0; i < rings; ++i) {
    float t0 = kPi * float(i) / rings, t1 = kPi * float(i + 1) / rings;
    for (int k = 0; k < segs; ++k) {
      float a0 = 2.f * kPi * float(k) / segs, a1 = 2.f * kPi * float(k + 1) / segs;
      auto at = [](float t, float a) { return Vec3(std::sin(t) * std::sin(a), std::cos(t), std::sin(t) * std::cos(a)) * 0.5f; };
      Vec3 p0 = at(t0, a0), p1 = at(t0, a1), p2 = at(t1, a1), p3 = at(t1, a0);
      Vec3 n = glm::normalize(p0 + p1 + p2 + p3);
      o.quad(p0, p1, p2, p3, n);
    }
  }
}

// Tyres lying flat, one on another, as the eye sees a stack: each bulges
// between two grooves; only the top one's tread face and hole show. Twelve
// sides read as round at the distances the arena shows them from (eight from afar).
void tyreStack(Out& o, int count, int sides) {
  const int n = std::max(1, count);
  const float groove = 0.44f, outer = 0.5f, hole = 0.26f, h = 1.f / float(n);
  auto at = [&](int k, float r, float y) {
    float a = 2.f * kPi * float(k) / float(sides);
    return Vec3(std::sin(a) * r, y, std::cos(a) * r);
  };
  for (int k = 0; k < sides; ++k) {
    for (int i = 0; i < n; ++i) {
      float y0 = -0.5f + h * float(i), ym = y0 + h * 0.5f, y1 = y0 + h;
      Vec3 inside(0.f, ym, 0.f);
      o.quadAuto(at(k, groove, y0), at(k + 1, groove, y0), at(k + 1, outer, ym), at(k, outer, ym), inside);
      o.quadAuto(at(k, outer, ym), at(k + 1, outer, ym), at(k + 1, groove, y1), at(k, groove, y1), inside);
    }
    // The top tyre's face round its hole, the hole's wall, and its floor half a tyre down.
    const float top = 0.5f, floor = 0.5f - h * 0.5f;
    o.quad(at(k, groove, top), at(k + 1, groove, top), at(k + 1, hole, top), at(k, hole, top), Vec3(0, 1, 0));
    o.quadAuto(at(k, hole, top), at(k + 1, hole, top), at(k + 1, hole, floor), at(k, hole, floor),
               at(k, 1.f, top));
    o.tri(Vec3(0.f, floor, 0.f), at(k, hole, floor), at(k + 1, hole, floor), Vec3(0, 1, 0));
  }
}

}  // namespace

std::vector<MeshVertex> buildMesh(const eng::render::MeshRecipe& recipe, Detail detail) {
  std::vector<MeshVertex> v;
  const bool far = detail == Detail::Far;
  for (const Part& p : recipe.parts) {
    Out o{v, p};
    switch (p.shape) {
      case Shape::Box: box(o, 0.f); break;
      case Shape::Wedge: box(o, std::clamp(p.param, 0, 100) / 100.f); break;
      case Shape::Cylinder: {
        int n = p.param >= 3 ? p.param : 8;
        if (far) n = std::min(n, std::max(6, n / 2));
        ring(o, n, -0.5f, 0.5f, [](int) { return 0.5f; }, true);
        break;
      }
      case Shape::Tyre: {
        // Fewer, wider lugs: the outline stays chunky.
        int lugs = p.param >= 3 ? p.param : 12;
        tyre(o, far ? std::max(4, lugs / 2) : lugs);
        break;
      }
      case Shape::Cone: cone(o, p.param); break;
      case Shape::Sphere: sphere(o); break;
      case Shape::TyreStack: tyreStack(o, p.param, far ? 8 : 12); break;
    }
  }
  return v;
}

}  // namespace client
