#include "client/ui_skin.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/renderer.h"

namespace client {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

namespace {

constexpr float kPi = 3.14159265f;

Vec4 shade(const Vec4& c, float k) { return Vec4(glm::clamp(Vec3(c) * k, Vec3(0.f), Vec3(1.f)), c.w); }
Vec4 withAlpha(const Vec4& c, float a) { return Vec4(Vec3(c), c.w * a); }

// The outline of a rounded rectangle in (u, v), corners' radii in u and v.
std::vector<Vec2> roundedOutline(float ru, float rv, int segments = 6) {
  std::vector<Vec2> pts;
  const Vec2 centres[4] = {{1 - ru, 1 - rv}, {ru, 1 - rv}, {ru, rv}, {1 - ru, rv}};
  for (int k = 0; k < 4; ++k) {
    float a0 = kPi * 0.5f * float(k);
    for (int i = 0; i <= segments; ++i) {
      float a = a0 + kPi * 0.5f * float(i) / float(segments);
      pts.push_back(centres[k] + Vec2(std::cos(a) * ru, std::sin(a) * rv));
    }
  }
  return pts;
}

// A disc (or ring when inner > 0) of the frame's inscribed ellipse, from angle a0 to a1 (radians, 0 = right, ccw).
void disc(Renderer& r, const Frame& f, Vec2 centre, float radius, float inner, const Vec4& colour, float a0 = 0.f,
          float a1 = 2.f * kPi, int segments = 28) {
  float aspect = f.height() / std::max(1.f, f.width());
  auto at = [&](float a, float rad) { return f.at(centre.x + std::cos(a) * rad * aspect, centre.y + std::sin(a) * rad); };
  for (int i = 0; i < segments; ++i) {
    float a = a0 + (a1 - a0) * float(i) / float(segments), b = a0 + (a1 - a0) * float(i + 1) / float(segments);
    if (inner <= 0.f) {
      r.triangle(f.at(centre.x, centre.y), at(a, radius), at(b, radius), colour);
    } else {
      Vec2 p0 = at(a, inner), p1 = at(a, radius), p2 = at(b, radius), p3 = at(b, inner);
      r.triangle(p0, p1, p2, colour);
      r.triangle(p0, p2, p3, colour);
    }
  }
}

void box(Renderer& r, const Frame& f, float u0, float v0, float u1, float v1, const Vec4& c) {
  r.quad(Quad{f.at(u0, v0), f.at(u0, v1), f.at(u1, v1), f.at(u1, v0)}, c);
}

}  // namespace

Frame Frame::inset(float left, float bottom, float right, float top) const {
  float w = std::max(1.f, width()), h = std::max(1.f, height());
  float u0 = left / w, u1 = 1.f - right / w, v0 = bottom / h, v1 = 1.f - top / h;
  return Frame{{at(u0, v0), at(u0, v1), at(u1, v1), at(u1, v0)}};
}

void roundedRect(Renderer& r, const Frame& f, float radius, const Vec4& bottom, const Vec4& top) {
  float w = f.width(), h = f.height();
  if (w < 1.f || h < 1.f) return;
  radius = std::min(radius, std::min(w, h) * 0.5f);
  auto pts = roundedOutline(radius / w, radius / h);
  Vec2 centre = f.at(0.5f, 0.5f);
  Vec4 mid = glm::mix(bottom, top, 0.5f);
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec2& a = pts[i];
    const Vec2& b = pts[(i + 1) % pts.size()];
    r.triangle(centre, f.at(a.x, a.y), f.at(b.x, b.y), mid, glm::mix(bottom, top, a.y), glm::mix(bottom, top, b.y));
  }
}

