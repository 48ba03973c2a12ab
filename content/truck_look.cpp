/*
 * Turns a truck's look into mesh recipes, lists of simple shapes with a palette slot each, and
 * into the material that colours those slots. The body goes through a table: the body word picks a
 * style, the style and the body box give a frame of shared measurements, and small part functions
 * place their shapes from that frame alone. Stripes and bull bars are picked from tables of the
 * same kind, which also answer whether a word is known. Wheels and struts are recipes of their
 * own, apart from the body's frame.
 */
#include "content/truck_look.h"

#include <algorithm>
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

namespace {

// Where a body's parts sit, worked out once from its size, style and cab.
struct BodyFrame {
  // The body box's size along x, y and z. Parts are centred on x = 0 and z = 0, with +z to the
  // front.
  float W, H, L;
  float yb;          // underside of the body
  float zf, zr;      // front and back faces
  float tubH, tubTop;  // the lower body's height and top
  // The cab's ends are z positions, not lengths; the height is measured up from tubTop.
  float cabFront, cabBack, cabH, cabW;
};

using PartsOf = void (*)(MeshRecipe&, const BodyFrame&);

// ---- lower bodies

void boxWithHood(MeshRecipe& r, const BodyFrame& f) {
  // Shapes are placed by their centre, so half the height is added to make the tub span yb to
  // tubTop.
  r.add(Shape::Box, {0.f, f.yb + f.tubH * 0.5f, 0.f}, {f.W, f.tubH, f.L}, kPaintBody);
  // The hood, sloping to the grille.
  float hoodLen = f.zf - f.cabFront;
  // A cab that reaches almost to the front face leaves no room for a hood, and a sliver or a
  // negative length is not drawn.
  if (hoodLen > 0.2f)
    r.add(Shape::Wedge, {0.f, f.tubTop + f.H * 0.07f, f.cabFront + hoodLen * 0.5f}, {f.W * 0.94f, f.H * 0.14f, hoodLen},
          kPaintBody)
        .param = 80;
}

void wedgeTub(MeshRecipe& r, const BodyFrame& f) {
  r.add(Shape::Wedge, {0.f, f.yb + f.tubH * 0.5f, 0.f}, {f.W, f.tubH, f.L}, kPaintBody).param = 55;
}

// The box is shifted back to run from -0.5 L to 0.4 L; the nose wedge runs from 0.39 L to 0.51 L,
// so the two overlap and leave no gap.
void buggyTub(MeshRecipe& r, const BodyFrame& f) {
  r.add(Shape::Box, {0.f, f.yb + f.tubH * 0.5f, -f.L * 0.05f}, {f.W * 0.9f, f.tubH, f.L * 0.9f}, kPaintBody);
  r.add(Shape::Wedge, {0.f, f.yb + f.tubH * 0.5f, f.L * 0.45f}, {f.W * 0.8f, f.tubH, f.L * 0.12f}, kPaintBody).param = 70;
}

// ---- closed cabs

float cabLength(const BodyFrame& f) { return f.cabFront - f.cabBack; }
float cabMiddle(const BodyFrame& f) { return (f.cabFront + f.cabBack) * 0.5f; }
float cabCentreY(const BodyFrame& f) { return f.tubTop + f.cabH * 0.5f; }

// The glass is a slightly larger box pushed through the painted one, 0.02 proud on each side.
// Being shorter than the cab, it stays hidden at the front, which is why the windscreen is a
// separate pane.
void boxCab(MeshRecipe& r, const BodyFrame& f) {
  const float len = cabLength(f), z = cabMiddle(f), y = cabCentreY(f);
  r.add(Shape::Box, {0.f, y, z}, {f.cabW, f.cabH, len}, kPaintBody);
  // The glass band round the cab, the windscreen wider and the roof in the accent colour.
  r.add(Shape::Box, {0.f, y + f.cabH * 0.1f, z}, {f.cabW + 0.04f, f.cabH * 0.45f, len * 0.84f}, kPaintGlass);
  r.add(Shape::Box, {0.f, y + f.cabH * 0.1f, f.cabFront + 0.01f}, {f.cabW * 0.86f, f.cabH * 0.5f, 0.06f}, kPaintGlass);
  // Half its thickness above the cab's top, so the roof slab rests on the cab.
  r.add(Shape::Box, {0.f, f.tubTop + f.cabH + 0.04f, z}, {f.cabW * 1.02f, 0.08f, len * 1.04f}, kPaintAccent);
}

// Two nested wedges: the glass one is wider, so it shows at the sides.
void wedgeCab(MeshRecipe& r, const BodyFrame& f) {
  const float len = cabLength(f), z = cabMiddle(f), y = cabCentreY(f);
  r.add(Shape::Wedge, {0.f, y, z}, {f.cabW, f.cabH, len}, kPaintBody).param = 60;
  r.add(Shape::Wedge, {0.f, y + f.cabH * 0.08f, z}, {f.cabW + 0.04f, f.cabH * 0.5f, len * 0.9f}, kPaintGlass).param = 60;
}

// Open: seats and a windscreen frame; the roll cage stands over them.
void openCab(MeshRecipe& r, const BodyFrame& f) {
  const float z = cabMiddle(f);
  // Each seat is a cushion standing on the tub and a backrest centred on the cushion's rear edge.
  // The sizes are fixed and do not follow the body's height.
  for (float x : {-f.W * 0.2f, f.W * 0.2f}) {
    r.add(Shape::Box, {x, f.tubTop + 0.15f, z - 0.1f}, {f.W * 0.3f, 0.3f, 0.5f}, kPaintChassis);
    r.add(Shape::Box, {x, f.tubTop + 0.45f, z - 0.35f}, {f.W * 0.3f, 0.6f, 0.12f}, kPaintChassis);
  }
  r.add(Shape::Box, {0.f, f.tubTop + 0.3f, f.cabFront}, {f.cabW, 0.5f, 0.05f}, kPaintGlass);
}

// ---- behind the cab

float bedLength(const BodyFrame& f) { return f.cabBack - f.zr; }
float bedMiddle(const BodyFrame& f) { return (f.cabBack + f.zr) * 0.5f; }

// A pickup bed: side walls, tailgate and a dark floor.
void pickupBed(MeshRecipe& r, const BodyFrame& f) {
  // The walls are 0.12 thick and centred 0.06 inside the edge, so their outer faces are flush with
  // the body.
  const float wallH = f.H * 0.28f, len = bedLength(f), z = bedMiddle(f);
  for (float x : {-f.W * 0.5f + 0.06f, f.W * 0.5f - 0.06f})
    r.add(Shape::Box, {x, f.tubTop + wallH * 0.5f, z}, {0.12f, wallH, len}, kPaintBody);
  r.add(Shape::Box, {0.f, f.tubTop + wallH * 0.5f, f.zr + 0.06f}, {f.W, wallH, 0.12f}, kPaintBody);
  // The floor gives up 0.24 of width to the two walls. Its top is 0.025 above the tub, just under
  // the spare wheel, which lies flat with its underside at 0.2 - 0.17 = 0.03.
  r.add(Shape::Box, {0.f, f.tubTop + 0.01f, z}, {f.W - 0.24f, 0.03f, len - 0.1f}, kPaintChassis);
  // The spare wheel in the bed: the back reads as the back from far away.
  r.add(Shape::Tyre, {0.f, f.tubTop + 0.2f, z}, {0.34f, 1.1f, 1.1f}, kPaintChassis,
        glm::angleAxis(glm::radians(90.f), eng::kForward))
      .param = 10;
}

// A tall box body over the whole back, with a roller door.
void cargoBox(MeshRecipe& r, const BodyFrame& f) {
  // The box is taller than the whole body and starts at the tub's top. The accent band is wider
  // than the box so that it shows on the sides, and the door stands 0.03 out of the rear face.
  const float boxH = f.H * 1.1f, len = bedLength(f), z = bedMiddle(f);
  r.add(Shape::Box, {0.f, f.tubTop + boxH * 0.5f, z}, {f.W * 1.02f, boxH, len}, kPaintBody);
  r.add(Shape::Box, {0.f, f.tubTop + boxH * 0.55f, z}, {f.W * 1.04f, boxH * 0.18f, len * 0.96f}, kPaintAccent);
  r.add(Shape::Box, {0.f, f.tubTop + boxH * 0.45f, f.zr - 0.01f}, {f.W * 0.8f, boxH * 0.8f, 0.04f}, kPaintTrim).pattern =
      Pattern::Grille;
}

// The engine sits out in the open at the back.
void openEngine(MeshRecipe& r, const BodyFrame& f) {
  // The block covers 0.2 to 0.7 of the space behind the cab, counted from the tail. The grille on
  // top sinks 0.01 into it, so no gap shows.
  const float len = bedLength(f);
  r.add(Shape::Box, {0.f, f.tubTop + 0.25f, f.zr + len * 0.45f}, {f.W * 0.5f, 0.5f, len * 0.5f}, kPaintChassis);
  r.add(Shape::Box, {0.f, f.tubTop + 0.52f, f.zr + len * 0.45f}, {f.W * 0.4f, 0.06f, len * 0.4f}, kPaintRim).pattern =
      Pattern::Grille;
}

// The wing's rear edge is flush with the tail. The posts are as tall as the gap between the tub
// and the wing's centre, so they follow if wingY changes.
void racerWing(MeshRecipe& r, const BodyFrame& f) {
  const float wingY = f.tubTop + 0.45f;
  r.add(Shape::Box, {0.f, wingY, f.zr + 0.25f}, {f.W * 1.05f, 0.06f, 0.5f}, kPaintAccent);
  for (float x : {-f.W * 0.3f, f.W * 0.3f})
    r.add(Shape::Box, {x, (f.tubTop + wingY) * 0.5f, f.zr + 0.3f}, {0.08f, wingY - f.tubTop, 0.25f}, kPaintTrim);
}

// The body styles: proportions (the lower body's height as a share of the
// body's, where the cab starts and ends as shares of its length, a scale on
// the cab's height) and the shapes each part is made of.
struct BodyStyle {
  // Compared with the look's body word; knownBody reads the same table, so a new row is accepted
  // at once.
  const char* name;
  float tub;
  float cabFront, cabBack;
  float cabScale;
  // Called without a null check, so a row needs all three. The closed cab is passed over when the
  // look asks for an open one.
  PartsOf lowerBody, closedCab, behindCab;
  bool grille;
};

// clang-format off
const BodyStyle kBodyStyles[] = {
    {"pickup", 0.6f,  0.18f, -0.12f, 1.f,   boxWithHood, boxCab,   pickupBed,  true},
    {"wedge",  0.7f,  0.06f, -0.3f,  0.75f, wedgeTub,    wedgeCab, racerWing,  false},
    {"van",    0.6f,  0.4f,  0.06f,  1.f,   boxWithHood, boxCab,   cargoBox,   true},
    {"buggy",  0.45f, 0.12f, -0.2f,  1.f,   buggyTub,    boxCab,   openEngine, true},
};
// clang-format on

const BodyStyle& styleOf(const std::string& body) {
  for (auto& s : kBodyStyles)
    if (body == s.name) return s;
  // An unknown word gives the first row, the pickup, so that row's place matters.
  return kBodyStyles[0];
}

// A pickup of size {2, 1, 5} centred 1.5 up has its underside at 1.0 and tub top at 1.6, and its
// cab runs from z = 0.9 back to -0.6. A standard cab is 0.75 high and ends at 2.35, above the body
// box's own top at 2.0: the box sets the proportions but does not contain the parts.
BodyFrame frameOf(const TruckLook& look, const BodyStyle& style, const Vec3& s, float yc) {
  BodyFrame f;
  f.W = s.x;
  f.H = s.y;
  f.L = s.z;
  f.yb = yc - f.H * 0.5f;
  f.zf = f.L * 0.5f;
  f.zr = -f.L * 0.5f;
  f.tubH = f.H * style.tub;
  f.tubTop = f.yb + f.tubH;
  f.cabFront = f.L * style.cabFront;
  f.cabBack = f.L * style.cabBack;
  // An open cab gets the standard height too, since the roll cage and the exhaust stacks still
  // measure from it. The style's scale comes on top: a low cab on a wedge is 0.55 * 0.75 = 0.41 of
  // the body's height.
  f.cabH = look.cab == "low" ? f.H * 0.55f : look.cab == "tall" ? f.H * 0.95f : f.H * 0.75f;
  if (style.cabScale != 1.f) f.cabH *= style.cabScale;
  f.cabW = f.W * 0.9f;
  return f;
}

// ---- every body has them

// Frame rails under everything: the monster-truck stance shows them.
void frameRails(MeshRecipe& r, const BodyFrame& f) {
  // The rails' top is 0.01 below the underside. The two cross members are wide enough to reach
  // past both rails' centre lines.
  for (float x : {-f.W * 0.3f, f.W * 0.3f})
    r.add(Shape::Box, {x, f.yb - 0.14f, 0.f}, {0.2f, 0.26f, f.L * 0.94f}, kPaintChassis);
  r.add(Shape::Box, {0.f, f.yb - 0.14f, f.zf * 0.55f}, {f.W * 0.7f, 0.16f, 0.2f}, kPaintChassis);
  r.add(Shape::Box, {0.f, f.yb - 0.14f, f.zr * 0.55f}, {f.W * 0.7f, 0.16f, 0.2f}, kPaintChassis);
}

// The front (headlights, grille, bumper) and the back (tail lights, plate, bumper).
void frontAndBack(MeshRecipe& r, const BodyFrame& f, bool grille) {
  // Lamps, grille, plate and bumpers are all centred close to the face but deep enough to sink a
  // little into it, so they look attached. Lamp heights are shares of the tub's height and follow
  // the style.
  const float lampY = f.yb + f.tubH * 0.62f;
  for (float x : {-f.W * 0.5f + 0.3f, f.W * 0.5f - 0.3f})
    r.add(Shape::Box, {x, lampY, f.zf + 0.02f}, {0.36f, 0.2f, 0.06f}, kPaintHeadlight);
  if (grille)
    r.add(Shape::Box, {0.f, lampY - 0.04f, f.zf + 0.02f}, {f.W * 0.36f, f.tubH * 0.42f, 0.05f}, kPaintTrim).pattern =
        Pattern::Grille;
  r.add(Shape::Box, {0.f, f.yb + 0.1f, f.zf + 0.08f}, {f.W * 1.02f, 0.2f, 0.22f}, kPaintTrim);
  for (float x : {-f.W * 0.5f + 0.22f, f.W * 0.5f - 0.22f})
    r.add(Shape::Box, {x, f.yb + f.tubH * 0.7f, f.zr - 0.02f}, {0.26f, 0.22f, 0.06f}, kPaintTaillight);
  r.add(Shape::Box, {0.f, f.yb + f.tubH * 0.45f, f.zr - 0.02f}, {0.5f, 0.18f, 0.04f}, kPaintRim);
  r.add(Shape::Box, {0.f, f.yb + 0.1f, f.zr - 0.06f}, {f.W * 1.02f, 0.2f, 0.18f}, kPaintTrim);
}

// ---- stripes

void racingStripes(MeshRecipe& r, const BodyFrame& f) {
  // Two stripes with a gap of their own width between them, each in two pieces: one over the hood
  // and one down the tail.
  for (float x : {-0.22f, 0.22f}) {
    // The height passed to add is replaced at once: the stripe lies a tenth of the body's height
    // above the tub.
    r.add(Shape::Box, {x, f.tubTop + 0.005f, (f.zf + f.cabFront) * 0.5f}, {0.22f, 0.02f, f.zf - f.cabFront}, kPaintAccent)
        .position.y = f.tubTop + f.H * 0.1f;
    r.add(Shape::Box, {x, f.yb + f.tubH * 0.5f, f.zr - 0.015f}, {0.22f, f.tubH * 0.9f, 0.02f}, kPaintAccent);
  }
}

// One box through the whole body, 0.015 proud on each side; being shorter than the body, it shows
// on the flanks and not at the ends.
void sideStripe(MeshRecipe& r, const BodyFrame& f) {
  r.add(Shape::Box, {0.f, f.yb + f.tubH * 0.55f, 0.f}, {f.W + 0.03f, f.tubH * 0.18f, f.L * 0.9f}, kPaintAccent);
}

// Four wedges across the body share a base line at 0.35 of the tub's height and shrink towards the
// back, from 0.55 of that height to 0.25. Each is 0.7 long but only 0.42 behind the last, so they
// overlap into one flame.
void flames(MeshRecipe& r, const BodyFrame& f) {
  for (int i = 0; i < 4; ++i) {
    float z = f.zf - 0.35f - 0.42f * float(i);
    float h = f.tubH * (0.55f - 0.1f * float(i));
    r.add(Shape::Wedge, {0.f, f.yb + f.tubH * 0.35f + h * 0.5f, z}, {f.W + 0.03f, h, 0.7f}, kPaintAccent, yaw(180.f))
        .param = 90;
  }
}

// ---- bull bars

void tubeBar(MeshRecipe& r, const BodyFrame& f) {
  // Brackets run forward from the body, the uprights lean back 0.1 on their way up, and two bars
  // join them. The middle bar sits 0.05 back, half the lean, to meet the uprights.
  const float barZ = f.zf + 0.35f, x = f.W * 0.42f, y0 = f.yb + 0.05f, y1 = f.tubTop + 0.1f;
  for (float sx : {-x, x}) {
    r.tube({sx, y0, f.zf + 0.1f}, {sx, y0, barZ}, 0.1f, kPaintTrim);
    r.tube({sx, y0, barZ}, {sx, y1, barZ - 0.1f}, 0.12f, kPaintTrim);
  }
  r.tube({-x, y1, barZ - 0.1f}, {x, y1, barZ - 0.1f}, 0.12f, kPaintTrim);
  r.tube({-x, (y0 + y1) * 0.5f, barZ - 0.05f}, {x, (y0 + y1) * 0.5f, barZ - 0.05f}, 0.1f, kPaintTrim);
}

void spikedBar(MeshRecipe& r, const BodyFrame& f) {
  tubeBar(r, f);
  // The same figures as in tubeBar: change them together, or the spikes leave the bar.
  const float barZ = f.zf + 0.35f, x = f.W * 0.42f, y0 = f.yb + 0.05f, y1 = f.tubTop + 0.1f;
  for (int i = 0; i < 5; ++i) {
    // Spread evenly from one upright to the other: for W = 2, x is 0.84 and the spikes stand at
    // -0.84, -0.42, 0, 0.42 and 0.84.
    float sx = -x + 2.f * x * float(i) / 4.f;
    r.add(Shape::Cone, {sx, (y0 + y1) * 0.5f, barZ + 0.2f}, {0.18f, 0.45f, 0.18f}, kPaintRim, pitchQ(90.f)).param = 6;
  }
}

// The blade reaches from 0.05 to 0.55 in front of the body, and the hazard strip straddles its
// front edge.
void plough(MeshRecipe& r, const BodyFrame& f) {
  r.add(Shape::Wedge, {0.f, f.yb + f.tubH * 0.35f, f.zf + 0.3f}, {f.W * 1.1f, f.tubH * 0.8f, 0.5f}, kPaintTrim, yaw(180.f))
      .param = 85;
  r.add(Shape::Box, {0.f, f.yb + f.tubH * 0.35f, f.zf + 0.55f}, {f.W * 1.12f, 0.12f, 0.06f}, kPaintAccent).pattern =
      Pattern::Hazard;
}

// A choice of the look that adds its parts (none for "none").
struct Fitting {
  // The word in the look. A null parts pointer marks a valid word that adds nothing.
  const char* name;
  PartsOf parts;
};

const Fitting kStripes[] = {{"none", nullptr}, {"racing", racingStripes}, {"side", sideStripe}, {"flames", flames}};
const Fitting kBullBars[] = {{"none", nullptr}, {"tube", tubeBar}, {"plough", plough}, {"spikes", spikedBar}};

// A word missing from the table adds nothing, just like "none"; telling the two apart is left to
// named.
template <size_t N>
void fit(const Fitting (&table)[N], const std::string& name, MeshRecipe& r, const BodyFrame& f) {
  for (auto& t : table)
    if (name == t.name && t.parts) t.parts(r, f);
}

template <size_t N>
bool named(const Fitting (&table)[N], const std::string& name) {
  for (auto& t : table)
    if (name == t.name) return true;
  return false;
}

// A roll cage over the cab (and the bed), with roof lamps.
void rollCage(MeshRecipe& r, const BodyFrame& f) {
  // The cage clears the cab by 0.2 and never stands lower than 1.1 above the tub, so a low or open
  // cab still gets a full-height one.
  const float x = f.W * 0.44f, top = f.tubTop + std::max(f.cabH, 0.9f) + 0.2f;
  // The rear hoop stands 0.6 behind the cab but at least 0.3 ahead of the tail. On a wedge 3 long,
  // the cab ends at -0.9, and the hoop goes to -1.2 instead of -1.5.
  const float z0 = f.cabFront - 0.1f, z1 = std::max(f.zr + 0.3f, f.cabBack - 0.6f);
  for (float sx : {-x, x}) {
    r.tube({sx, f.tubTop, z0}, {sx * 0.9f, top, z0 - 0.2f}, 0.1f, kPaintTrim);
    r.tube({sx, f.tubTop, z1}, {sx * 0.9f, top, z1}, 0.1f, kPaintTrim);
    r.tube({sx * 0.9f, top, z0 - 0.2f}, {sx * 0.9f, top, z1}, 0.1f, kPaintTrim);
  }
  r.tube({-x * 0.9f, top, z0 - 0.2f}, {x * 0.9f, top, z0 - 0.2f}, 0.1f, kPaintTrim);
  r.tube({-x * 0.9f, top, z1}, {x * 0.9f, top, z1}, 0.1f, kPaintTrim);
  // A single diagonal brace across the rear hoop.
  r.tube({-x, f.tubTop, z1}, {x * 0.9f, top, z1}, 0.08f, kPaintTrim);
  for (float sx : {-0.35f, 0.f, 0.35f})
    r.add(Shape::Box, {sx, top + 0.1f, z0 - 0.2f}, {0.22f, 0.16f, 0.12f}, kPaintHeadlight);
}

void exhaustStacks(MeshRecipe& r, const BodyFrame& f) {
  // The stacks end 0.6 above the cab's height, whatever cab was chosen.
  for (float sx : {-f.W * 0.32f, f.W * 0.32f})
    r.tube({sx, f.tubTop, f.cabBack - 0.12f}, {sx, f.tubTop + f.cabH + 0.6f, f.cabBack - 0.12f}, 0.14f, kPaintRim, 8);
}

}  // namespace

