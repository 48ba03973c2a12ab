#pragma once
// A ready truck: the object tree that truck templates start from.
#include <string>

#include "engine/core/engine.h"

namespace eng {

struct TruckLayout {
  float mass = 1500.f;                   // kg
  Vec3 bodySize{2.4f, 1.2f, 4.4f};       // m: width, height, length of the body box
  float bodyCentreHeight = 0.3f;         // y of the body box centre in the truck's frame
  Vec3 centreOfMass{0.f, -1.2f, 0.f};    // low, so that the truck stays on its wheels
};

// Builds a truck's top object named `name` with a RigidBody, a TruckController and
// four box colliders on child objects named "Front", "Back", "Left" and "Right",
// which tile the body box (front and back quarters over the full width, the
// middle half split down the centre line). The tree wakes with the next frame,
// or at once when a template returns it to Engine::instantiate.
GameObject* buildTruck(Engine& e, const std::string& name, const TruckLayout& layout = {});

}  // namespace eng