namespace {

bool upright(const Frame& f) {
  return f.c[1].x == f.c[0].x && f.c[2].x == f.c[3].x && f.c[3].y == f.c[0].y && f.c[2].y == f.c[1].y &&
         f.c[3].x > f.c[0].x && f.c[1].y < f.c[0].y;
}

struct Shaded {
  Vec2 p;
  Vec4 colour;
};

// Keeps the side of an axis-aligned line (x or y = at) where `keep` holds; the
// cut points lie exactly on the line, so pieces cut apart meet without gaps.
template <class Keep>
std::vector<Shaded> clipTo(const std::vector<Shaded>& poly, int axis, float at, Keep keep) {
  std::vector<Shaded> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Shaded& a = poly[i];
    const Shaded& b = poly[(i + 1) % poly.size()];
    const bool ka = keep(a.p[axis]), kb = keep(b.p[axis]);
    if (ka) out.push_back(a);
    if (ka != kb) {
      float t = (at - a.p[axis]) / (b.p[axis] - a.p[axis]);
      Shaded c{glm::mix(a.p, b.p, t), glm::mix(a.colour, b.colour, t)};
      c.p[axis] = at;
      out.push_back(c);
    }
  }
  return out;
}

void fan(Renderer& r, const std::vector<Shaded>& poly) {
  float area = 0.f;  // twice over
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i].p, b = poly[(i + 1) % poly.size()].p;
    area += a.x * b.y - b.x * a.y;
  }
  if (std::abs(area) < 0.02f) return;  // a sliver the cut left on a shared edge
  for (size_t i = 1; i + 1 < poly.size(); ++i)
    r.triangle(poly[0].p, poly[i].p, poly[i + 1].p, poly[0].colour, poly[i].colour, poly[i + 1].colour);
}

}  // namespace

