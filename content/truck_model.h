#pragma once
// A truck's model on its objects: the body mesh, four wheels with tread and
// the struts that show the suspension working, all from the truck's look.
#include <memory>
#include <string>

#include "content/arena_tables.h"
#include "engine/render/render.h"

namespace eng {
class Engine;
class GameObject;
class TruckController;
}  // namespace eng

namespace content {

// The look's render data, built once per template and shared by every copy.
struct TruckArt {
  std::shared_ptr<const eng::render::MeshRecipe> body;
  std::shared_ptr<const eng::render::MeshRecipe> wheel;
  eng::render::Material material;
  TruckLook look;
  TruckBuild build;
};
TruckArt truckArt(const TruckLook& look, const TruckBuild& build, const std::string& name);

// Where the wheels stand at rest, in the truck's frame (front left, front right, rear left, rear right).
eng::Vec3 restWheelPosition(const TruckBuild& build, int wheel);

// On a drivable truck: a "Model" child with the body, and wheels the truck's
// controller moves onto its suspension every frame.
void dressTruck(eng::Engine& e, eng::GameObject* top, const TruckArt& art);
// A still model under `parent` (a wreck, the garage stand): body and wheels at
// rest; `burnt` scorches it (0 as new).
eng::GameObject* truckModel(eng::Engine& e, eng::GameObject* parent, const TruckArt& art, float burnt = 0.f);

// The garage's turntable: a low round plinth whose top is kStandTop above its origin.
inline constexpr float kStandTop = 0.f;
std::shared_ptr<const eng::render::MeshRecipe> standRecipe();
eng::render::Material standMaterial();

}  // namespace content
