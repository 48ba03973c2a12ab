#include "content/truck_look.h"

#include <cmath>
#include <cstdlib>

namespace content {

using eng::Quat;
using eng::Vec3;
using eng::render::MeshRecipe;
using eng::render::Pattern;
using eng::render::Shape;

namespace {

bool oneOf(const std::string& s, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (s == w) return true;
  return false;
}

Quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), eng::kUp); }
Quat pitchQ(float degrees) { return glm::angleAxis(glm::radians(degrees), eng::kRight); }

}  // namespace

bool knownBody(const std::string& s) { return oneOf(s, {"pickup", "wedge", "van", "buggy"}); }
bool knownCab(const std::string& s) { return oneOf(s, {"standard", "low", "tall", "open"}); }
bool knownBullBar(const std::string& s) { return oneOf(s, {"none", "tube", "plough", "spikes"}); }
bool knownStripes(const std::string& s) { return oneOf(s, {"none", "racing", "side", "flames"}); }
bool knownTread(const std::string& s) { return oneOf(s, {"chunky", "paddle", "block"}); }

bool parseHexColour(const std::string& s, Vec3& out) {
  if (s.size() != 7 || s[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  long v = std::strtol(s.c_str() + 1, nullptr, 16);
  out = Vec3(float((v >> 16) & 255), float((v >> 8) & 255), float(v & 255)) / 255.f;
  return true;
}

eng::render::Material truckMaterial(const TruckLook& look) {
  eng::render::Material m;
  m.palette[kPaintBody] = {look.colour, 0.f};
  m.palette[kPaintAccent] = {look.accent, 0.f};
  m.palette[kPaintTrim] = {look.trim, 0.f};
  m.palette[kPaintGlass] = {Vec3(0.12f, 0.2f, 0.28f), 0.08f};
  m.palette[kPaintChassis] = {Vec3(0.09f, 0.09f, 0.1f), 0.f};
  m.palette[kPaintHeadlight] = {Vec3(1.f, 0.97f, 0.82f), 0.9f};
  m.palette[kPaintTaillight] = {Vec3(0.95f, 0.08f, 0.06f), 0.75f};
  m.palette[kPaintRim] = {look.rim, 0.f};
  m.stripe = look.trim;
  return m;
}

std::shared_ptr<const MeshRecipe> truckBodyRecipe(const TruckLook& look, const Vec3& s, float yc,
                                                  const std::string& name) {
  auto r = std::make_shared<MeshRecipe>();
  r->name = name;
  const float W = s.x, H = s.y, L = s.z;
  const float yb = yc - H * 0.5f;  // underside of the body
  const float zf = L * 0.5f, zr = -L * 0.5f;

  // Frame rails under everything: the monster-truck stance shows them.
  for (float x : {-W * 0.3f, W * 0.3f}) r->add(Shape::Box, {x, yb - 0.14f, 0.f}, {0.2f, 0.26f, L * 0.94f}, kPaintChassis);
  r->add(Shape::Box, {0.f, yb - 0.14f, zf * 0.55f}, {W * 0.7f, 0.16f, 0.2f}, kPaintChassis);
  r->add(Shape::Box, {0.f, yb - 0.14f, zr * 0.55f}, {W * 0.7f, 0.16f, 0.2f}, kPaintChassis);

  float tubH = H * 0.6f;  // the lower body
  float cabFront = L * 0.18f, cabBack = -L * 0.12f;
  float cabH = look.cab == "low" ? H * 0.55f : look.cab == "tall" ? H * 0.95f : H * 0.75f;
  float cabW = W * 0.9f;
  bool cargo = look.body == "van";
  if (look.body == "wedge") {
    tubH = H * 0.7f;
    cabFront = L * 0.06f;
    cabBack = -L * 0.3f;
    cabH *= 0.75f;
  } else if (look.body == "van") {
    cabFront = L * 0.4f;
    cabBack = L * 0.06f;
  } else if (look.body == "buggy") {
    tubH = H * 0.45f;
    cabFront = L * 0.12f;
    cabBack = -L * 0.2f;
  }
  const float tubTop = yb + tubH;

  // ---- the lower body
  if (look.body == "wedge") {
    r->add(Shape::Wedge, {0.f, yb + tubH * 0.5f, 0.f}, {W, tubH, L}, kPaintBody).param = 55;
  } else if (look.body == "buggy") {
    r->add(Shape::Box, {0.f, yb + tubH * 0.5f, -L * 0.05f}, {W * 0.9f, tubH, L * 0.9f}, kPaintBody);
    r->add(Shape::Wedge, {0.f, yb + tubH * 0.5f, L * 0.45f}, {W * 0.8f, tubH, L * 0.12f}, kPaintBody).param = 70;
  } else {
    r->add(Shape::Box, {0.f, yb + tubH * 0.5f, 0.f}, {W, tubH, L}, kPaintBody);
    // The hood, sloping to the grille.
    float hoodLen = zf - cabFront;
    if (hoodLen > 0.2f)
      r->add(Shape::Wedge, {0.f, tubTop + H * 0.07f, cabFront + hoodLen * 0.5f}, {W * 0.94f, H * 0.14f, hoodLen},
             kPaintBody)
          .param = 80;
  }

  // ---- the cab
  float cabLen = cabFront - cabBack, cabZ = (cabFront + cabBack) * 0.5f;
  float cabY = tubTop + cabH * 0.5f;
  if (look.cab != "open") {
    if (look.body == "wedge") {
      r->add(Shape::Wedge, {0.f, cabY, cabZ}, {cabW, cabH, cabLen}, kPaintBody).param = 60;
      r->add(Shape::Wedge, {0.f, cabY + cabH * 0.08f, cabZ}, {cabW + 0.04f, cabH * 0.5f, cabLen * 0.9f}, kPaintGlass)
          .param = 60;
    } else {
      r->add(Shape::Box, {0.f, cabY, cabZ}, {cabW, cabH, cabLen}, kPaintBody);
      // The glass band round the cab, the windscreen wider and the roof in the accent colour.
      r->add(Shape::Box, {0.f, cabY + cabH * 0.1f, cabZ}, {cabW + 0.04f, cabH * 0.45f, cabLen * 0.84f}, kPaintGlass);
      r->add(Shape::Box, {0.f, cabY + cabH * 0.1f, cabFront + 0.01f}, {cabW * 0.86f, cabH * 0.5f, 0.06f}, kPaintGlass);
      r->add(Shape::Box, {0.f, tubTop + cabH + 0.04f, cabZ}, {cabW * 1.02f, 0.08f, cabLen * 1.04f}, kPaintAccent);
    }
  } else {
    // Open: seats and a windscreen frame; the roll cage stands over them.
    for (float x : {-W * 0.2f, W * 0.2f}) {
      r->add(Shape::Box, {x, tubTop + 0.15f, cabZ - 0.1f}, {W * 0.3f, 0.3f, 0.5f}, kPaintChassis);
      r->add(Shape::Box, {x, tubTop + 0.45f, cabZ - 0.35f}, {W * 0.3f, 0.6f, 0.12f}, kPaintChassis);
    }
    r->add(Shape::Box, {0.f, tubTop + 0.3f, cabFront}, {cabW, 0.5f, 0.05f}, kPaintGlass);
  }

  // ---- behind the cab
  float bedFront = cabBack, bedLen = bedFront - zr;
  if (cargo) {
    // A tall box body over the whole back.
    float boxH = H * 1.1f;
    r->add(Shape::Box, {0.f, tubTop + boxH * 0.5f, (bedFront + zr) * 0.5f}, {W * 1.02f, boxH, bedLen}, kPaintBody);
    r->add(Shape::Box, {0.f, tubTop + boxH * 0.55f, (bedFront + zr) * 0.5f}, {W * 1.04f, boxH * 0.18f, bedLen * 0.96f},
           kPaintAccent);
    // Roller door at the back.
    r->add(Shape::Box, {0.f, tubTop + boxH * 0.45f, zr - 0.01f}, {W * 0.8f, boxH * 0.8f, 0.04f}, kPaintTrim).pattern =
        Pattern::Grille;
  } else if (look.body == "buggy") {
    // The engine sits out in the open at the back.
    r->add(Shape::Box, {0.f, tubTop + 0.25f, zr + bedLen * 0.45f}, {W * 0.5f, 0.5f, bedLen * 0.5f}, kPaintChassis);
    r->add(Shape::Box, {0.f, tubTop + 0.52f, zr + bedLen * 0.45f}, {W * 0.4f, 0.06f, bedLen * 0.4f}, kPaintRim)
        .pattern = Pattern::Grille;
  } else if (look.body != "wedge") {
    // A pickup bed: side walls, tailgate and a dark floor.
    float wallH = H * 0.28f;
    for (float x : {-W * 0.5f + 0.06f, W * 0.5f - 0.06f})
      r->add(Shape::Box, {x, tubTop + wallH * 0.5f, (bedFront + zr) * 0.5f}, {0.12f, wallH, bedLen}, kPaintBody);
    r->add(Shape::Box, {0.f, tubTop + wallH * 0.5f, zr + 0.06f}, {W, wallH, 0.12f}, kPaintBody);
    r->add(Shape::Box, {0.f, tubTop + 0.01f, (bedFront + zr) * 0.5f}, {W - 0.24f, 0.03f, bedLen - 0.1f}, kPaintChassis);
    // The spare wheel in the bed: the back reads as the back from far away.
    r->add(Shape::Tyre, {0.f, tubTop + 0.2f, (bedFront + zr) * 0.5f}, {0.34f, 1.1f, 1.1f}, kPaintChassis,
           glm::angleAxis(glm::radians(90.f), eng::kForward))
        .param = 10;
  } else {
    // The racer's wing.
    float wingY = tubTop + 0.45f;
    r->add(Shape::Box, {0.f, wingY, zr + 0.25f}, {W * 1.05f, 0.06f, 0.5f}, kPaintAccent);
    for (float x : {-W * 0.3f, W * 0.3f}) r->add(Shape::Box, {x, (tubTop + wingY) * 0.5f, zr + 0.3f}, {0.08f, wingY - tubTop, 0.25f}, kPaintTrim);
  }

  // ---- the front: headlights, grille, bumper
  float lampY = yb + tubH * 0.62f;
  for (float x : {-W * 0.5f + 0.3f, W * 0.5f - 0.3f})
    r->add(Shape::Box, {x, lampY, zf + 0.02f}, {0.36f, 0.2f, 0.06f}, kPaintHeadlight);
  if (look.body != "wedge")
    r->add(Shape::Box, {0.f, lampY - 0.04f, zf + 0.02f}, {W * 0.36f, tubH * 0.42f, 0.05f}, kPaintTrim).pattern =
        Pattern::Grille;
  r->add(Shape::Box, {0.f, yb + 0.1f, zf + 0.08f}, {W * 1.02f, 0.2f, 0.22f}, kPaintTrim);

  // ---- the back: tail lights, plate, bumper
  for (float x : {-W * 0.5f + 0.22f, W * 0.5f - 0.22f})
    r->add(Shape::Box, {x, yb + tubH * 0.7f, zr - 0.02f}, {0.26f, 0.22f, 0.06f}, kPaintTaillight);
  r->add(Shape::Box, {0.f, yb + tubH * 0.45f, zr - 0.02f}, {0.5f, 0.18f, 0.04f}, kPaintRim);
  r->add(Shape::Box, {0.f, yb + 0.1f, zr - 0.06f}, {W * 1.02f, 0.2f, 0.18f}, kPaintTrim);

  // ---- stripes
  if (look.stripes == "racing") {
    for (float x : {-0.22f, 0.22f}) {
      r->add(Shape::Box, {x, tubTop + 0.005f, (zf + cabFront) * 0.5f}, {0.22f, 0.02f, zf - cabFront}, kPaintAccent)
          .position.y = tubTop + H * 0.1f;
      r->add(Shape::Box, {x, yb + tubH * 0.5f, zr - 0.015f}, {0.22f, tubH * 0.9f, 0.02f}, kPaintAccent);
    }
  } else if (look.stripes == "side") {
    r->add(Shape::Box, {0.f, yb + tubH * 0.55f, 0.f}, {W + 0.03f, tubH * 0.18f, L * 0.9f}, kPaintAccent);
  } else if (look.stripes == "flames") {
    for (int i = 0; i < 4; ++i) {
      float z = zf - 0.35f - 0.42f * float(i);
      float h = tubH * (0.55f - 0.1f * float(i));
      r->add(Shape::Wedge, {0.f, yb + tubH * 0.35f + h * 0.5f, z}, {W + 0.03f, h, 0.7f}, kPaintAccent, yaw(180.f))
          .param = 90;
    }
  }

  // ---- bull bar
  float barZ = zf + 0.35f;
  if (look.bullBar == "tube" || look.bullBar == "spikes") {
    float x = W * 0.42f, y0 = yb + 0.05f, y1 = tubTop + 0.1f;
    for (float sx : {-x, x}) {
      r->tube({sx, y0, zf + 0.1f}, {sx, y0, barZ}, 0.1f, kPaintTrim);
      r->tube({sx, y0, barZ}, {sx, y1, barZ - 0.1f}, 0.12f, kPaintTrim);
    }
    r->tube({-x, y1, barZ - 0.1f}, {x, y1, barZ - 0.1f}, 0.12f, kPaintTrim);
    r->tube({-x, (y0 + y1) * 0.5f, barZ - 0.05f}, {x, (y0 + y1) * 0.5f, barZ - 0.05f}, 0.1f, kPaintTrim);
    if (look.bullBar == "spikes")
      for (int i = 0; i < 5; ++i) {
        float sx = -x + 2.f * x * float(i) / 4.f;
        r->add(Shape::Cone, {sx, (y0 + y1) * 0.5f, barZ + 0.2f}, {0.18f, 0.45f, 0.18f}, kPaintRim, pitchQ(90.f)).param = 6;
      }
  } else if (look.bullBar == "plough") {
    r->add(Shape::Wedge, {0.f, yb + tubH * 0.35f, zf + 0.3f}, {W * 1.1f, tubH * 0.8f, 0.5f}, kPaintTrim, yaw(180.f))
        .param = 85;
    r->add(Shape::Box, {0.f, yb + tubH * 0.35f, zf + 0.55f}, {W * 1.12f, 0.12f, 0.06f}, kPaintAccent).pattern =
        Pattern::Hazard;
  }

  // ---- roll cage over the cab (and the bed)
  if (look.rollCage || look.cab == "open") {
    float x = W * 0.44f, top = tubTop + std::max(cabH, 0.9f) + 0.2f;
    float z0 = cabFront - 0.1f, z1 = std::max(zr + 0.3f, cabBack - 0.6f);
    for (float sx : {-x, x}) {
      r->tube({sx, tubTop, z0}, {sx * 0.9f, top, z0 - 0.2f}, 0.1f, kPaintTrim);
      r->tube({sx, tubTop, z1}, {sx * 0.9f, top, z1}, 0.1f, kPaintTrim);
      r->tube({sx * 0.9f, top, z0 - 0.2f}, {sx * 0.9f, top, z1}, 0.1f, kPaintTrim);
    }
    r->tube({-x * 0.9f, top, z0 - 0.2f}, {x * 0.9f, top, z0 - 0.2f}, 0.1f, kPaintTrim);
    r->tube({-x * 0.9f, top, z1}, {x * 0.9f, top, z1}, 0.1f, kPaintTrim);
    r->tube({-x, tubTop, z1}, {x * 0.9f, top, z1}, 0.08f, kPaintTrim);
    // Roof lamps on the cage.
    for (float sx : {-0.35f, 0.f, 0.35f})
      r->add(Shape::Box, {sx, top + 0.1f, z0 - 0.2f}, {0.22f, 0.16f, 0.12f}, kPaintHeadlight);
  }

  // ---- exhaust stacks behind the cab
  if (look.stacks) {
    for (float sx : {-W * 0.32f, W * 0.32f})
      r->tube({sx, tubTop, cabBack - 0.12f}, {sx, tubTop + cabH + 0.6f, cabBack - 0.12f}, 0.14f, kPaintRim, 8);
  }
  return r;
}

std::shared_ptr<const MeshRecipe> truckWheelRecipe(const TruckLook& look, float radius) {
  auto r = std::make_shared<MeshRecipe>();
  r->name = "wheel " + look.tread;
  float w = look.tyreWidth;
  int lugs = look.tread == "paddle" ? 8 : look.tread == "block" ? 16 : 12;
  auto& tyre = r->add(Shape::Tyre, {0.f, 0.f, 0.f}, {w, radius * 2.f, radius * 2.f}, kPaintChassis);
  tyre.param = lugs;
  tyre.pattern = look.tread == "paddle" ? Pattern::None : Pattern::Tread;
  // The rim stands a little proud of the sidewalls, with a hub in the trim colour.
  r->add(Shape::Cylinder, {0.f, 0.f, 0.f}, {w + 0.04f, radius * 1.05f, radius * 1.05f}, kPaintRim).param = 10;
  r->add(Shape::Cylinder, {0.f, 0.f, 0.f}, {w + 0.12f, radius * 0.32f, radius * 0.32f}, kPaintTrim).param = 6;
  return r;
}

std::shared_ptr<const MeshRecipe> strutRecipe() {
  static const auto r = [] {
    auto m = std::make_shared<MeshRecipe>();
    m->name = "strut";
    // A unit bar along x: the coil over a thinner damper rod.
    m->add(Shape::Cylinder, {0.25f, 0.f, 0.f}, {0.5f, 0.22f, 0.22f}, kPaintAccent).param = 6;
    m->add(Shape::Cylinder, {0.75f, 0.f, 0.f}, {0.5f, 0.1f, 0.1f}, kPaintRim).param = 6;
    return std::shared_ptr<const MeshRecipe>(m);
  }();
  return r;
}

}  // namespace content