void drawLayers(Renderer& r, const std::vector<Layer>& layers) {
  struct Placed {
    std::vector<Shaded> outline;  // on screen, with each point's colour
    float x0, x1, y0, y1;         // its outer box (y down)
    float bandTop, bandBottom;    // the rows where it spans its whole width
    float radius;
  };
  std::vector<Placed> placed;
  bool stacked = !layers.empty();
  for (const Layer& l : layers) {
    const float w = l.f.width(), h = l.f.height();
    if (w < 1.f || h < 1.f) continue;
    if (!upright(l.f)) stacked = false;
    Placed p;
    p.radius = std::min(l.radius, std::min(w, h) * 0.5f);
    for (const Vec2& a : roundedOutline(p.radius / w, p.radius / h))
      p.outline.push_back({l.f.at(a.x, a.y), glm::mix(l.bottom, l.top, a.y)});
    p.x0 = l.f.c[0].x;
    p.x1 = l.f.c[3].x;
    p.y0 = l.f.c[1].y;
    p.y1 = l.f.c[0].y;
    p.bandTop = l.f.at(0.f, 1.f - p.radius / h).y;
    p.bandBottom = l.f.at(0.f, p.radius / h).y;
    placed.push_back(std::move(p));
  }
  // The rectangle every layer covers whole.
  float rx0 = -1e30f, rx1 = 1e30f, ry0 = -1e30f, ry1 = 1e30f;
  for (const Placed& p : placed) {
    rx0 = std::max(rx0, p.x0);
    rx1 = std::min(rx1, p.x1);
    ry0 = std::max(ry0, p.bandTop);
    ry1 = std::min(ry1, p.bandBottom);
  }
  if (!stacked || placed.size() != layers.size() || rx1 - rx0 < 2.f || ry1 - ry0 < 2.f) {
    for (const Layer& l : layers) roundedRect(r, l.f, l.radius, l.bottom, l.top);
    return;
  }
  // Round it, each layer in turn: above, below, then left and right of it.
  for (int piece = 0; piece < 4; ++piece) {
    for (const Placed& p : placed) {
      std::vector<Shaded> poly;
      if (piece == 0) {
        poly = clipTo(p.outline, 1, ry0, [&](float y) { return y <= ry0; });
      } else if (piece == 1) {
        poly = clipTo(p.outline, 1, ry1, [&](float y) { return y >= ry1; });
      } else {
        poly = clipTo(p.outline, 1, ry0, [&](float y) { return y >= ry0; });
        poly = clipTo(poly, 1, ry1, [&](float y) { return y <= ry1; });
        if (piece == 2) poly = clipTo(poly, 0, rx0, [&](float x) { return x <= rx0; });
        else poly = clipTo(poly, 0, rx1, [&](float x) { return x >= rx1; });
      }
      fan(r, poly);
    }
  }
  // Inside it, what the layers blend to, in bands thin enough that a straight
  // blend between their edges stays within a fraction of a level of the real
  // one (a shadow fading down the face bends it a little).
  auto blended = [&](float y) {
    Vec3 premultiplied(0.f);
    float alpha = 0.f;
    for (size_t i = 0; i < layers.size(); ++i) {
      const Placed& p = placed[i];
      Vec4 c = glm::mix(layers[i].bottom, layers[i].top, (p.y1 - y) / (p.y1 - p.y0));
      c.w = std::clamp(c.w, 0.f, 1.f);
      premultiplied = Vec3(c) * c.w + premultiplied * (1.f - c.w);
      alpha = c.w + alpha * (1.f - c.w);
    }
    return Vec4(alpha > 0.f ? premultiplied / alpha : Vec3(0.f), alpha);
  };
  auto straightEnough = [&](float ya, const Vec4& ca, float yb, const Vec4& cb) {
    const Vec4 mid = blended((ya + yb) * 0.5f), guess = (ca + cb) * 0.5f;
    const Vec4 a(Vec3(mid) * mid.w, mid.w), b(Vec3(guess) * guess.w, guess.w);
    const Vec4 d = glm::abs(a - b);
    return std::max(std::max(d.x, d.y), std::max(d.z, d.w)) < 0.3f / 255.f;
  };
  std::vector<std::pair<float, Vec4>> edges{{ry0, blended(ry0)}, {ry1, blended(ry1)}};
  for (size_t i = 0; i + 1 < edges.size();) {
    auto [ya, ca] = edges[i];
    auto [yb, cb] = edges[i + 1];
    if (yb - ya > 4.f && !straightEnough(ya, ca, yb, cb)) {
      const float ym = (ya + yb) * 0.5f;
      edges.insert(edges.begin() + long(i) + 1, {ym, blended(ym)});
      continue;
    }
    r.triangle({rx0, yb}, {rx0, ya}, {rx1, ya}, cb, ca, ca);
    r.triangle({rx0, yb}, {rx1, ya}, {rx1, yb}, cb, ca, cb);
    ++i;
  }
}

namespace {

// The part of roundedRect(f) `show` pixels high at its foot, in the same
// colours: what is left to see of a layer that an opaque face drawn over it
// covers above that.
void roundedRectFoot(Renderer& r, const Frame& f, float radius, const Vec4& bottom, const Vec4& top, float show) {
  float w = f.width(), h = f.height();
  if (w < 1.f || h < 1.f) return;
  radius = std::min(radius, std::min(w, h) * 0.5f);
  const float vc = show / h;
  if (vc >= 1.f) return roundedRect(r, f, radius, bottom, top);
  auto pts = roundedOutline(radius / w, radius / h);
  std::vector<Vec2> foot;  // the outline clipped to v <= vc (still convex)
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec2& a = pts[i];
    const Vec2& b = pts[(i + 1) % pts.size()];
    if (a.y <= vc) foot.push_back(a);
    if ((a.y <= vc) != (b.y <= vc)) foot.push_back(glm::mix(a, b, (vc - a.y) / (b.y - a.y)));
  }
  auto colour = [&](const Vec2& p) { return glm::mix(bottom, top, p.y); };
  for (size_t i = 1; i + 1 < foot.size(); ++i)
    r.triangle(f.at(foot[0].x, foot[0].y), f.at(foot[i].x, foot[i].y), f.at(foot[i + 1].x, foot[i + 1].y),
               colour(foot[0]), colour(foot[i]), colour(foot[i + 1]));
}