bool knownBody(const std::string& s) {
  for (auto& b : kBodyStyles)
    if (s == b.name) return true;
  return false;
}
// Cab and tread words have no table: a new one also needs its case in frameOf or truckBodyRecipe,
// or in truckWheelRecipe, otherwise it is built like the default.
bool knownCab(const std::string& s) { return oneOf(s, {"standard", "low", "tall", "open"}); }
bool knownBullBar(const std::string& s) { return named(kBullBars, s); }
bool knownStripes(const std::string& s) { return named(kStripes, s); }
bool knownTread(const std::string& s) { return oneOf(s, {"chunky", "paddle", "block"}); }

// "#4cb63e" gives 76, 182 and 62, each divided by 255. On failure out is left as it was.
bool parseHexColour(const std::string& s, Vec3& out) {
  if (s.size() != 7 || s[0] != '#') return false;
  // Needed because strtol alone would accept a sign, leading spaces or an "0x" and stop quietly at
  // the first bad character.
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  long v = std::strtol(s.c_str() + 1, nullptr, 16);
  out = Vec3(float((v >> 16) & 255), float((v >> 8) & 255), float(v & 255)) / 255.f;
  return true;
}

// Body, accent, trim and rim come from the look; glass, chassis and lamps are the same for all
// trucks. The slots must match the ones the recipes paint with.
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
  const BodyStyle& style = styleOf(look.body);
  const BodyFrame f = frameOf(look, style, s, yc);
  frameRails(*r, f);
  style.lowerBody(*r, f);
  // Low and tall cabs need no branch here, as frameOf has already put them into the cab's height.
  if (look.cab != "open")
    style.closedCab(*r, f);
  else
    openCab(*r, f);
  style.behindCab(*r, f);
  frontAndBack(*r, f, style.grille);
  fit(kStripes, look.stripes, *r, f);
  fit(kBullBars, look.bullBar, *r, f);
  // An open cab gets the cage even if the look does not ask for one.
  if (look.rollCage || look.cab == "open") rollCage(*r, f);
  if (look.stacks) exhaustStacks(*r, f);
  return r;
}

