#pragma once
// A truck's look: how its body, cab, bull bar, roll cage, tyres and paint are
// built, read from the "look" block of its row in trucks.json, next to its
// stats. The builders turn a look into the render data its objects carry
// (engine/render), so a truck looks the same wherever it is shown (the arena,
// its wreck, the garage stand) and whatever else exists. docs/art.md has the
// vocabulary and how to add a look.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/render.h"

namespace content {

struct TruckLook {
  std::string body = "pickup";   // pickup | wedge | van | buggy
  std::string cab = "standard";  // standard | low | tall | open
  std::string bullBar = "none";  // none | tube | plough | spikes
  bool rollCage = false;
  bool stacks = false;           // exhaust stacks behind the cab
  std::string stripes = "none";  // none | racing | side | flames
  std::string tread = "chunky";  // chunky | paddle | block
  float tyreWidth = 0.9f;        // metres
  eng::Vec3 colour{0.85f, 0.2f, 0.15f};  // body paint
  eng::Vec3 accent{0.95f, 0.8f, 0.2f};   // stripes, cab roof
  eng::Vec3 trim{0.15f, 0.15f, 0.16f};   // bull bar, cage, bumpers
  eng::Vec3 rim{0.75f, 0.75f, 0.78f};    // wheel rims
  bool operator==(const TruckLook&) const = default;
};

// The words each field accepts, for the table check.
bool knownBody(const std::string& s);
bool knownCab(const std::string& s);
bool knownBullBar(const std::string& s);
bool knownStripes(const std::string& s);
bool knownTread(const std::string& s);

// The palette slots of a truck's material.
enum TruckPaint : uint8_t { kPaintBody, kPaintAccent, kPaintTrim, kPaintGlass, kPaintChassis, kPaintHeadlight,
                            kPaintTaillight, kPaintRim };

// Body, cab and fittings for a body box of `bodySize` centred `bodyCentreY` up
// in the truck's frame (+z forward): one recipe, drawn in one go.
std::shared_ptr<const eng::render::MeshRecipe> truckBodyRecipe(const TruckLook& look, const eng::Vec3& bodySize,
                                                               float bodyCentreY, const std::string& name);
// One wheel, axle along x, of the given radius.
std::shared_ptr<const eng::render::MeshRecipe> truckWheelRecipe(const TruckLook& look, float radius);
// A suspension strut: a unit bar along x, stretched from body to wheel.
std::shared_ptr<const eng::render::MeshRecipe> strutRecipe();
eng::render::Material truckMaterial(const TruckLook& look);

// "#rrggbb" to 0..1 channels; false when it is not one.
bool parseHexColour(const std::string& s, eng::Vec3& out);

}  // namespace content