// A layer `drop` pixels under a face of `radius` corners: on an upright frame
// with an opaque face only its foot shows, and only that is drawn (a button's
// shadow and lip would otherwise be shaded three times over, under the face).
void layerUnder(Renderer& r, const Frame& f, float drop, float radius, const Vec4& bottom, const Vec4& top,
                bool opaqueFace) {
  const bool upright = std::abs(f.c[1].x - f.c[0].x) < 0.01f && std::abs(f.c[3].y - f.c[0].y) < 0.01f;
  Frame layer = f.shifted({0.f, drop});
  if (opaqueFace && upright) roundedRectFoot(r, layer, radius, bottom, top, std::min(radius, f.height() * 0.5f) + drop + 1.f);
  else roundedRect(r, layer, radius, bottom, top);
}

}  // namespace

float pressDepth(float height) { return std::clamp(height * 0.07f, 2.f, 6.f); }

void drawButtonFace(Renderer& r, const Frame& f, const Vec4& colour, ButtonState state) {
  float h = f.height();
  float radius = std::min(h * 0.3f, 22.f);
  float lip = pressDepth(h);
  Vec4 base = colour;
  if (state == ButtonState::Disabled) {
    // Greyed and flat: it cannot be pressed.
    float g = (base.x + base.y + base.z) / 3.f;
    base = Vec4(Vec3(0.34f + 0.12f * g, 0.36f + 0.12f * g, 0.42f + 0.12f * g), base.w);
  }
  // A soft shadow under the button, then its darker lip, then the face.
  const bool opaque = base.w >= 0.999f;
  const Vec4 shadowFoot = withAlpha(Vec4(0, 0, 0, 1), 0.0f * base.w), shadowTop = withAlpha(Vec4(0, 0, 0, 1), 0.35f * base.w);
  if (state == ButtonState::Pressed) {
    Frame face = f.shifted({0.f, lip});
    if (opaque) {
      layerUnder(r, face, 2.f, radius, shadowFoot, shadowTop, opaque);
      roundedRect(r, face, radius, shade(base, 0.7f), shade(base, 0.85f));
    } else {
      drawLayers(r, {{face.shifted({0.f, 2.f}), radius, shadowFoot, shadowTop},
                     {face, radius, shade(base, 0.7f), shade(base, 0.85f)}});
    }
    return;
  }
  const Vec4 faceFoot = shade(base, 0.82f), faceTop = shade(base, state == ButtonState::Disabled ? 0.95f : 1.18f);
  if (opaque) {
    layerUnder(r, f, lip + 2.f, radius, shadowFoot, shadowTop, opaque);
    layerUnder(r, f, lip, radius, shade(base, 0.45f), shade(base, 0.55f), opaque);
    roundedRect(r, f, radius, faceFoot, faceTop);
  } else {
    // See-through: the shadow and lip show through the face, blended once where all three lie.
    drawLayers(r, {{f.shifted({0.f, lip + 2.f}), radius, shadowFoot, shadowTop},
                   {f.shifted({0.f, lip}), radius, shade(base, 0.45f), shade(base, 0.55f)},
                   {f, radius, faceFoot, faceTop}});
  }
  // A gloss line near the top.
  if (state != ButtonState::Disabled && h > 20.f)
    roundedRect(r, f.inset(radius * 0.6f, h * 0.62f, radius * 0.6f, h * 0.1f), radius * 0.5f,
                withAlpha(Vec4(1, 1, 1, 1), 0.0f), withAlpha(Vec4(1, 1, 1, 1), 0.28f * base.w));
}