std::shared_ptr<const MeshRecipe> truckWheelRecipe(const TruckLook& look, float radius) {
  auto r = std::make_shared<MeshRecipe>();
  r->name = "wheel " + look.tread;
  float w = look.tyreWidth;
  // The chunky tread, and any unknown word, gets 12.
  int lugs = look.tread == "paddle" ? 8 : look.tread == "block" ? 16 : 12;
  auto& tyre = r->add(Shape::Tyre, {0.f, 0.f, 0.f}, {w, radius * 2.f, radius * 2.f}, kPaintChassis);
  tyre.param = lugs;
  tyre.pattern = look.tread == "paddle" ? Pattern::None : Pattern::Tread;
  // The rim stands a little proud of the sidewalls, with a hub in the trim colour.
  r->add(Shape::Cylinder, {0.f, 0.f, 0.f}, {w + 0.04f, radius * 1.05f, radius * 1.05f}, kPaintRim).param = 10;
  // The hub is wider than the rim, so it stands out 0.04 beyond it on each side.
  r->add(Shape::Cylinder, {0.f, 0.f, 0.f}, {w + 0.12f, radius * 0.32f, radius * 0.32f}, kPaintTrim).param = 6;
  return r;
}

std::shared_ptr<const MeshRecipe> strutRecipe() {
  // Built on the first call and shared by all callers afterwards, which is why it is handed out as
  // const.
  static const auto r = [] {
    auto m = std::make_shared<MeshRecipe>();
    m->name = "strut";
    // A unit bar along x: the coil over a thinner damper rod.
    m->add(Shape::Cylinder, {0.25f, 0.f, 0.f}, {0.5f, 0.22f, 0.22f}, kPaintAccent).param = 6;
    // The coil fills x from 0 to 0.5 and the rod 0.5 to 1. With one end at the origin, scaling x
    // by a length makes the bar exactly that long.
    m->add(Shape::Cylinder, {0.75f, 0.f, 0.f}, {0.5f, 0.1f, 0.1f}, kPaintRim).param = 6;
    return std::shared_ptr<const MeshRecipe>(m);
  }();
  return r;
}

}  // namespace content