void drawPanel(Renderer& r, const Frame& f, const Vec4& colour) {
  float radius = std::min(24.f, std::min(f.width(), f.height()) * 0.1f);
  // A shadow, and a bright rim round a face that darkens towards its foot.
  drawLayers(r, {{f.shifted({0.f, 8.f}), radius, withAlpha(Vec4(0, 0, 0, 1), 0.1f * colour.w),
                  withAlpha(Vec4(0, 0, 0, 1), 0.45f * colour.w)},
                 {f, radius, shade(colour, 1.9f), shade(colour, 2.3f)},
                 {f.inset(3.f, 3.f, 3.f, 3.f), radius - 3.f, shade(colour, 0.75f), shade(colour, 1.15f)}});
}

void drawBackdrop(Renderer& r, const Frame& f, const Vec4& colour) {
  Vec4 top = shade(colour, 1.5f), bottom = shade(colour, 0.55f);
  r.triangle(f.at(0, 0), f.at(0, 1), f.at(1, 1), bottom, top, top);
  r.triangle(f.at(0, 0), f.at(1, 1), f.at(1, 0), bottom, top, bottom);
  // Light from above, as under the floodlights.
  for (int i = 0; i < 3; ++i) {
    float x = 0.2f + 0.3f * float(i);
    r.triangle(f.at(x - 0.02f, 1.f), f.at(x + 0.02f, 1.f), f.at(x + 0.16f, 0.f), withAlpha(Vec4(1, 0.95f, 0.8f, 1), 0.07f),
               withAlpha(Vec4(1, 0.95f, 0.8f, 1), 0.07f), withAlpha(Vec4(1, 0.95f, 0.8f, 1), 0.f));
    r.triangle(f.at(x - 0.02f, 1.f), f.at(x + 0.16f, 0.f), f.at(x - 0.16f, 0.f), withAlpha(Vec4(1, 0.95f, 0.8f, 1), 0.07f),
               withAlpha(Vec4(1, 0.95f, 0.8f, 1), 0.f), withAlpha(Vec4(1, 0.95f, 0.8f, 1), 0.f));
  }
  // Hazard stripes along the foot.
  float band = std::min(0.05f, 28.f / std::max(1.f, f.height()));
  box(r, f, 0.f, 0.f, 1.f, band, Vec4(0.96f, 0.76f, 0.1f, colour.w));
  float step = band * f.height() / std::max(1.f, f.width()) * 1.6f;
  for (float u = -step; u < 1.f; u += step * 2.f) {
    float d = step * 0.8f;
    r.quad(Quad{f.at(u, 0.f), f.at(u + d, band), f.at(u + d + step, band), f.at(u + step, 0.f)},
           Vec4(0.08f, 0.08f, 0.08f, colour.w));
  }
}

void drawWheel(Renderer& r, const Frame& f, const Vec4& colour, ButtonState state) {
  const float lit = state == ButtonState::Pressed ? 1.15f : 1.f;
  const Vec4 rim = shade(colour, lit), dark(0.08f, 0.08f, 0.09f, colour.w * 0.85f);
  const Vec4 glass(0.05f, 0.05f, 0.06f, colour.w * 0.28f);
  disc(r, f, {0.5f, 0.5f}, 0.4f, 0.f, glass, 0.f, 2.f * kPi, 40);
  // The rim: a dark tyre of a grip with a light band on it.
  disc(r, f, {0.5f, 0.5f}, 0.5f, 0.38f, dark, 0.f, 2.f * kPi, 48);
  disc(r, f, {0.5f, 0.5f}, 0.465f, 0.415f, rim, 0.f, 2.f * kPi, 48);
  // Three spokes, left, right and down, from the hub to the rim.
  const Vec2 c(0.5f, 0.5f);
  for (float a : {0.f, kPi, 1.5f * kPi}) {
    const Vec2 d(std::cos(a), std::sin(a)), n(-d.y, d.x);
    const float w = 0.045f;
    r.quad(Quad{f.at(c.x + n.x * w, c.y + n.y * w), f.at(c.x + d.x * 0.4f + n.x * w, c.y + d.y * 0.4f + n.y * w),
                f.at(c.x + d.x * 0.4f - n.x * w, c.y + d.y * 0.4f - n.y * w), f.at(c.x - n.x * w, c.y - n.y * w)},
           rim);
  }
  disc(r, f, c, 0.13f, 0.f, dark, 0.f, 2.f * kPi, 24);
  disc(r, f, c, 0.1f, 0.f, rim, 0.f, 2.f * kPi, 24);
  // The mark at the top of the rim shows how far it is turned.
  disc(r, f, {0.5f, 0.94f}, 0.055f, 0.f, Vec4(1.f, 0.78f, 0.16f, colour.w), 0.f, 2.f * kPi, 16);
}

void drawRadarFace(Renderer& r, const Frame& f, const Vec4& colour) {
  disc(r, f, {0.5f, 0.5f}, 0.5f, 0.f, colour, 0.f, 2.f * kPi, 48);
  const Vec4 line(0.6f, 0.9f, 0.65f, colour.w * 0.22f);
  disc(r, f, {0.5f, 0.5f}, 0.25f, 0.24f, line, 0.f, 2.f * kPi, 40);
  box(r, f, 0.497f, 0.04f, 0.503f, 0.96f, line);
  box(r, f, 0.04f, 0.497f, 0.96f, 0.503f, line);
  disc(r, f, {0.5f, 0.5f}, 0.5f, 0.47f, Vec4(0.85f, 0.9f, 0.85f, std::min(1.f, colour.w * 1.2f)), 0.f, 2.f * kPi, 48);
}

void drawClippedOutline(Renderer& r, const Frame& f, const Vec4& colour, Vec2 centre, float radius) {
  const float half = 1.5f;  // pixels either side of the line
  // Each side is cut into pieces and those wholly inside the circle kept; a run
  // of kept pieces is one straight band, drawn as one quad.
  auto band = [&](Vec2 p, Vec2 q) {
    const Vec2 d = q - p;
    const float len = glm::length(d);
    if (len <= 0.f) return;
    const Vec2 n = Vec2(-d.y, d.x) / len * half;
    r.quad(Quad{p + n, q + n, q - n, p - n}, colour);
  };
  for (int e = 0; e < 4; ++e) {
    const Vec2 a = f.c[e], b = f.c[(e + 1) % 4];
    const int pieces = 48;
    int runFrom = -1;
    for (int i = 0; i <= pieces; ++i) {
      const Vec2 p = a + (b - a) * (float(i) / pieces), q = a + (b - a) * (float(i + 1) / pieces);
      const bool kept = i < pieces && !(radius > 0.f && (glm::length(p - centre) > radius || glm::length(q - centre) > radius));
      if (kept && runFrom < 0) runFrom = i;
      if (!kept && runFrom >= 0) {
        band(a + (b - a) * (float(runFrom) / pieces), p);
        runFrom = -1;
      }
    }
  }
}

bool isIcon(const std::string& s) {
  return s == "coin" || s == "lock" || s == "gear" || s == "play" || s == "tick" || s == "spinner" || s == "dot" ||
         s == "radar_enemy" || s == "radar_arrow";
}

void drawIcon(Renderer& r, const Frame& f, const std::string& s, const Vec4& colour, double time) {
  const Vec4 dark(0.1f, 0.08f, 0.05f, colour.w);
  if (s == "coin") {
    // Gold whatever the tint's hue; the tint's alpha fades it.
    const Vec4 gold(0.98f, 0.78f, 0.18f, colour.w), rim(0.78f, 0.52f, 0.08f, colour.w), shine(1.f, 0.93f, 0.55f, colour.w);
    disc(r, f, {0.5f, 0.46f}, 0.48f, 0.f, rim);
    disc(r, f, {0.5f, 0.52f}, 0.46f, 0.f, gold);
    disc(r, f, {0.5f, 0.52f}, 0.33f, 0.27f, rim);
    disc(r, f, {0.5f, 0.52f}, 0.2f, 0.f, shine, kPi * 0.1f, kPi * 0.9f, 10);
  } else if (s == "lock") {
    Vec4 body = colour, hi = shade(colour, 1.4f);
    // The shackle: a thick arch over the body.
    disc(r, f, {0.5f, 0.58f}, 0.3f, 0.19f, hi, 0.f, kPi, 16);
    box(r, f, 0.2f, 0.42f, 0.31f, 0.58f, hi);
    box(r, f, 0.69f, 0.42f, 0.8f, 0.58f, hi);
    Frame b{{f.at(0.12f, 0.02f), f.at(0.12f, 0.52f), f.at(0.88f, 0.52f), f.at(0.88f, 0.02f)}};
    roundedRect(r, b, b.height() * 0.2f, shade(body, 0.8f), shade(body, 1.1f));
    disc(r, f, {0.5f, 0.3f}, 0.08f, 0.f, Vec4(Vec3(0.02f), colour.w));
    box(r, f, 0.47f, 0.12f, 0.53f, 0.3f, Vec4(Vec3(0.02f), colour.w));
  } else if (s == "gear") {
    const int teeth = 8;
    for (int i = 0; i < teeth; ++i) {
      float a = 2.f * kPi * float(i) / float(teeth);
      disc(r, f, {0.5f, 0.5f}, 0.5f, 0.3f, colour, a - 0.17f, a + 0.17f, 3);
    }
    disc(r, f, {0.5f, 0.5f}, 0.38f, 0.16f, colour);
  } else if (s == "play") {
    r.triangle(f.at(0.22f, 0.1f), f.at(0.22f, 0.9f), f.at(0.88f, 0.5f), colour);
  } else if (s == "tick") {
    const Vec4 green(0.25f, 0.85f, 0.3f, colour.w);
    disc(r, f, {0.5f, 0.5f}, 0.5f, 0.f, dark);
    r.quad(Quad{f.at(0.2f, 0.5f), f.at(0.3f, 0.62f), f.at(0.48f, 0.42f), f.at(0.4f, 0.3f)}, green);
    r.quad(Quad{f.at(0.4f, 0.3f), f.at(0.48f, 0.42f), f.at(0.85f, 0.8f), f.at(0.78f, 0.9f)}, green);
  } else if (s == "dot") {
    disc(r, f, {0.5f, 0.5f}, 0.5f, 0.f, colour);
  } else if (s == "radar_enemy") {
    // A rival's blip: its paint in a dark ring, so a dark paint still reads on the face.
    disc(r, f, {0.5f, 0.5f}, 0.5f, 0.f, Vec4(0.02f, 0.02f, 0.02f, colour.w), 0.f, 2.f * kPi, 16);
    disc(r, f, {0.5f, 0.5f}, 0.36f, 0.f, colour, 0.f, 2.f * kPi, 16);
  } else if (s == "radar_arrow") {
    // The player's heading: an arrowhead pointing up at rest, turned with the element.
    const Vec4 rim(0.02f, 0.02f, 0.02f, colour.w);
    r.triangle(f.at(0.5f, 1.08f), f.at(-0.08f, -0.06f), f.at(1.08f, -0.06f), rim);
    r.triangle(f.at(0.5f, 0.95f), f.at(0.08f, 0.04f), f.at(0.5f, 0.25f), colour);
    r.triangle(f.at(0.5f, 0.95f), f.at(0.5f, 0.25f), f.at(0.92f, 0.04f), colour);
  } else if (s == "spinner") {
    // Eight dots chasing round, in unscaled time.
    for (int i = 0; i < 8; ++i) {
      float a = 2.f * kPi * float(i) / 8.f - float(time) * 5.f;
      float k = float(i) / 8.f;
      disc(r, f, {0.5f + 0.38f * std::cos(a) * f.height() / std::max(1.f, f.width()), 0.5f + 0.38f * std::sin(a)},
           0.09f, 0.f, withAlpha(colour, 0.25f + 0.75f * k), 0.f, 2.f * kPi, 10);
    }
  }
}

}  // namespace client
